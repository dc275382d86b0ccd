#include "Platform/Lua/detail/BlockArena.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A freed block comes back for a size of its class while its page serves that class; a page emptied
// of its last block serves any size.
TEST(BlockArena, FreedBlocksAreReusedWithinTheirSizeClassAndEmptyPagesByAnySize) {
  BlockArena arena;
  void* neighbour = arena.Allocate(40);  // keeps the page serving 40
  void* a = arena.Allocate(40);
  arena.Free(a, 40);
  void* other = arena.Allocate(48);
  EXPECT_NE(other, a);
  void* again = arena.Allocate(33);  // rounds to 40 as well
  EXPECT_EQ(again, a);
  arena.Free(again, 33);
  arena.Free(neighbour, 40);
  arena.Free(other, 48);
  void* any = arena.Allocate(200);
  EXPECT_TRUE(any == a || any == neighbour || any == other) << "a page no size holds is handed out again first";
  arena.Free(any, 200);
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

// Phases of one size each, every block dropped at the phase's end (a script's short-lived strings):
// the arena holds about the peak of the live bytes, not the sum of every size's peak.
TEST(BlockArena, HeldBytesFollowTheLiveBlocksAcrossSizePhases) {
  BlockArena arena;
  std::size_t peakLive = 0;
  std::vector<void*> blocks;
  for (int phase = 0; phase < 24; ++phase) {
    const std::size_t size = phase % 2 ? 256 - 8 * static_cast<std::size_t>(phase) : 24 + 8 * static_cast<std::size_t>(phase);
    const std::size_t count = 4'000'000 / size;  // about 4 MB live per phase
    for (std::size_t i = 0; i < count; ++i) {
      void* p = arena.Allocate(size);
      ASSERT_NE(p, nullptr);
      static_cast<char*>(p)[0] = static_cast<char>(i);
      blocks.push_back(p);
    }
    peakLive = std::max(peakLive, count * size);
    SCOPED_TRACE(testing::Message() << "phase " << phase << ", size " << size);
    EXPECT_LE(arena.ChunkBytes(), peakLive + peakLive / 8 + 2 * BlockArena::kChunk);
    for (void* p : blocks) arena.Free(p, size);
    blocks.clear();
    EXPECT_LE(arena.ChunkBytes(), BlockArena::kChunk) << "one emptied chunk is kept in reserve, no more";
  }
}

// Phases of four sizes each, freed in a shuffled order, with a few blocks kept across the phases: every
// block keeps its bytes while pages change hands between sizes, and what is held stays near the peak of
// what is live instead of growing with every size the phases went through.
TEST(BlockArena, PagesChangeSizesWithoutTouchingLiveBlocks) {
  BlockArena arena;
  struct Block {
    void* p;
    std::size_t size;
    unsigned char seed;
  };
  std::vector<Block> kept, blocks;
  std::uint32_t rng = 12345;
  auto next = [&rng] { return rng = rng * 1664525u + 1013904223u; };
  std::size_t keptBytes = 0, peakLive = 0;
  for (int phase = 0; phase < 24; ++phase) {
    std::size_t live = keptBytes;
    for (int i = 0; i < 30000; ++i) {
      const std::size_t size = 8 * (1 + (4 * static_cast<std::size_t>(phase) + (next() >> 30)) % 32);
      const auto seed = static_cast<unsigned char>(next() >> 24);
      void* p = arena.Allocate(size);
      ASSERT_NE(p, nullptr);
      Fill(p, size, seed);
      live += size;
      if (next() % 1000 == 0) {
        kept.push_back({p, size, seed});
        keptBytes += size;
      } else {
        blocks.push_back({p, size, seed});
      }
    }
    peakLive = std::max(peakLive, live);
    EXPECT_LE(arena.ChunkBytes(), peakLive + peakLive / 2 + 2 * BlockArena::kChunk) << "phase " << phase;
    for (std::size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[next() % i]);
    for (const Block& b : blocks) {
      ASSERT_TRUE(Holds(b.p, b.size, b.seed)) << "phase " << phase;
      arena.Free(b.p, b.size);
    }
    blocks.clear();
    for (const Block& b : kept) ASSERT_TRUE(Holds(b.p, b.size, b.seed)) << "kept block, phase " << phase;
  }
  for (const Block& b : kept) arena.Free(b.p, b.size);
  EXPECT_LE(arena.ChunkBytes(), BlockArena::kChunk);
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
