// Engine allocations that can fail without ending the program.
// Every buffer, table and list element of the engine comes from an EngineMemory; extraction workers
// allocate from their engine's at once, so its count is atomic. An allocation that the
// host refuses, or that the test hook was told to refuse, returns nullptr; the caller reports 8 and
// releases what it had built. The writer's compression workers allocate from the engine's EngineMemory at
// the same time as its own thread, so the counts of the test hook are atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <utility>

namespace csk {

class EngineMemory {
 public:
  // Uninitialised block of n bytes, or nullptr. A request for 0 bytes gets a valid 1-byte block.
  void* Allocate(size_t bytes);
  // Zero-filled block, or nullptr.
  void* AllocateZeroed(size_t bytes);
  void Release(void* block);

  // Test hook: the nth allocation from now (1 = the next one) fails; 0 turns the hook off.
  void FailAllocation(int nth) {
    failAt_ = nth;
    counted_ = 0;
  }
  // Allocations requested since the last FailAllocation call (or since construction).
  int Counted() const { return counted_.load(); }

 private:
  bool Refuse();
  std::atomic<int> failAt_{0};
  std::atomic<int> counted_{0};
};

// An owned array of T from an EngineMemory; empty when the allocation failed. T must be trivial.
template <class T>
class EngineArray {
 public:
  EngineArray() = default;
  EngineArray(EngineMemory& memory, size_t count, bool zeroed = false) { Reset(memory, count, zeroed); }
  ~EngineArray() { Free(); }
  EngineArray(const EngineArray&) = delete;
  EngineArray& operator=(const EngineArray&) = delete;
  EngineArray(EngineArray&& o) noexcept
      : memory_(std::exchange(o.memory_, nullptr)), data_(std::exchange(o.data_, nullptr)),
        size_(std::exchange(o.size_, 0)) {}
  EngineArray& operator=(EngineArray&& o) noexcept {
    if (this != &o) {
      Free();
      memory_ = std::exchange(o.memory_, nullptr);
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }

  // Returns false (and holds nothing) when the allocation failed.
  bool Reset(EngineMemory& memory, size_t count, bool zeroed = false) {
    Free();
    memory_ = &memory;
    void* p = zeroed ? memory.AllocateZeroed(count * sizeof(T)) : memory.Allocate(count * sizeof(T));
    data_ = static_cast<T*>(p);
    size_ = data_ ? count : 0;
    return data_ != nullptr;
  }
  void Free() {
    if (data_ && memory_) memory_->Release(data_);
    data_ = nullptr;
    size_ = 0;
  }

  explicit operator bool() const { return data_ != nullptr; }
  T* get() const { return data_; }
  size_t size() const { return size_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  EngineMemory* memory_ = nullptr;
  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace csk
