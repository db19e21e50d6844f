// Engine allocations with a failure hook for tests.
#include "engine/engine_memory.h"

#include <cstdlib>

namespace csk {

bool EngineMemory::Refuse() {
  // The atomic increment gives each concurrent request its own number, so after FailAllocation(3)
  // the third request is refused and the fourth passes.
  int count = ++counted_;
  int failAt = failAt_.load();
  return failAt > 0 && count == failAt;
}

void* EngineMemory::Allocate(size_t bytes) {
  if (Refuse()) return nullptr;
  // malloc(0) may return nullptr, which callers would take for a failed allocation.
  return std::malloc(bytes ? bytes : 1);
}

void* EngineMemory::AllocateZeroed(size_t bytes) {
  if (Refuse()) return nullptr;
  return std::calloc(bytes ? bytes : 1, 1);
}

void EngineMemory::Release(void* block) { std::free(block); }

}  // namespace csk
