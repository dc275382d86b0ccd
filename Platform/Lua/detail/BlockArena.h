// Memory for the blocks of one Lua environment. Scripts make and drop small objects (userdata, tables,
// closures, short strings) at a high rate; from per-size free lists over large chunks they cost less
// than from malloc, whose chunk header and 16-byte rounding also make a small userdata a third bigger,
// and the garbage collector's sweep pays for every byte of it.
//
// Invariants:
//  - Blocks of up to kMaxSmall bytes come from chunks the arena owns, rounded up to kGrain; a freed one
//    goes on the free list of its size and is only handed out again for that size. Larger blocks come
//    from malloc. Every block is aligned to kGrain, which is all Lua asks for.
//  - The caller passes the size it asked for when it frees or resizes, as Lua does.
//  - Chunks go back to the system only with Release (or the arena's end), which ends every small block.
//  - One thread at a time. Under AddressSanitizer free blocks and unused chunk space are poisoned.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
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
  static constexpr std::size_t kChunk = 256 * 1024;
  struct FreeNode {
    FreeNode* next;
  };
  static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
  void* Carve(std::size_t cls);
  void PutBack(void* p, std::size_t cls) noexcept;

  std::array<FreeNode*, kMaxSmall / kGrain + 1> free_{};
  char* bump_ = nullptr;
  char* bumpEnd_ = nullptr;
  std::vector<std::unique_ptr<char[]>> chunks_;
};

}  // namespace Engine::Lua
