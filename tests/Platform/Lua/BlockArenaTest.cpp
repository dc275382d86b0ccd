#include "Platform/Lua/detail/BlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#ifdef LUMEKO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

using Engine::Lua::BlockArena;

namespace {

void Fill(void* p, std::size_t n, unsigned char seed) {
  auto* b = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i);
}
bool Holds(const void* p, std::size_t n, unsigned char seed) {
  auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != static_cast<unsigned char>(seed + i)) return false;
  return true;
}

}  // namespace

// Blocks of every size, small and large, over several chunks: aligned, apart, and each keeps its bytes.
TEST(BlockArena, BlocksOfEverySizeAreAlignedAndKeepTheirBytes) {
  BlockArena arena;
  std::vector<std::pair<void*, std::size_t>> blocks;
  for (int round = 0; round < 1000; ++round)
    for (std::size_t size : {1u, 7u, 8u, 9u, 24u, 40u, 255u, 256u, 257u, 4000u}) {
      void* p = arena.Allocate(size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % BlockArena::kGrain, 0u) << size;
      Fill(p, size, static_cast<unsigned char>(blocks.size()));
      blocks.emplace_back(p, size);
    }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    EXPECT_TRUE(Holds(blocks[i].first, blocks[i].second, static_cast<unsigned char>(i))) << "block " << i;
  EXPECT_GT(arena.ChunkBytes(), 0u);
  for (auto [p, size] : blocks) arena.Free(p, size);
}

// A freed block comes back for a size of its class, and only for such a size.
TEST(BlockArena, FreedBlocksAreReusedWithinTheirSizeClass) {
  BlockArena arena;
  void* a = arena.Allocate(40);
  arena.Free(a, 40);
  void* other = arena.Allocate(48);
  EXPECT_NE(other, a);
  void* again = arena.Allocate(33);  // rounds to 40 as well
  EXPECT_EQ(again, a);
  arena.Free(again, 33);
  arena.Free(other, 48);
}

// Resizing keeps the bytes the two sizes share, within a class, across classes and to and from malloc.
TEST(BlockArena, ResizingKeepsTheSharedBytes) {
  struct Case {
    std::size_t from, to;
  };
  const Case cases[] = {{20, 24}, {24, 20}, {16, 200}, {200, 16}, {100, 1000}, {1000, 100}, {1000, 5000}, {5000, 1000}};
  BlockArena arena;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    void* p = arena.Allocate(c.from);
    Fill(p, c.from, 3);
    void* q = arena.Resize(p, c.from, c.to);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(Holds(q, c.from < c.to ? c.from : c.to, 3));
    Fill(q, c.to, 5);  // the whole new size is usable
    arena.Free(q, c.to);
  }
}

// Release gives every chunk back and leaves an arena that works as a new one.
TEST(BlockArena, ReleaseGivesTheChunksBack) {
  BlockArena arena;
  for (int i = 0; i < 20000; ++i) arena.Allocate(64);
  EXPECT_GT(arena.ChunkBytes(), 0u);
  arena.Release();
  EXPECT_EQ(arena.ChunkBytes(), 0u);
  void* p = arena.Allocate(64);
  Fill(p, 64, 1);
  EXPECT_TRUE(Holds(p, 64, 1));
}

#ifdef LUMEKO_ADDRESS_SANITIZER
// The sanitizer must see a read of a free block or of chunk space not handed out yet.
TEST(BlockArena, FreeBlocksArePoisoned) {
  BlockArena arena;
  auto* p = static_cast<char*>(arena.Allocate(32));
  EXPECT_FALSE(__asan_address_is_poisoned(p + 31));
  EXPECT_TRUE(__asan_address_is_poisoned(p + 32));  // the rest of the chunk
  arena.Free(p, 32);
  EXPECT_TRUE(__asan_address_is_poisoned(p));
  EXPECT_TRUE(__asan_address_is_poisoned(p + 31));
  EXPECT_EQ(arena.Allocate(32), p);
  EXPECT_FALSE(__asan_address_is_poisoned(p + 31));
}
#endif
