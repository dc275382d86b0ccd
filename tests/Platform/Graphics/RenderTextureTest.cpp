// Render textures without drawing: sizes refused, clearing and releasing, the active target, and the
// pool of temporaries (matched by size and format, never handed out twice, at most kPoolLimit kept,
// the oldest freed first).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "Platform/Graphics/RenderTexture.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

// Exercises RenderTexture on its CPU-side pixels and its static state, the active target and the
// pool of temporaries. A temporary goes from GetTemporary to its user and back through
// ReleaseTemporary, after which a request of the same size and format may get the same object
// again. Both the pool and the active target outlive a test, so they are emptied before and after
// each one. The tests tell reuse from a new texture by comparing pointers.
class RenderTextureTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RenderTexture::ClearPool();
    RenderTexture::SetActive(nullptr);
  }
  void TearDown() override {
    // The textures are let go while the engine fixture is still up, so its TearDown comes last.
    RenderTexture::ClearPool();
    RenderTexture::SetActive(nullptr);
    EngineFixture::TearDown();
  }
};

TEST_F(RenderTextureTest, SizesOutsideOneTo16384AreRefused) {
  struct Case {
    int w, h;
    bool ok;
  } cases[] = {{1, 1, true}, {16384, 1, true}, {0, 8, false}, {8, 0, false}, {-4, 8, false}, {16385, 8, false}, {8, 16385, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    if (c.ok) {
      EXPECT_NO_THROW(RenderTexture(c.w, c.h));
    } else {
      EXPECT_THROW(RenderTexture(c.w, c.h), std::invalid_argument);
      // The pool's entry point keeps the same limits as the constructor, and a refused request
      // leaves nothing in the pool.
      EXPECT_THROW(RenderTexture::GetTemporary(c.w, c.h), std::invalid_argument);
    }
  }
  EXPECT_EQ(RenderTexture::PooledCount(), 0u);
}

TEST_F(RenderTextureTest, ClearReleaseAndTheActiveTarget) {
  auto t = std::make_shared<RenderTexture>(3, 2, 24, RenderTextureFormat::ARGB32);
  EXPECT_EQ(t->depth(), 24);
  EXPECT_EQ(t->format(), RenderTextureFormat::ARGB32);
  EXPECT_EQ(t->rgba(), std::vector<std::uint8_t>(3 * 2 * 4, 0)) << "a new texture is transparent black";
  // Kept to show that a change of the pixels raises the version.
  auto version = t->version();
  t->Clear(Color(1, 0.5f, 0, 0.25f));
  EXPECT_GT(t->version(), version);
  // Four bytes a pixel, in the order red, green, blue, alpha. Channels are rounded to the nearest
  // byte, 0.5 * 255 = 127.5 to 128 and 0.25 * 255 = 63.75 to 64, and the colour is not multiplied
  // by alpha.
  for (std::size_t i = 0; i < t->rgba().size(); i += 4)
    EXPECT_EQ((std::vector<int>{t->rgba()[i], t->rgba()[i + 1], t->rgba()[i + 2], t->rgba()[i + 3]}),
              (std::vector<int>{255, 128, 0, 64}));
  t->Release();
  EXPECT_FALSE(t->IsCreated());
  // After a release the pixels still read at full size, as zeros and not as an empty vector.
  EXPECT_EQ(t->rgba(), std::vector<std::uint8_t>(3 * 2 * 4, 0));
  EXPECT_TRUE(t->Create());
  EXPECT_TRUE(t->IsCreated());

  EXPECT_EQ(RenderTexture::active(), nullptr) << "the screen";
  RenderTexture::SetActive(t);
  EXPECT_EQ(RenderTexture::active(), t);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST_F(RenderTextureTest, TemporariesAreMatchedBySizeAndFormat) {
  auto a = RenderTexture::GetTemporary(16, 8, 0, RenderTextureFormat::ARGB32);
  auto b = RenderTexture::GetTemporary(16, 8, 0, RenderTextureFormat::ARGB32);
  EXPECT_NE(a, b) << "one in use is not handed out again";
  RenderTexture::ReleaseTemporary(a);
  EXPECT_EQ(RenderTexture::PooledCount(), 1u);
  // The same number of pixels with the sides swapped is still no match.
  EXPECT_NE(RenderTexture::GetTemporary(8, 16, 0, RenderTextureFormat::ARGB32), a) << "another size";
  EXPECT_NE(RenderTexture::GetTemporary(16, 8, 0, RenderTextureFormat::R8), a) << "another format";
  auto again = RenderTexture::GetTemporary(16, 8, 24, RenderTextureFormat::ARGB32);
  EXPECT_EQ(again, a) << "the released one, whatever the depth asked";
  // The texture was made with depth 0, so reuse must also set it to the depth now asked for.
  EXPECT_EQ(again->depth(), 24);
  EXPECT_EQ(RenderTexture::PooledCount(), 0u);
  // The pool is empty by now, so a new texture has to be made. As a is still held here, a new one
  // cannot turn up at its address.
  EXPECT_NE(RenderTexture::GetTemporary(16, 8, 0, RenderTextureFormat::ARGB32), a);
}

TEST_F(RenderTextureTest, ReleasingWhatIsNoTemporaryOrTwiceChangesNothing) {
  auto own = std::make_shared<RenderTexture>(4, 4);
  // Made directly and not by GetTemporary, so the pool must not take it in.
  RenderTexture::ReleaseTemporary(own);
  RenderTexture::ReleaseTemporary(nullptr);
  EXPECT_EQ(RenderTexture::PooledCount(), 0u);
  auto t = RenderTexture::GetTemporary(4, 4);
  RenderTexture::ReleaseTemporary(t);
  RenderTexture::ReleaseTemporary(t);
  EXPECT_EQ(RenderTexture::PooledCount(), 1u);
  // Two requests after the double release: the first empties the pool, and the second has to get a
  // new texture.
  auto first = RenderTexture::GetTemporary(4, 4);
  auto second = RenderTexture::GetTemporary(4, 4);
  EXPECT_EQ(first, t);
  EXPECT_NE(second, t) << "a double release must not hand the same texture out twice";
}

TEST_F(RenderTextureTest, ThePoolKeepsTheNewestReleased) {
  // Three more than the pool may keep, so exactly the first three released are pushed out.
  const std::size_t n = RenderTexture::kPoolLimit + 3;
  std::vector<std::shared_ptr<RenderTexture>> taken;
  for (std::size_t i = 0; i < n; ++i) taken.push_back(RenderTexture::GetTemporary(4, 4));
  for (auto& t : taken) RenderTexture::ReleaseTemporary(t);
  EXPECT_EQ(RenderTexture::PooledCount(), RenderTexture::kPoolLimit);
  std::set<RenderTexture*> back;
  // The returned pointers are dropped at once, but taken still holds every texture, so no address
  // is reused and the raw pointers can be compared below.
  for (std::size_t i = 0; i < RenderTexture::kPoolLimit; ++i) back.insert(RenderTexture::GetTemporary(4, 4).get());
  // If the limit were 8, 11 textures would be released: numbers 0 to 2 are gone from the pool and
  // 3 to 10 come back.
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_EQ(back.count(taken[i].get()), i < 3 ? 0u : 1u) << "released " << i;
}

}  // namespace
