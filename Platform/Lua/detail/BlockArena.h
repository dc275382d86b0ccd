// Memory for the blocks of one Lua environment. Scripts make and drop small objects (userdata, tables,
// closures, short strings) at a high rate; from per-size free lists they cost less than from malloc,
// whose chunk header and 16-byte rounding also make a small userdata a third bigger, and the garbage
// collector's sweep pays for every byte of it.
//
// One environment lives for a whole sub-app session, whose scripts go through phases of different
// sizes, so what the arena holds follows the live blocks: chunks are cut into pages, a page serves one
// size at a time, an emptied page goes back to its chunk for any size, and an emptied chunk goes back to
// the system (one is kept in reserve, so a loop around a chunk boundary does not map and unmap). 24
// phases of 100,000 short-lived strings, one length per phase (about 20 MB live), grew the resident
// memory by 338 MB with one free list per size over chunks kept to the end; now by 30 MB, against 50 MB
// on malloc (bench/binding).
//
// Invariants:
//  - Blocks of up to kMaxSmall bytes come from pages of chunks the arena owns, rounded up to kGrain;
//    larger blocks come from malloc. Every block is aligned to kGrain, which is all Lua asks for.
//  - A page holds blocks of one size class, or none: then it is on its chunk's free pages. A class's
//    pages with room are on its list; an emptied page goes back to its chunk at once (kept for
//    its size, idle pages of sizes no longer in use would pin their chunks).
//  - The caller passes the size it asked for when it frees or resizes, as Lua does.
//  - Release (or the arena's end) gives every chunk back, which ends every small block.
//  - One thread at a time. Under AddressSanitizer free blocks and unused page space are poisoned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LUMEKO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMEKO_ADDRESS_SANITIZER 1
#endif
#endif

namespace Engine::Lua {

#ifdef LUMEKO_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

class BlockArena {
 public:
  static constexpr std::size_t kGrain = 8;
  static constexpr std::size_t kMaxSmall = 256;
  static constexpr std::size_t kChunk = 256 * 1024;
  static constexpr std::size_t kPage = 4096;

  BlockArena() = default;
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;
  ~BlockArena() { Release(); }

  // A block of `size` (> 0) bytes, or null when out of memory.
  void* Allocate(std::size_t size);
  // The block `p` of `oldSize` bytes resized to `newSize` (> 0), keeping the smaller of the two sizes'
  // bytes; null when out of memory, and `p` is then left as it was.
  void* Resize(void* p, std::size_t oldSize, std::size_t newSize);
  void Free(void* p, std::size_t size) noexcept;
  // Gives every chunk back: the small blocks handed out end with them (large ones stay the caller's).
  void Release() noexcept;
  // Bytes the arena holds in chunks (for tests and statistics).
  std::size_t ChunkBytes() const { return chunks_.size() * kChunk; }

 private:
  static constexpr std::size_t kPagesPerChunk = kChunk / kPage;  // page 0 holds the chunk's header
  static constexpr std::size_t kClasses = kMaxSmall / kGrain + 1;
  struct FreeNode {
    FreeNode* next;
  };
  struct Page {
    FreeNode* free;  // blocks freed in this page
    char* bump;      // the next block never handed out
    char* end;       // the end of the last whole block
    Page* prev;      // links in its class's list of pages with room
    Page* next;      //   (or, `next` only, in the chunk's free pages)
    std::uint16_t live;
    std::uint16_t capacity;
    std::uint16_t cls;  // 0: a free page
  };
  struct Chunk {
    std::array<Page, kPagesPerChunk> pages;
    Page* freePages;
    std::size_t freeCount;
  };
  static_assert(sizeof(Chunk) <= kPage && kChunk % kPage == 0 && kPage / kMaxSmall > 1);

  static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
  static Chunk* ChunkOf(const void* p) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{kChunk} - 1));
  }
  static char* PageBase(Chunk* c, const Page* pg) {
    return reinterpret_cast<char*>(c) + static_cast<std::size_t>(pg - c->pages.data()) * kPage;
  }
  // A page for class `cls` put on its list, or null when no chunk can be had.
  Page* NewPage(std::size_t cls);
  void Retire(Page* pg) noexcept;
  void Link(Page* pg) noexcept;
  void Unlink(Page* pg) noexcept;
  Chunk* MapChunk();
  void UnmapChunk(Chunk* c) noexcept;

  std::array<Page*, kClasses> avail_{};
  std::vector<Chunk*> chunks_;  // by address
  std::size_t firstWithRoom_ = 0;  // chunks_ before it have no free page
  std::size_t emptyChunks_ = 0;    // chunks whose every page is free (at most one is kept)
};

}  // namespace Engine::Lua
