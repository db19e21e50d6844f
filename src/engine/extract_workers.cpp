// Extraction and testing with members decoded by worker threads (Engine::SetWorkers above 1).
//
// The caller's thread walks the list in order, as the one-thread run does: it works out each member's output
// name, asks ExtractQuery, reads the local header (a positioned read), creates the output file, and hands the
// member to a worker, which decodes it with positioned reads of its own into that file. Workers touch no
// engine state: each has the member's buffers, its output file and its own read offset, and records the
// Progress steps it passes. The caller reports the members in list order: BeforeMember, the recorded
// Progress steps (a Progress that answers false stops the worker, and the member ends with 2926 as it would
// have), the one-thread run's finishing steps (stamp, close, a failed output removed, the CRC-32) and
// AfterExtract. When the run ends at a member, every member after it is stopped, never reported, and its
// output removed before ExtractSelected returns.
//
// A member whose output name is already taken waits until every member before it has been reported: had the
// run ended earlier, the one-thread run would not have touched that file, and the question whether to
// replace it comes where that run asks it. Members in flight are bounded (kJobsPerWorker per worker, each
// with its 32 KiB read block and 8 KiB output buffer, plus the decoder's own tables while it runs), and so
// are the Progress steps a worker may record ahead of the reports (kStepBacklog).
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_errors.h"
#include "engine/extract.h"
#include "engine/member_decode.h"
#include "engine/member_names.h"

namespace csk {

namespace {

constexpr size_t kJobsPerWorker = 4;
constexpr size_t kStepBacklog = 4096;  // Progress steps recorded and not yet reported, per member
constexpr uint64_t kSpareBytes = 4096;  // room counted for each output file beyond its bytes (its last block)

// One member of the run, from its question to its report.
struct Job {
  const ZipEntry* entry = nullptr;
  std::string dir;     // the folder it goes to, and that folder as the member folder call-back gave it
  std::string folder;
  std::string outPath;
  std::string hostName;
  bool passedOver = false;  // a directory entry, or a member the member folder call-back left out
  bool refused = false;     // refused before the question: reported with AfterExtract alone
  bool decode = false;   // handed to a worker
  uint16_t error = 0;    // the member's result so far
  DosFile output;
  bool created = false;
  EngineArray<uint8_t> readBuffer;
  EngineArray<uint8_t> outBuffer;
  const uint8_t* preloaded = nullptr;
  uint64_t dataAt = 0;
  uint32_t crc = kCrcPreset;
  uint64_t produced = 0;

  // Shared by the worker and the caller, under lock.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<uint64_t> steps;  // Progress steps recorded; those from replayed on are not reported yet
  size_t replayed = 0;
  bool done = false;
  bool stop = false;  // the member's Progress said stop, or the run ended before it
};

// Threads that decode the jobs handed to them, first come first served.
class WorkerPool {
 public:
  WorkerPool(unsigned count, std::function<void(Job&)> work) : work_(std::move(work)) {
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Run(); });
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      closing_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Submit(Job* job) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      queue_.push_back(job);
    }
    ready_.notify_one();
  }

 private:
  void Run() {
    while (true) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> guard(lock_);
        ready_.wait(guard, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = queue_.front();
        queue_.pop_front();
      }
      bool skip = false;
      {
        std::lock_guard<std::mutex> guard(job->lock);
        skip = job->stop;
      }
      if (!skip) work_(*job);
      {
        std::lock_guard<std::mutex> guard(job->lock);
        job->done = true;
      }
      job->changed.notify_all();
    }
  }

  std::function<void(Job&)> work_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<Job*> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// The drive of a DOS folder (1 = A; 0: the current drive).
int DriveOf(const std::string& dir) {
  return dir.size() >= 2 && dir[1] == ':' ? ((dir[0] & ~0x20) - 'A' + 1) : 0;
}

