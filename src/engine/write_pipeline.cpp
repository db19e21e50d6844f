// The writer's compression workers: a queue of jobs taken in order by a fixed set of threads, and the
// writer's side that waits for a job while replaying what it reports.
#include "engine/write_pipeline.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/deflate.h"
#include "engine/deflate_optimal.h"
#include "engine/engine_errors.h"
#include "engine/implode.h"
#include "engine/shrink.h"

namespace csk {

namespace {
// The writer's thread calls Progress at least this often (with the look below, within a tenth of a second)
// while it waits, so that a cancel is heard.
constexpr auto kProgressInterval = std::chrono::milliseconds(90);
// How long a worker without a job looks for the next one before it sleeps.
constexpr auto kLookFor = std::chrono::microseconds(1000);
}  // namespace

size_t MaxAheadItems(int workers, bool slowCompression) {
  const size_t perWorker = slowCompression ? 32 : 8;
  size_t items = perWorker * static_cast<size_t>(workers > 0 ? workers : 1) + 2;
  size_t limit = 512;
  rlimit open{};
  if (getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY && open.rlim_cur / 4 < limit) {
    limit = static_cast<size_t>(open.rlim_cur / 4);
  }
  if (limit < 4) limit = 4;
  return items < limit ? items : limit;
}

WritePipeline::WritePipeline(EngineMemory& memory, int workers) : memory_(memory) {
  try {
    for (int n = 0; n < workers; ++n) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    throw;
  }
}

WritePipeline::~WritePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (CompressJob* job : queue_) {
      job->cancel = true;
      job->result.error = kErrUserStop;
      job->done = true;
    }
    queue_.clear();
    urgent_ = 0;
    queued_ = 0;
    for (CompressJob* job : running_) job->cancel = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WritePipeline::Submit(CompressJob* job, bool first) {
  size_t queued = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (first) {
      queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(urgent_), job);
      ++urgent_;
    } else {
      queue_.push_back(job);
    }
    queued_ = queued = queue_.size();
  }
  // Workers that are looking for a job take the first jobs queued; a sleeping one is woken for the rest (a
  // busy worker may be long in coming: a piece takes milliseconds). A worker that looks no more checks the
  // queue under the lock before it sleeps, after it stopped counting itself here.
  if (queued > static_cast<size_t>(looking_)) work_.notify_one();
}

