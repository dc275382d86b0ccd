/*
 * Serves blocks of up to kMaxSmall bytes from pages cut out of aligned chunks, and leaves larger
 * ones to malloc. Allocate takes from the first page on its size class's list and turns to NewPage
 * when the list is empty, which uses the lowest chunk with a free page or maps another. Free finds
 * the page header from the block's address; a page that empties goes through Retire back to its
 * chunk, and a chunk that empties is unmapped unless it becomes the reserve. The size passed in
 * picks the path, so it must match the size the block was allocated or last resized with.
 */
#include "Platform/Lua/detail/BlockArena.h"

#include <sys/mman.h>

#include <algorithm>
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

void* BlockArena::Allocate(std::size_t size) {
  if (size > kMaxSmall) return std::malloc(size);
  // Sizes round up to whole grains: 20 bytes give class 3, which is 24 bytes.
  const std::size_t cls = ClassOf(size);
  const std::size_t bytes = cls * kGrain;
  Page* pg = avail_[cls];
  if (!pg) [[unlikely]] {
    pg = NewPage(cls);
    if (!pg) return nullptr;
  }
  void* p;
  if (FreeNode* n = pg->free) {
    // The link lies inside the poisoned block, so the block is opened before next is read.
    Unpoison(n, bytes);
    pg->free = n->next;
    p = n;
  } else {
    p = pg->bump;
    pg->bump += bytes;
    Unpoison(p, bytes);
  }
  // A full page leaves the list, so the page at the head of a list has room whenever Allocate
  // looks there.
  if (++pg->live == pg->capacity) Unlink(pg);
  return p;
}

void* BlockArena::Resize(void* p, std::size_t oldSize, std::size_t newSize) {
  if (oldSize > kMaxSmall && newSize > kMaxSmall) return std::realloc(p, newSize);
  // The block already has the room: 17 and 24 bytes are both class 3, so it stays where it is.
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
  Chunk* c = ChunkOf(p);
  // The offset within the chunk picks the header: a block 8,200 bytes in belongs to page 2.
  Page* pg = &c->pages[(static_cast<char*>(p) - reinterpret_cast<char*>(c)) / kPage];
  auto* n = static_cast<FreeNode*>(p);
  n->next = pg->free;
  pg->free = n;
  Poison(p, pg->cls * kGrain);
  // Compares the count from before the decrement. A page holds at least 16 blocks, so one that was
  // full cannot become empty in the same call.
  if (pg->live-- == pg->capacity) return Link(pg);  // full until now: it has room again
  if (pg->live == 0) [[unlikely]] Retire(pg);
}

void BlockArena::Link(Page* pg) noexcept {
  Page*& head = avail_[pg->cls];
  pg->prev = nullptr;
  pg->next = head;
  if (head) head->prev = pg;
  head = pg;
}

void BlockArena::Unlink(Page* pg) noexcept {
  if (pg->prev) pg->prev->next = pg->next;
  else avail_[pg->cls] = pg->next;
  if (pg->next) pg->next->prev = pg->prev;
  pg->prev = pg->next = nullptr;
}

BlockArena::Page* BlockArena::NewPage(std::size_t cls) {
  while (firstWithRoom_ < chunks_.size() && chunks_[firstWithRoom_]->freeCount == 0) ++firstWithRoom_;
  Chunk* c;
  if (firstWithRoom_ < chunks_.size()) {
    c = chunks_[firstWithRoom_];
  } else {
    c = MapChunk();
    if (!c) return nullptr;
  }
  // The chunk still has all its usable pages free and is about to give one away, so it stops
  // counting as empty.
  if (c->freeCount == kPagesPerChunk - 1) --emptyChunks_;
  Page* pg = c->freePages;
  c->freePages = pg->next;
  --c->freeCount;
  const std::size_t bytes = cls * kGrain;
  char* base = PageBase(c, pg);
  pg->free = nullptr;
  pg->bump = base;
  // Class 3 gets 4096 / 24 = 170 blocks; the last 16 bytes of the page stay unused.
  pg->capacity = static_cast<std::uint16_t>(kPage / bytes);
  pg->end = base + pg->capacity * bytes;
  pg->live = 0;
  pg->cls = static_cast<std::uint16_t>(cls);
  Link(pg);
  return pg;
}

