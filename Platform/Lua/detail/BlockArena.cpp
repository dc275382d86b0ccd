#include "Platform/Lua/detail/BlockArena.h"

#include <cstdlib>
#include <cstring>
#include <new>

#ifdef LUMEKO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace Engine::Lua {
namespace {

// Free blocks are off limits to everyone but the arena, so the sanitizer sees a use after free.
void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#ifdef LUMEKO_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#ifdef LUMEKO_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

}  // namespace

void* BlockArena::Carve(std::size_t cls) {
  std::size_t bytes = cls * kGrain;
  if (FreeNode* n = free_[cls]) {
    Unpoison(n, bytes);
    free_[cls] = n->next;
    return n;
  }
  if (static_cast<std::size_t>(bumpEnd_ - bump_) < bytes) {
    // The rest of the old chunk is too small for this size; it stays unused.
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));  // a throw leaves the arena as it was
    bump_ = chunks_.back().get();
    bumpEnd_ = bump_ + kChunk;
    Poison(bump_, kChunk);
  }
  void* p = bump_;
  bump_ += bytes;
  Unpoison(p, bytes);
  return p;
}

void BlockArena::PutBack(void* p, std::size_t cls) noexcept {
  auto* n = static_cast<FreeNode*>(p);
  n->next = free_[cls];
  free_[cls] = n;
  Poison(p, cls * kGrain);
}

void* BlockArena::Allocate(std::size_t size) {
  if (size > kMaxSmall) return std::malloc(size);
  try {
    return Carve(ClassOf(size));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* BlockArena::Resize(void* p, std::size_t oldSize, std::size_t newSize) {
  if (oldSize > kMaxSmall && newSize > kMaxSmall) return std::realloc(p, newSize);
  if (oldSize <= kMaxSmall && newSize <= kMaxSmall && ClassOf(oldSize) == ClassOf(newSize)) return p;
  void* q = Allocate(newSize);
  if (!q) return nullptr;
  std::memcpy(q, p, oldSize < newSize ? oldSize : newSize);
  Free(p, oldSize);
  return q;
}

void BlockArena::Free(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size > kMaxSmall) return std::free(p);
  PutBack(p, ClassOf(size));
}

void BlockArena::Release() noexcept {
  for (auto& chunk : chunks_) Unpoison(chunk.get(), kChunk);
  chunks_.clear();
  free_.fill(nullptr);
  bump_ = bumpEnd_ = nullptr;
}

}  // namespace Engine::Lua