// Decodes one member on a worker thread.
void DecodeJob(Job& job, DosFile& archive, EngineMemory& memory, bool recordSteps) {
  MemberDecode decode;
  decode.member = &job.entry->central;
  decode.output = job.created ? &job.output : nullptr;
  decode.readBuffer = job.readBuffer.get();
  decode.outBuffer = job.outBuffer.get();
  decode.preloaded = job.preloaded;
  uint64_t at = job.dataAt;
  decode.read = [&archive, &at](uint8_t* dst, uint32_t want, uint32_t& got) {
    uint16_t result = DosReadAt(archive, at, dst, want, got);
    at += got;
    return result;
  };
  decode.progress = [&job, recordSteps](uint64_t done, uint64_t) {
    std::unique_lock<std::mutex> guard(job.lock);
    if (recordSteps && !job.stop) {
      job.steps.push_back(done);
      job.changed.notify_all();
      job.changed.wait(guard, [&job] { return job.stop || job.steps.size() - job.replayed < kStepBacklog; });
    }
    return !job.stop;
  };
  decode.memory = &memory;
  DecodeMemberData(decode);
  job.error = decode.error;
  job.crc = decode.crc;
  job.produced = decode.produced;
}

}  // namespace

void Engine::ExtractSelectedInParallel(const EntryList& list) {
  lastError = 0;
  const bool recordSteps = static_cast<bool>(callbacks.progress);
  std::deque<std::unique_ptr<Job>> inFlight;  // in list order; reported from the front
  const size_t window = static_cast<size_t>(workers) * kJobsPerWorker;

  // Every member still in flight when the run ends (also by a call-back that throws) is stopped, waited
  // for and its output removed; the pool goes after them.
  auto abandon = [this, &inFlight] {
    for (auto& job : inFlight) {
      {
        std::lock_guard<std::mutex> guard(job->lock);
        job->stop = true;
      }
      job->changed.notify_all();
    }
    for (auto& job : inFlight) {
      if (job->decode) {
        std::unique_lock<std::mutex> guard(job->lock);
        job->changed.wait(guard, [&job] { return job->done; });
      }
      if (job->created) FinishOutput(job->dir, job->output, job->outPath, &job->hostName, 0, kErrUserStop);
    }
    inFlight.clear();
  };
  struct Abandon {
    std::function<void()> run;
    ~Abandon() { run(); }
  };
  WorkerPool pool(workers, [this, recordSteps](Job& job) { DecodeJob(job, archive, memory, recordSteps); });
  Abandon onExit{abandon};

  // The bytes that the members in flight write.
  uint64_t writing = 0;

  // Reports the oldest member in flight as the one-thread run reports it; false when the run ends with it.
  auto reportFront = [this, &inFlight, &writing, recordSteps]() -> bool {
    // The job stays in flight until it is reported, so that a call-back that throws leaves it to abandon.
    Job* job = inFlight.front().get();
    const CentralFields& central = job->entry->central;
    memberHostName = job->hostName;
    memberFolderText = job->folder;
    crcFailed = false;
    if (memberReport) memberReport(*job->entry);
    if (job->passedOver) {
      inFlight.pop_front();
      return true;
    }
    if (!job->refused && callbacks.beforeMember) {
      callbacks.beforeMember(static_cast<uint8_t>(central.Method()), job->outPath);
    }
    bool userStop = false;
    if (job->decode) {
      std::unique_lock<std::mutex> guard(job->lock);
      while (true) {
        while (recordSteps && !userStop && job->replayed < job->steps.size()) {
          uint64_t done = job->steps[job->replayed++];
          guard.unlock();
          bool go = callbacks.progress(done, central.UncompressedSize());
          guard.lock();
          if (!go) {
            userStop = true;
            job->stop = true;
          }
          job->changed.notify_all();
        }
        if (job->replayed == job->steps.size() || job->replayed >= kStepBacklog) {
          job->steps.erase(job->steps.begin(), job->steps.begin() + static_cast<std::ptrdiff_t>(job->replayed));
          job->replayed = 0;
        }
        if (job->done && (userStop || job->steps.empty())) break;
        job->changed.wait(guard);
      }
    }
    uint16_t error = userStop ? kErrUserStop : job->error;
    const ZipEntry& entry = *job->entry;
    const std::string outPath = job->outPath;
    if (job->created) {
      error = FinishOutput(job->dir, job->output, job->outPath, &job->hostName, central.Stamp(), error);
      job->created = false;
    }
    if (job->decode && error == 0) {
      // A member that decoded to another length than its stored size is as damaged as one whose CRC differs.
      if (~job->crc != central.Crc() || job->produced != central.UncompressedSize()) {
        crcFailed = true;
        error = kErrCrcMismatch;
      }
    }
    if (job->decode && !testOnly) writing -= central.UncompressedSize();
    lastError = error;
    inFlight.pop_front();
    if (!callbacks.afterExtract) return lastError == 0;
    if (!callbacks.afterExtract(entry.central, outPath, lastError)) return false;
    lastError = 0;
    return true;
  };
  auto drain = [&inFlight, &reportFront] {
    while (!inFlight.empty()) {
      if (!reportFront()) return false;
    }
    return true;
  };

  MemberDestination destination(*this);
  for (const ZipEntry* entry = list.head; entry; entry = entry->next) {
    if (!entry->selected) continue;
    auto job = std::make_unique<Job>();
    job->entry = entry;
    job->passedOver = !destination.Take(*entry) || IsDirectoryEntry(entry->Name());
    // A passed-over entry is only reported, and only when someone hears of it.
    if (job->passedOver && !memberReport) continue;
    job->dir = destinationDir;
    job->folder = memberFolderText;
    // The bare name on the host in UTF-8 from the name's own character set; the output path shows its 1252
    // form.
    job->hostName = std::string(BareName(MemberNameUtf8(*entry)));
    job->outPath = OutputPath(MemberNameAnsi(*entry));
    if (job->passedOver) {
      // Nothing is asked, created or decoded for it.
    } else if (uint16_t refused = testOnly ? 0 : RefusedTarget(job->outPath, archive)) {
      job->refused = true;
      job->error = refused;
    } else {
      if (!testOnly && DosNameTakenIn(job->dir, job->hostName) && !drain()) return;
      memberHostName = job->hostName;
      memberFolderText = job->folder;
      if (callbacks.extractQuery && !callbacks.extractQuery(entry->central, job->outPath)) continue;
      job->error = MemberRefusal(entry->central);
      if (job->error == 0 && (!job->readBuffer.Reset(memory, kExtractReadBlock) ||
                              !job->outBuffer.Reset(memory, kOutFlushSize))) {
        job->error = kErrNoMemory;
      }
      if (job->error == 0) {
        job->error = ReadLocalHeader(
            entry->central,
            [this](uint64_t offset, uint8_t* dst, uint32_t n, uint32_t& got) {
              return DosReadAt(archive, offset, dst, n, got);
            },
            job->readBuffer.get(), job->preloaded, job->dataAt);
      }
      if (job->error == 0 && !testOnly) {
        // Members written at once must all fit: one that might not waits for those before it, so that a
        // disk that fills up fails the member that fails in the one-thread run, and only that one.
        uint64_t size = entry->central.UncompressedSize();
        uint64_t free = 0;
        if (writing > 0 &&
            (DosFreeSpace(DriveOf(job->dir), free) != 0 || free < writing + size + kSpareBytes * inFlight.size()) &&
            !drain()) {
          return;
        }
        job->error = CreateOutput(job->dir, job->outPath, &job->hostName, job->output);
        job->created = job->error == 0;
        if (job->created) writing += size;
      }
      job->decode = job->error == 0;
    }
    Job* submitted = job->decode ? job.get() : nullptr;
    inFlight.push_back(std::move(job));
    if (submitted) pool.Submit(submitted);
    while (inFlight.size() > window) {
      if (!reportFront()) return;
    }
  }
  drain();
}

}  // namespace csk