bool WritePipeline::Await(CompressJob& job, const std::function<bool(uint64_t done, uint64_t total)>& progress,
                          uint64_t total) {
  std::unique_lock<std::mutex> lock(mutex_);
  size_t replayed = 0;
  std::pair<uint64_t, uint64_t> lastValue{job.progressBase, total};
  for (;;) {
    while (replayed < job.progress.size()) {
      lastValue = job.progress[replayed++];
      if (!progress) continue;
      lock.unlock();
      bool go = false;
      try {
        go = progress(lastValue.first, lastValue.second);
      } catch (...) {
        job.cancel = true;
        throw;
      }
      lock.lock();
      if (!go) {
        job.cancel = true;
        changed_.wait(lock, [&] { return job.done; });
        return false;
      }
    }
    if (job.done) return true;
    // A moment's look before sleeping: a small member is usually a few microseconds from its end, and a
    // wake-up costs more than that.
    const uint32_t seen = job.changes;
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + kLookFor;
    while (job.changes == seen && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    lock.lock();
    if (job.done || replayed < job.progress.size()) continue;
    if (changed_.wait_for(lock, kProgressInterval) == std::cv_status::timeout && progress &&
        replayed == job.progress.size() && !job.done) {
      // Nothing new for a while (a slow block, a busy machine): the caller hears the same value again.
      lock.unlock();
      bool go = false;
      try {
        go = progress(lastValue.first, lastValue.second);
      } catch (...) {
        job.cancel = true;
        throw;
      }
      lock.lock();
      if (!go) {
        job.cancel = true;
        changed_.wait(lock, [&] { return job.done; });
        return false;
      }
    }
  }
}

void WritePipeline::Withdraw(CompressJob& job) {
  job.cancel = true;
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = std::find(queue_.begin(), queue_.end(), &job);
  if (it != queue_.end()) {
    if (static_cast<size_t>(it - queue_.begin()) < urgent_) --urgent_;
    queue_.erase(it);
    queued_ = queue_.size();
    job.done = true;
    return;
  }
  changed_.wait(lock, [&] { return job.done; });
}

void WritePipeline::Work() {
  for (;;) {
    CompressJob* job = nullptr;
    ++looking_;
    const auto until = std::chrono::steady_clock::now() + kLookFor;
    while (queued_ == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    --looking_;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping
      job = queue_.front();
      queue_.pop_front();
      if (urgent_ != 0) --urgent_;
      queued_ = queue_.size();
      running_.push_back(job);
    }
    try {
      Run(*job);
    } catch (...) {
      job->result.error = kErrNoMemory;  // the record of Progress calls could not grow
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.erase(std::find(running_.begin(), running_.end(), job));
      job->done = true;
      ++job->changes;
    }
    changed_.notify_all();
  }
}

// Compresses the job's input as the writer's thread would compress the source: the same encoder, fed
// the same bytes in the same reads, so that the output is the same.
void WritePipeline::Run(CompressJob& job) {
  if (job.cancel) {
    job.result.error = kErrUserStop;
    return;
  }
  // A whole member's output stays below its size (or is given up); a piece's may pass its size by the
  // headers of stored blocks.
  uint32_t capacity = job.piece ? job.length + job.length / 256 + 1024 : job.length;
  if (!job.output.Reset(memory_, capacity)) {
    job.result.error = kErrNoMemory;
    return;
  }
  if (job.readFrom.fd >= 0 && job.length != 0) {
    uint32_t got = 0;
    const uint32_t want = job.dictionaryLength + job.length;
    uint16_t read = HostReadAt(job.readFrom, job.readOffset, job.input.get(), want, got);
    if (read == 0 && got != want) read = kDosReadError;
    if (read != 0) {
      job.result.error = read;
      return;
    }
  }
  const uint8_t* source = job.input.get() + job.dictionaryLength;
  uint32_t at = 0;
  EncodeIo io;
  io.readSource = [&](uint8_t* dst, uint32_t want, uint32_t& got) -> uint16_t {
    got = std::min(want, job.length - at);
    if (got != 0) std::memcpy(dst, source + at, got);
    at += got;
    return 0;
  };
  io.writeOut = [&](const uint8_t* bytes, uint32_t n) -> uint16_t {
    if (job.cancel) return kErrUserStop;
    if (static_cast<uint64_t>(job.outputLength) + n >= (job.piece ? capacity + 1ull : job.length)) return kNotSmaller;
    std::memcpy(job.output.get() + job.outputLength, bytes, n);
    job.outputLength += n;
    return 0;
  };
  io.progress = [&](uint64_t done, uint64_t total) {
    if (job.cancel) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job.progress.emplace_back(job.progressBase + done, job.piece ? job.progressTotal : total);
      ++job.changes;
    }
    changed_.notify_all();
    return true;
  };
  io.sourceSize = job.length;
  io.memory = &memory_;
  switch (job.method) {
    case 1: job.result = ShrinkMember(io); break;
    case 6: job.result = ImplodeMember(io, job.implodeLazy, job.implodeChain); break;
    default:
      if (job.optimal) {
        job.result = job.piece ? DeflateOptimalPiece(io, job.level, job.input.get(), job.dictionaryLength, job.last)
                               : DeflateOptimalMember(io, job.level);
      } else {
        job.result = job.piece ? DeflatePiece(io, job.level, job.input.get(), job.dictionaryLength, job.last)
                               : DeflateMember(io, job.level);
      }
      break;
  }
  if (job.cancel && job.result.error == 0) job.result.error = kErrUserStop;
}

}  // namespace csk
