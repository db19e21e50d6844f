// Extraction and testing with members decoded by worker threads (Engine::SetWorkers above 1).
//
// The caller's thread walks the list in order, as the one-thread run does: the member folder call-back, the
// output name and its checks, ExtractQuery; then it hands the member over. Workers take members in batches
// (kBatchMembers, or kBatchBytes of data) and do the one-thread run's steps for each: buffers, the local
// header and the data by positioned reads of their own, the output file (made without the file services'
// name tables when its name was free), decoding, stamp and close. They touch no engine state and record the
// Progress steps they pass. The caller reports the members in list order: the member report, BeforeMember,
// the recorded Progress steps (a Progress that answers false stops the worker, and the member ends with 2926
// and no file, as it would have), the CRC-32 verdict and AfterExtract. A member no worker has taken yet when
// its report is due is decoded on the caller's thread. When the run ends at a member, every member after it
// is stopped, never reported, and its output removed before ExtractSelected returns.
//
// A member whose output name is taken (on disk, or by a member in flight) waits until every member before it
// has been reported: had the run ended earlier, the one-thread run would not have touched that file, and the
// question whether to replace it comes where that run asks it. So does one that might not fit on the disk
// beside the members in flight. Every use of the name tables during the run (the caller's steps and its
// call-backs, a worker's fallback and removals) holds one lock. Members in flight are bounded
// (kJobsPerWorker per worker, a small record each; a worker holds one member's 32 KiB read block, 8 KiB
// output buffer and decoder tables at a time), and so are the Progress steps a worker may record ahead of
// the reports (kStepBacklog).
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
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

constexpr size_t kJobsPerWorker = 64;
// A worker takes this many members at once, or fewer that hold this much data.
constexpr size_t kBatchMembers = 16;
constexpr uint64_t kBatchBytes = 256 * 1024;
constexpr size_t kStepBacklog = 4096;   // Progress steps recorded and not yet reported, per member
constexpr uint64_t kSpareBytes = 4096;  // room counted for each output file beyond its bytes (its last block)
// How long a worker without work looks for the next batch before it sleeps: the caller hands batches over
// faster than a sleeping worker is woken, and each wake-up costs the caller's thread more than a batch of
// small members costs to prepare.
constexpr auto kLookFor = std::chrono::microseconds(500);

// One member of the run, from its question to its report.
struct Job {
  const ZipEntry* entry = nullptr;
  std::string dir;  // the folder it goes to, and that folder as the member folder call-back gave it
  std::string folder;
  std::string outPath;
  std::string hostName;
  std::string nameKey;     // its output name in flight (folder and name, letter case aside); empty: none
  DosFolder folderHandle;  // its folder on the host, found when it was handed over
  bool hasFolder = false;
  bool passedOver = false;   // a directory entry, or a member the member folder call-back left out
  bool refused = false;      // refused before the question: reported with AfterExtract alone
  bool decode = false;       // decoded by a worker (or by the caller's thread when no worker took it yet)
  uint16_t error = 0;        // the member's result before its CRC-32 is compared
  bool kept = false;         // its output file is on disk, complete and closed
  bool crcMismatch = false;  // decoded completely, but the CRC-32 or the size is wrong

  // Host paths: the member's path (as the engine keeps the member in hand), the folder its file is made in,
  // opened by the caller (held here, so that the caller may open others meanwhile), its stored mode, and a
  // stored link's target, decoded by the worker and made a link by the caller when it is reported.
  std::vector<std::string> folders;
  std::string hostPath;
  std::string refusedAt;
  std::shared_ptr<HostFolder> folderHeld;
  const HostFolder* hostFolder = nullptr;
  uint32_t mode = 0;
  bool storedLink = false;
  bool asLink = false;
  std::string linkTarget;

  // Waiting in the pool's queue: set and cleared under the pool's lock; once a worker has taken the job it
  // is never set again, so a false read without the lock is final.
  std::atomic<bool> queued{false};

