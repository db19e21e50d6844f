// What the add passes prepare ahead of the member they write while compression workers run: the next
// files opened, looked at and read, their jobs handed to the workers. Private to the writer (writer.cpp and
// host_sources.cpp).
#pragma once

#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/engine.h"
#include "engine/write_pipeline.h"

namespace csk {

// The files the add pass has prepared ahead of the one it writes, in list order: each opened and looked at
// (the results kept for the member's turn), and below the piece threshold read into a job that a worker
// compresses; a deflated file from the threshold on gets its first pieces as jobs, as far as the bound on
// memory allows. A job is only a guess: a call-back may still refuse the file, or change the method, and
// then the job is withdrawn. The pieces the member's turn makes go before every other job.
struct Engine::AheadItem {
  uint64_t index = 0;  // the file's place in the list of files
  std::string storedKey;
  DosFile file;
  uint16_t result = 0;      // of the open and the look
  DosFileInfo info;
  uint16_t readResult = 0;  // of reading it for the job (the job is then none)
  bool read = false;        // the file was read from
  bool deferred = false;    // it is to get a job once there is room
  bool skip = false;        // the file is the archive itself (host sources)
  std::unique_ptr<CompressJob> job;
  // A file deflated in pieces: the first pieces, handed over in order, and the bytes they cover. It stays
  // deferred until every piece has been handed over (or the member's turn comes).
  std::deque<std::unique_ptr<CompressJob>> pieces;
  uint64_t piecesMade = 0;
};

struct Engine::WriteAhead {
  using Prepared = AheadItem;

  explicit WriteAhead(EngineMemory& memory, int workers) : pipeline(memory, workers) {}
  ~WriteAhead() {
    for (Prepared& p : items) Drop(p);
    DropCurrent();
  }

  // Memory the jobs of the items and of the current member may hold: each job is counted from its hand-over
  // (Hold) until it is dropped or taken on (Release).
  uint64_t Cost() const { return held; }
  void Hold(const CompressJob& job) { held += job.Cost(); }
  void Release(const CompressJob& job) { held -= job.Cost(); }
  void DropPieces(std::deque<std::unique_ptr<CompressJob>>& pieces) {
    for (auto& piece : pieces) {
      pipeline.Withdraw(*piece);
      Release(*piece);
    }
    pieces.clear();
  }
  void Drop(Prepared& p) {
    if (p.job) {
      pipeline.Withdraw(*p.job);
      Release(*p.job);
    }
    p.job.reset();
    DropPieces(p.pieces);
    if (p.file.IsOpen()) DosClose(p.file);
  }
  // The items waiting for room for their jobs: always the last ones, since the first that found no room
  // stopped the preparing.
  std::deque<Prepared>::iterator FirstDeferred() {
    auto it = items.end();
    while (it != items.begin() && std::prev(it)->deferred) --it;
    return it;
  }
  // First whenever the source is to be closed: a worker may still be reading it.
  void DropCurrent() {
    if (current) {
      pipeline.Withdraw(*current);
      Release(*current);
    }
    current.reset();
    DropPieces(currentPieces);
  }

  std::deque<Prepared> items;
  std::unordered_set<std::string> keys;  // the stored keys of items
  std::unique_ptr<CompressJob> current;  // the job of the member being written
  std::deque<std::unique_ptr<CompressJob>> currentPieces;  // or its pieces handed over ahead
  uint64_t currentPiecesMade = 0;
  const SpecNode* nextNode = nullptr;    // the next file to look at ahead, and its place
  uint64_t nextIndex = 0;
  uint64_t held = 0;
  size_t maxItems = 4;  // files prepared at most (MaxAheadItems, once a run)
  WritePipeline pipeline;  // last: its workers stop before the jobs above are released
};

}  // namespace csk
