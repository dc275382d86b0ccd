// Per-thread free lists of the blocks of script-made objects.
#include "Platform/Lua/detail/ObjectPool.h"

#include <array>

namespace Engine::Lua::detail {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 16;  // up to 256 bytes
constexpr int kKeep = 4096;

// The link lives inside the freed block itself, so a list needs no memory of its own.
struct FreeBlock {
  FreeBlock* next;
};

thread_local bool listsGone = false;  // trivially destructible: readable after the lists are gone

struct FreeLists {
  std::array<FreeBlock*, kClasses> heads{};
  std::array<int, kClasses> counts{};
  ~FreeLists() {
    // From here on, calls on this thread go straight to the heap instead of touching destroyed
    // lists.
    listsGone = true;
    for (FreeBlock*& head : heads) {
      while (head) {
        FreeBlock* b = head;
        head = b->next;
        ::operator delete(b);
      }
    }
  }
};

FreeLists& Lists() {
  thread_local FreeLists lists;
  return lists;
}

// Rounds up to 16-byte steps: 16 gives class 0, 17 gives 1, 256 gives 15.
std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

void* PoolAllocate(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (size == 0 || c >= kClasses || listsGone) return ::operator new(size);
  FreeLists& lists = Lists();
  if (FreeBlock* b = lists.heads[c]) {
    lists.heads[c] = b->next;
    --lists.counts[c];
    return b;
  }
  // Takes the whole class size, 32 bytes for a request of 20, because the block may later serve
  // any size of its class.
  return ::operator new((c + 1) * kStep);
}

// `size` must fall in the class it was allocated with, or a later PoolAllocate could return too
// small a block.
void PoolFree(void* p, std::size_t size) noexcept {
  std::size_t c = ClassOf(size);
  if (size == 0 || c >= kClasses || listsGone) return ::operator delete(p);
  FreeLists& lists = Lists();
  if (lists.counts[c] >= kKeep) return ::operator delete(p);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = lists.heads[c];
  lists.heads[c] = b;
  ++lists.counts[c];
}

}  // namespace Engine::Lua::detail