  // Shared by the worker and the caller, under lock.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<uint64_t> steps;  // Progress steps recorded; those from replayed on are not reported yet
  size_t replayed = 0;
  bool done = false;
  bool stop = false;  // the member's Progress said stop, or the run ended before it
  std::atomic<bool> finished{false};  // done, as read without the lock by a caller that looks before it waits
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

  // Hands a batch of jobs over at once, under one lock, and wakes a worker for it (so that members of a
  // few kilobytes do not cost a wake-up each).
  void SubmitAll(const std::vector<Job*>& jobs) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (Job* job : jobs) {
        job->queued = true;
        queue_.push_back(job);
        queuedBytes_ += job->entry->central.CompressedSize();
      }
      queued_ = queue_.size();
    }
    // A worker that is looking takes it without a wake-up; one that looks no more checks the queue under
    // the lock before it sleeps, after it stopped counting itself here.
    if (looking_ == 0) ready_.notify_one();
  }
  // Wakes every worker for what is waiting.
  void Wake() { ready_.notify_all(); }

  // Takes a job back that no worker has started: true when it was still waiting (the caller then runs it).
  bool Claim(Job* job) {
    if (!job->queued) return false;  // taken by a worker: the queue need not be searched, nor locked
    std::lock_guard<std::mutex> guard(lock_);
    if (!job->queued) return false;
    job->queued = false;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (*it == job) {
        queue_.erase(it);
        queued_ = queue_.size();
        return true;
      }
    }
    return false;
  }

 private:
  void Run() {
    std::vector<Job*> batch;
    while (true) {
      batch.clear();
      if (queued_ == 0) {
        ++looking_;
        const auto until = std::chrono::steady_clock::now() + kLookFor;
        while (queued_ == 0 && !closing_ && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        --looking_;
      }
      {
        std::unique_lock<std::mutex> guard(lock_);
        ready_.wait(guard, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;
        // A batch of consecutive members: up to kBatchMembers of them, or kBatchBytes of data.
        uint64_t bytes = 0;
        while (!queue_.empty() && batch.size() < kBatchMembers && bytes < kBatchBytes) {
          batch.push_back(queue_.front());
          queue_.front()->queued = false;
          bytes += queue_.front()->entry->central.CompressedSize();
          queue_.pop_front();
        }
        queuedBytes_ = queuedBytes_ > bytes ? queuedBytes_ - bytes : 0;
        queued_ = queue_.size();
        // More waiting: another worker takes the next batch.
        if (!queue_.empty() && looking_ == 0) ready_.notify_one();
      }
      for (Job* job : batch) {
        bool skip = false;
        {
          std::lock_guard<std::mutex> guard(job->lock);
          skip = job->stop;
        }
        if (!skip) work_(*job);
        // Told while the lock is held: once the caller sees done it may release the job.
        std::lock_guard<std::mutex> guard(job->lock);
        job->done = true;
        job->finished = true;
        job->changed.notify_all();
      }
    }
  }

  std::function<void(Job&)> work_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<Job*> queue_;
  uint64_t queuedBytes_ = 0;  // compressed bytes of the queued jobs
  std::atomic<bool> closing_{false};
  // Workers looking for a batch before they sleep, and the jobs queued, read without the lock.
  std::atomic<int> looking_{0};
  std::atomic<size_t> queued_{0};
  std::vector<std::thread> threads_;
};

// The drive of a DOS folder (1 = A; 0: the current drive).
int DriveOf(const std::string& dir) {
  return dir.size() >= 2 && dir[1] == ':' ? ((dir[0] & ~0x20) - 'A' + 1) : 0;
}

// A name in flight: its folder and name, letter case aside (the file services find names so).
std::string NameKey(const std::string& dir, const std::string& name) {
  std::string key = dir + "\\" + name;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

// One member from its local header to its closed output file, on a worker (or on the caller's thread for
// a member no worker took yet): the one-thread run's steps in its order, with positioned reads. Creating
// and removing the output take servicesLock, as every use of the file services' name tables does during the
// run; writing, stamping and closing the file of one's own need no lock. progress: as a Progress call-back.
void Engine::DecodeJobBody(void* jobPointer, std::mutex& servicesLock,
                           const std::function<bool(uint64_t, uint64_t)>& progress) {
  Job& job = *static_cast<Job*>(jobPointer);
  const CentralFields& central = job.entry->central;
  EngineArray<uint8_t> readBuffer(memory, kExtractReadBlock);
  EngineArray<uint8_t> outBuffer(memory, kOutFlushSize);
  if (!readBuffer || !outBuffer) {
    job.error = kErrNoMemory;
    return;
  }
  const uint8_t* preloaded = nullptr;
  uint64_t at = 0;
  job.error = ReadLocalHeader(
      central,
      [this](uint64_t offset, uint8_t* dst, uint32_t n, uint32_t& got) {
        return DosReadAt(archive, offset, dst, n, got);
      },
      readBuffer.get(), preloaded, at);
  if (job.error != 0) return;
  DosFile output;
  bool created = false;
  if (hostPaths && !testOnly && !job.asLink) {
    // The folder is open: the file is made relative to it, fresh, and never through a link. A name that is
    // taken after all takes the one-thread run's way (a link under it is replaced, not followed).
    uint16_t result = HostCreateFreshFile(*job.hostFolder, job.hostName, output);
    // A file made fresh already has the stored mode when the creation mask left just that.
    if (result == 0 && job.mode != 0 && static_cast<int>(job.mode & 0777) == HostFreshFileMode()) job.mode = 0;
    if (result == kDosFileExists) result = HostCreateFile(*job.hostFolder, job.hostName, output);
    job.error = result == 0 ? 0 : CreateFailure(result);
    if (job.error != 0) return;
    created = true;
  } else if (!hostPaths && !testOnly) {
    // A name that was free when the member was handed over is made without the name tables; one that is
    // taken after all (another program made it meanwhile) takes the one-thread run's way.
    uint16_t result =
        job.hasFolder ? DosCreateFreshIn(job.folderHandle, job.hostName, output) : kDosFileExists;
    if (result == kDosFileExists) {
      std::lock_guard<std::mutex> guard(servicesLock);
      result = CreateOutput(job.dir, job.outPath, &job.hostName, output);
    } else if (result != 0) {
      bool kept = result == kDosPathNotFound || result == kDosInvalidDrive || result == kDosWriteError ||
                  result == kDosDriveNotReady;
      result = kept ? result : kErrCannotCreate;
    }
    job.error = result;
    if (job.error != 0) return;
    created = true;
  }
  MemberDecode decode;
  decode.member = &central;
  decode.output = created ? &output : nullptr;
  decode.readBuffer = readBuffer.get();
  decode.outBuffer = outBuffer.get();
  decode.preloaded = preloaded;
  decode.read = [this, &at](uint8_t* dst, uint32_t want, uint32_t& got) {
    uint16_t result = DosReadAt(archive, at, dst, want, got);
    at += got;
    return result;
  };
  decode.progress = progress;
  decode.memory = &memory;
  if (job.asLink) decode.capture = &job.linkTarget;
  DecodeMemberData(decode);
  job.error = decode.error;
  if (created && hostPaths) {
    // Only a complete file takes its mode: one to be deleted keeps the mode that lets it be deleted.
    job.error = CloseOutput(output, central.Stamp(), job.error, job.mode);
    if (job.error != 0) HostDeleteFile(*job.hostFolder, job.hostName);
    job.kept = job.error == 0;
  } else if (created) {
    job.error = CloseOutput(output, central.Stamp(), job.error);
    if (job.error != 0) {
      std::lock_guard<std::mutex> guard(servicesLock);
      RemoveOutput(job.dir, job.outPath, &job.hostName);
    }
    job.kept = job.error == 0;
  }
  job.crcMismatch =
      job.error == 0 && (~decode.crc != central.Crc() || decode.produced != central.UncompressedSize());
}

Engine::HostHandOver Engine::HandOverHost(void* jobPointer, const std::function<bool()>& drain,
                                          std::set<std::string>& namesInFlight, uint64_t& writing,
                                          size_t inFlight, FreeSpaceSeen& space) {
  Job& job = *static_cast<Job*>(jobPointer);
  const ZipEntry& entry = *job.entry;
  const CentralFields& central = entry.central;
  const bool directory = IsDirectoryEntry(entry.Name());
  if (directory && (junkFolders || testOnly)) return HostHandOver::kLeave;  // no folder to make
  job.outPath = TakeHostMember(entry);
  job.hostName = memberHostName;
  job.folders = memberFolders;
  job.hostPath = memberHostPath;
  // Its own name, or a folder of its path, that is the name of a member in flight (a link not made yet, a
  // file not yet written) is what the one-thread run would find there by now: the members before it go
  // first, so that its path is walked and its name judged as that run does. Host names are exact: the
  // member's path below the destination is its key.
  if (!namesInFlight.empty()) {
    bool waits = namesInFlight.count(job.hostPath) != 0;
    std::string prefix;
    for (size_t i = 0; i < job.folders.size() && !waits; ++i) {
      if (i) prefix.push_back('/');
      prefix += job.folders[i];
      waits = namesInFlight.count(prefix) != 0;
    }
    if (waits && !drain()) return HostHandOver::kEnd;
  }
  if (directory) {
    // Reported with AfterExtract alone, as the one-thread run reports it.
    job.refused = true;
    job.error = MakeHostDirectory(central);
    job.refusedAt = memberRefusedAt;
    return HostHandOver::kTake;
  }
  // Refused before the question, as HostMemberRefusal refuses it; what lies under its name is looked at
  // once, without following it, and only something there can lead to the archive.
  uint16_t refused = job.hostName.empty() ? kErrCannotCreate : 0;
  const HostFolder* folder = nullptr;
  bool taken = false;
  if (refused == 0 && !testOnly) {
    uint16_t walk = OpenMemberFolder(false, folder);
    if (walk == kErrThroughLink || walk == kErrNotAFolder) refused = walk;
    if (walk != 0) folder = nullptr;
    HostEntry there;
    if (folder && HostLookUp(*folder, job.hostName, there) == 0) {
      taken = true;
      if (HostNameIsFile(*folder, job.hostName, archive)) refused = kErrTargetIsOpen;
    }
  }
  if (refused) {
    job.refused = true;
    job.error = refused;
    job.refusedAt = memberRefusedAt;
    return HostHandOver::kTake;
  }
  const uint64_t size = central.UncompressedSize();
  if (!testOnly) {
    // A name that is taken on disk waits for the members before it: had the run ended earlier, the
    // one-thread run would not have touched that file.
    if (taken) {
      if (!drain()) return HostHandOver::kEnd;
      if (OpenMemberFolder(false, folder) != 0) folder = nullptr;
    }
    // Members written at once must all fit: one that might not waits for those before it, so that a disk
    // that fills up fails the member that fails in the one-thread run, and only that one.
    // The free space is asked for again only once the members handed over since it was last seen (and
    // those in flight then) could take half of it.
    const uint64_t need = writing + size + kSpareBytes * inFlight;
    if (writing > 0 && (!space.known || space.free / 2 < space.inFlightThen + space.handedSince + need)) {
      space.known = HostFreeSpace(folder ? *folder : hostDestination, space.free) == 0;
      space.inFlightThen = writing;
      space.handedSince = 0;
      if (!space.known || space.free < need) {
        if (!drain()) return HostHandOver::kEnd;
      }
    }
    job.nameKey = job.hostPath;
  }
  if (callbacks.extractQuery && !callbacks.extractQuery(central, job.outPath)) return HostHandOver::kLeave;
  job.error = MemberRefusal(central);
  if (job.error == 0 && !testOnly) {
    // A member made by Unix brings its mode; a stored link's target is decoded into memory and made a link
    // (or a file holding it) when the member is reported.
    job.mode = StoredUnixMode(central.VersionMadeBy(), central.ExternalAttributes());
    job.storedLink = IsLinkMode(job.mode);
    job.asLink = job.storedLink && size <= kMaxLinkTarget;
    if (job.storedLink) job.mode = 0;
    if (!job.asLink) {
      // Its folders are made here, in list order, each without following a link; the worker makes the file.
      const HostFolder* folder = nullptr;
      uint16_t made = OpenMemberFolder(true, folder);
      if (made != 0) {
        job.error = CreateFailure(made);
        job.refusedAt = memberRefusedAt;
      } else {
        job.hostFolder = folder;
        if (folder != &hostDestination) job.folderHeld = memberFolderOpen;
      }
    }
  }
  job.decode = job.error == 0;
  if (job.decode && !testOnly) {
    writing += size;
    space.handedSince += size;
  }
  if (!job.nameKey.empty()) namesInFlight.insert(job.nameKey);
  return HostHandOver::kTake;
}

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

void Engine::ExtractSelectedInParallel(const EntryList& list) {
  lastError = 0;
  const bool recordSteps = static_cast<bool>(callbacks.progress);
  std::deque<std::unique_ptr<Job>> inFlight;  // in list order; reported from the front
  const size_t window = static_cast<size_t>(workers) * kJobsPerWorker;
  // Every use of the file services' name tables while workers run: the caller's steps and call-backs, and
  // the workers' creating and removing of output files.
  std::mutex servicesLock;
  std::set<std::string> namesInFlight;
  uint64_t writing = 0;  // the bytes that the members in flight write
  FreeSpaceSeen space;

  // A worker records the Progress steps it passes, running ahead of the reports by kStepBacklog at most.
  auto workerProgress = [](Job& job) {
    return [&job](uint64_t done, uint64_t) {
      std::unique_lock<std::mutex> guard(job.lock);
      if (!job.stop) {
        job.steps.push_back(done);
        job.changed.notify_all();
        job.changed.wait(guard,
                         [&job] { return job.stop || job.steps.size() - job.replayed < kStepBacklog; });
      }
      return !job.stop;
    };
  };
  auto noProgress = [](Job& job) {
    return [&job](uint64_t, uint64_t) {
      std::lock_guard<std::mutex> guard(job.lock);
      return !job.stop;
    };
  };
  // A member's output file on disk, removed: by its open folder with host paths, else through the name
  // tables (servicesLock held by the caller).
  auto removeKept = [this](Job& job) {
    if (hostPaths) {
      HostDeleteFile(*job.hostFolder, job.hostName);
    } else {
      RemoveOutput(job.dir, job.outPath, &job.hostName);
    }
  };
  // The member in hand on the engine, as the one-thread run has it, for the call-backs that ask after it.
  auto restoreHost = [this](const Job& job) {
    memberEntry = job.entry;
    memberHostName = job.hostName;
    memberFolders = job.folders;
    memberHostPath = job.hostPath;
    memberRefusedAt = job.refusedAt;
    memberNote = MemberNote::kNone;
    memberLinkTarget.clear();
  };
  WorkerPool pool(workers, [&](Job& job) {
    if (recordSteps) {
      DecodeJobBody(&job, servicesLock, workerProgress(job));
    } else {
      DecodeJobBody(&job, servicesLock, noProgress(job));
    }
  });

  // Every member still in flight when the run ends (also by a call-back that throws) is stopped, waited
  // for and its output removed; the pool goes after them.
  // Members made ready by the caller and not yet handed over: they go to the workers a batch at a time,
  // and all of them before the caller reports or waits for any member.
  std::vector<Job*> pending;
  uint64_t pendingBytes = 0;
  auto flush = [&] {
    if (pending.empty()) return;
    pool.SubmitAll(pending);
    pending.clear();
    pendingBytes = 0;
  };
  auto abandon = [&] {
    flush();
    for (auto& job : inFlight) {
      {
        std::lock_guard<std::mutex> guard(job->lock);
        job->stop = true;
      }
      job->changed.notify_all();
    }
    for (auto& job : inFlight) {
      if (job->decode && !pool.Claim(job.get())) {
        std::unique_lock<std::mutex> guard(job->lock);
        job->changed.wait(guard, [&job] { return job->done; });
      }
      if (job->kept) {
        std::lock_guard<std::mutex> guard(servicesLock);
        removeKept(*job);
      }
    }
    inFlight.clear();
  };
  struct Abandon {
    std::function<void()> run;
    ~Abandon() { run(); }
  };
  Abandon onExit{abandon};

  // Reports the oldest member in flight as the one-thread run reports it; false when the run ends with it.
  auto reportFront = [&]() -> bool {
    // The job stays in flight until it is reported, so that a call-back that throws leaves it to abandon.
    // The front member is handed over first if it is still among those not handed over (they are in list
    // order: it is the first of them).
    if (!pending.empty() && pending.front() == inFlight.front().get()) flush();
    Job* job = inFlight.front().get();
    const ZipEntry& entry = *job->entry;
    const CentralFields& central = entry.central;
    std::unique_lock<std::mutex> services(servicesLock);
    memberHostName = job->hostName;
    memberFolderText = job->folder;
    memberEntry = job->entry;
    if (hostPaths) restoreHost(*job);
    crcFailed = false;
    if (memberReport) memberReport(entry);
    if (job->passedOver) {
      inFlight.pop_front();
      return true;
    }
    if (!job->refused && callbacks.beforeMember) {
      callbacks.beforeMember(static_cast<uint8_t>(central.Method()), job->outPath);
    }
    bool userStop = false;
    if (job->decode && pool.Claim(job)) {
      // No worker has it yet: decoded here, its Progress asked at once, as in the one-thread run, while the
      // workers take the members after it.
      pool.Wake();
      services.unlock();
      DecodeJobBody(job, servicesLock, [&](uint64_t done, uint64_t total) {
        std::lock_guard<std::mutex> guard(servicesLock);
        if (!callbacks.progress || callbacks.progress(done, total)) return true;
        userStop = true;
        return false;
      });
      job->done = true;
      services.lock();
    } else if (job->decode) {
      services.unlock();
      // A member a worker is at is usually moments from its end: a look before sleeping spares the worker
      // a wake-up of this thread and this thread the time to be woken.
      const auto until = std::chrono::steady_clock::now() + kLookFor;
      while (!job->finished && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      std::unique_lock<std::mutex> guard(job->lock);
      while (true) {
        while (recordSteps && !userStop && job->replayed < job->steps.size()) {
          uint64_t done = job->steps[job->replayed++];
          guard.unlock();
          bool go = false;
          {
            std::lock_guard<std::mutex> calling(servicesLock);
            go = callbacks.progress(done, central.UncompressedSize());
          }
          guard.lock();
          if (!go) {
            userStop = true;
            job->stop = true;
          }
          job->changed.notify_all();
        }
        if (job->replayed == job->steps.size() || job->replayed >= kStepBacklog) {
          job->steps.erase(job->steps.begin(),
                           job->steps.begin() + static_cast<std::ptrdiff_t>(job->replayed));
          job->replayed = 0;
        }
        if (job->done && (userStop || job->steps.empty())) break;
        job->changed.wait(guard);
      }
      guard.unlock();
      services.lock();
    }
    uint16_t error = job->error;
    if (userStop) {
      error = kErrUserStop;
      if (job->kept) removeKept(*job);
    } else if (job->crcMismatch) {
      crcFailed = true;
      error = kErrCrcMismatch;
    } else if (hostPaths && job->decode && error == 0 && !testOnly) {
      // A stored link is made here, in list order, once its target is decoded and checked.
      if (job->asLink) {
        member = central;
        lastError = 0;
        WriteHostLink(job->linkTarget);
        error = lastError;
      } else if (job->storedLink) {
        memberNote = MemberNote::kLinkTooLong;
      }
    }
    job->kept = false;
    if (job->decode && !testOnly) writing -= central.UncompressedSize();
    if (!job->nameKey.empty()) namesInFlight.erase(job->nameKey);
    const std::string outPath = job->outPath;
    lastError = error;
    inFlight.pop_front();
    if (!callbacks.afterExtract) return lastError == 0;
    if (!callbacks.afterExtract(central, outPath, lastError)) return false;
    lastError = 0;
    return true;
  };
  auto drain = [&] {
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
    {
      std::unique_lock<std::mutex> services(servicesLock);
      if (hostPaths) {
        switch (HandOverHost(
            job.get(),
            [&] {
              services.unlock();
              bool go = drain();
              services.lock();
              if (go) restoreHost(*job);
              return go;
            },
            namesInFlight, writing, inFlight.size(), space)) {
          case HostHandOver::kTake:
            break;
          case HostHandOver::kLeave:
            continue;
          case HostHandOver::kEnd:
            return;
        }
      } else {
        job->passedOver = !destination.Take(*entry) || IsDirectoryEntry(entry->Name());
        // A passed-over entry is only reported, and only when someone hears of it.
        if (job->passedOver && !memberReport) continue;
        job->dir = destinationDir;
        job->folder = memberFolderText;
        // The bare name on the host in UTF-8 from the name's own character set; the output path shows its
        // 1252 form.
        job->hostName = std::string(BareName(MemberNameUtf8(*entry)));
        job->outPath = OutputPath(MemberNameAnsi(*entry));
        if (job->passedOver) {
          // Nothing is asked, created or decoded for it.
        } else if (uint16_t refused = testOnly ? 0 : RefusedTarget(job->outPath, archive)) {
          job->refused = true;
          job->error = refused;
        } else {
          if (!testOnly) {
            // Its folder on the host, found now for each member: a folder's DOS name can change as folders
            // are made beside it, its host path does not.
            job->hasFolder = DosOpenFolder(job->dir, job->folderHandle) == 0;
            // A name that is taken (on disk, or by a member in flight) waits for the members before it.
            std::string key = NameKey(job->hasFolder ? job->folderHandle.hostPath : job->dir, job->hostName);
            if (namesInFlight.count(key) != 0 || DosNameTakenIn(job->dir, job->hostName)) {
              services.unlock();
              if (!drain()) return;
              services.lock();
            }
            // Members written at once must all fit: one that might not waits for those before it, so that a
            // disk that fills up fails the member that fails in the one-thread run, and only that one.
            uint64_t size = entry->central.UncompressedSize();
            uint64_t free = 0;
            if (writing > 0 && (DosFreeSpace(DriveOf(job->dir), free) != 0 ||
                                free < writing + size + kSpareBytes * inFlight.size())) {
              services.unlock();
              if (!drain()) return;
              services.lock();
            }
            job->nameKey = key;
          }
          memberHostName = job->hostName;
          memberFolderText = job->folder;
          memberEntry = entry;
          if (callbacks.extractQuery && !callbacks.extractQuery(entry->central, job->outPath)) continue;
          job->error = MemberRefusal(entry->central);
          job->decode = job->error == 0;
          if (job->decode && !testOnly) writing += entry->central.UncompressedSize();
          if (!job->nameKey.empty()) namesInFlight.insert(job->nameKey);
        }
      }
    }
    Job* submitted = job->decode ? job.get() : nullptr;
    inFlight.push_back(std::move(job));
    if (submitted) {
      pending.push_back(submitted);
      pendingBytes += submitted->entry->central.CompressedSize();
      if (pending.size() >= kBatchMembers || pendingBytes >= kBatchBytes) flush();
    }
    while (inFlight.size() > window) {
      if (!reportFront()) return;
    }
  }
  drain();
}

}  // namespace csk
