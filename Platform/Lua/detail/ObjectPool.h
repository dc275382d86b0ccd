// Storage of objects made by script constructors: shared objects whose blocks are recycled per thread,
// since scripts make and drop such objects in bursts the garbage collector frees together.
//
// Invariants: a block freed on any thread joins that thread's free list (at most kKeep per size class;
// the rest go back to the global allocator); every list is freed when its thread ends.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Engine::Lua::detail {

// A block of at least `size` bytes aligned for max_align_t; size classes of 16 bytes up to 256.
void* PoolAllocate(std::size_t size);
void PoolFree(void* p, std::size_t size) noexcept;

template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinding
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    return static_cast<T*>(PoolAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T, class... A>
std::shared_ptr<T> MakePooled(A&&... args) {
  return std::allocate_shared<T>(PoolAllocator<T>(), std::forward<A>(args)...);
}

}  // namespace Engine::Lua::detail