void BlockArena::Retire(Page* pg) noexcept {
  Unlink(pg);
  Chunk* c = ChunkOf(pg);
  Poison(PageBase(c, pg), kPage);
  pg->cls = 0;
  pg->next = c->freePages;
  c->freePages = pg;
  if (++c->freeCount < kPagesPerChunk - 1) {
    // The count has just gone from 0 to 1.
    if (c->freeCount == 1) {  // the chunk has room again: the first-fit search must not skip it
      auto at = std::lower_bound(chunks_.begin(), chunks_.end(), c);
      firstWithRoom_ = std::min(firstWithRoom_, static_cast<std::size_t>(at - chunks_.begin()));
    }
    return;
  }
  if (emptyChunks_ == 0) {  // kept in reserve
    ++emptyChunks_;
    return;
  }
  auto at = std::lower_bound(chunks_.begin(), chunks_.end(), c);
  const auto index = static_cast<std::size_t>(at - chunks_.begin());
  chunks_.erase(at);
  // Erasing moves later chunks down one place, so the index follows the chunk it pointed at.
  if (firstWithRoom_ > index) --firstWithRoom_;
  UnmapChunk(c);
}

BlockArena::Chunk* BlockArena::MapChunk() {
  // Room for the pointer is made before mapping, so running out of memory here leaves no chunk to
  // undo.
  if (chunks_.size() == chunks_.capacity()) {
    try {
      chunks_.reserve(chunks_.size() * 2 + 8);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  // Twice the size, then the ends cut off, gives a chunk aligned to its size, so a block finds its
  // page header by masking its address.
  void* raw = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // For example, start 0x41000 rounds up to 0x80000; 0x3F000 bytes are cut off in front and 0x1000
  // behind.
  const std::uintptr_t aligned = (start + kChunk - 1) & ~(std::uintptr_t{kChunk} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (const std::uintptr_t tail = start + 2 * kChunk - (aligned + kChunk))
    munmap(reinterpret_cast<void*>(aligned + kChunk), tail);
  auto* c = new (reinterpret_cast<void*>(aligned)) Chunk{};
  c->freePages = nullptr;
  // Pushed from last to first, so page 1 is handed out first. Page 0 is left out because the
  // header lies there.
  for (std::size_t i = kPagesPerChunk - 1; i >= 1; --i) {
    c->pages[i].next = c->freePages;
    c->freePages = &c->pages[i];
  }
  c->freeCount = kPagesPerChunk - 1;
  ++emptyChunks_;
  Poison(reinterpret_cast<char*>(c) + kPage, kChunk - kPage);
  auto at = std::lower_bound(chunks_.begin(), chunks_.end(), c);
  firstWithRoom_ = std::min(firstWithRoom_, static_cast<std::size_t>(at - chunks_.begin()));
  chunks_.insert(at, c);  // room reserved above: cannot throw
  return c;
}

void BlockArena::UnmapChunk(Chunk* c) noexcept {
  // The poison marks belong to the addresses, so they are cleared before the system can reuse the
  // range for another mapping.
  Unpoison(c, kChunk);
  munmap(c, kChunk);
}

// Resets the lists and counters too, so the arena can be used again afterwards.
void BlockArena::Release() noexcept {
  for (Chunk* c : chunks_) UnmapChunk(c);
  chunks_.clear();
  avail_.fill(nullptr);
  firstWithRoom_ = 0;
  emptyChunks_ = 0;
}

}  // namespace Engine::Lua
