// The writer's compression workers: threads that compress members (or pieces of a large member) from
// memory into buffers of their own while the writer's thread writes the archive in member order. A job
// holds its input, its output and what the encoder reported (the Progress values, in order, which the
// writer's thread replays as the caller's call-backs); workers touch nothing but their job and the engine's
// memory, so that the file services and every call-back stay on the writer's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/codec_io.h"
#include "engine/engine_memory.h"
#include "platform/files/host_tree.h"

namespace csk {

// A member at least this large is deflated in pieces when workers are at hand; smaller ones are compressed
// whole, each by one worker, exactly as on the writer's thread.
constexpr uint64_t kPieceThreshold = 4u << 20;
constexpr uint32_t kPieceSize = 1u << 20;
// The thorough compressor cuts members from this size on into pieces with any number of threads (on the
// writer's own thread one after the other), so that its archives are the same whatever the number.
constexpr uint64_t kOptimalPieceThreshold = 1u << 20;
constexpr uint32_t kOptimalPieceSize = 256u << 10;
// Files the writer keeps open and prepared ahead of the one it writes, for a number of workers: enough that
// a large member being compressed does not leave the other workers without work until it is written, and
// never more than a quarter of the descriptors the process may open. A slow compressor (the thorough one)
// gets more of them: its workers would otherwise wait for the writer's thread to prepare the next files;
// a quick one fewer, since the files that wait longer go cold before the writer's thread copies them out.
size_t MaxAheadItems(int workers, bool slowCompression);
// Encoder answer of a whole member's output sink: the compressed bytes reached the member's size, so the
// member will be stored (the attempt is given up early, as on the writer's thread).
constexpr uint16_t kNotSmaller = 0xFFFF;

struct CompressJob {
  // Set before the job is handed over.
  uint16_t method = 8;  // 1 shrink, 6 implode, 8 deflate
  int level = 5;
  bool optimal = false;  // deflate with the thorough compressor
  uint16_t implodeLazy = 4;
  uint16_t implodeChain = 4;
  bool piece = false;  // a piece of a deflated member (else a whole member)
  bool last = true;    // the last piece
  EngineArray<uint8_t> input;      // a piece: its dictionary, then its bytes
  // A whole member (or a piece with its dictionary) whose bytes the worker reads into input first (its
  // read's fault check already made); the file stays open until the job is taken back. A short or failed
  // read is the job's error.
  HostReadHandle readFrom;
  uint64_t readOffset = 0;         // where readFrom's bytes start (a piece: at its dictionary)
  uint32_t dictionaryLength = 0;   // bytes of input before the piece's own
  uint32_t length = 0;             // bytes to compress
  uint64_t progressBase = 0;       // added to every Progress value (a piece's offset in the member)

  // Filled in by the worker.
  EngineArray<uint8_t> output;
  uint32_t outputLength = 0;
  EncodeResult result;
  // The Progress calls (done, total) the encoder made, in order (under the lock).
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  uint64_t progressTotal = 0;      // a piece's calls report this total (the member's size)
  bool done = false;               // under the lock
  std::atomic<bool> cancel{false};
  std::atomic<uint32_t> changes{0};  // counts the Progress calls and the end: a change to wait for

  // Memory the job may hold at once (input and output), for the bound on work ahead.
  uint64_t Cost() const { return static_cast<uint64_t>(dictionaryLength) + 2ull * length + 4096; }
};

class WritePipeline {
 public:
  // Starts workers threads (std::system_error when the host refuses a thread).
  WritePipeline(EngineMemory& memory, int workers);
  // Cancels what is queued or running and waits for every worker.
  ~WritePipeline();
  WritePipeline(const WritePipeline&) = delete;
  WritePipeline& operator=(const WritePipeline&) = delete;

  int Workers() const { return static_cast<int>(threads_.size()); }
  // Memory the jobs handed over but not yet taken back may hold together; one job is always allowed. Each
  // worker's share is 3 MiB, or less for a compressor that needs more of its own (SetWorkerShare).
  uint64_t Budget() const { return static_cast<uint64_t>(Workers()) * share_; }
  void SetWorkerShare(uint64_t bytes) { share_ = bytes; }

  // Hands a job over; jobs are started in the order they are handed over, those handed over first (the
  // pieces of the member being written, which the writer waits for) before all the others.
  void Submit(CompressJob* job, bool first = false);
  // Waits for the job on the calling thread, calling progress (done, total) for each call the job's encoder
  // made, and again with the last values whenever a tenth of a second passes without one (first: base,
  // total). False
  // when progress answered false: the job is cancelled and waited for. progress may throw; the job is then
  // cancelled (it is waited for when it is taken back or the pipeline ends).
  bool Await(CompressJob& job, const std::function<bool(uint64_t done, uint64_t total)>& progress,
             uint64_t total);
  // Takes a job back that will not be used: a queued one is dropped, a running one cancelled and waited for.
  void Withdraw(CompressJob& job);

 private:
  void Work();
  void Run(CompressJob& job);

  EngineMemory& memory_;
  std::mutex mutex_;
  std::condition_variable work_;     // workers wait for jobs
  std::condition_variable changed_;  // the writer waits for progress and ends of jobs
  std::deque<CompressJob*> queue_;
  size_t urgent_ = 0;  // jobs at the queue's front handed over first
  uint64_t share_ = 3u << 20;
  std::vector<CompressJob*> running_;
  bool stopping_ = false;
  // Workers that look for a job for a moment before they sleep, and the jobs queued, read without the lock:
  // a job handed over while one looks needs no wake-up, which would cost the writer's thread more than
  // preparing a small member does.
  std::atomic<int> looking_{0};
  std::atomic<size_t> queued_{0};
  std::vector<std::thread> threads_;
};

}  // namespace csk
