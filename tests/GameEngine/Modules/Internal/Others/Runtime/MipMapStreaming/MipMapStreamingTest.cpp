// The texture limits while a mipmap-streaming component lives and after it is destroyed.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/Others/Runtime/MipMapStreaming/MipMapStreaming.h"
#include "GameEngine/Modules/Internal/Others/Runtime/MipMapStreaming/TextureStreamingSettings.h"
#include "Platform/Core/GameObject.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Modules::Others::MipMapStreaming;
using Modules::Others::TextureStreamingSettings;

// Starts each test from reset settings. They are static, so values left by a component in an
// earlier test would still be there.
class MipMapStreamingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TextureStreamingSettings::Reset();
  }
};

TEST_F(MipMapStreamingTest, LimitsWhileAliveAndAfterDestruction) {
  struct Case {
    int maxLevel, masterLevel;
  };
  for (const Case c : {Case{2, 2}, Case{3, 1}}) {
    // Both cases share the static settings, so the second would otherwise start from the first
    // one's limits.
    TextureStreamingSettings::Reset();
    auto& go = Engine::GameObject::Create("streaming");
    // Held inactive until both levels are set, so that activation sees the case's values.
    go.SetActive(false);
    auto& m = go.AddComponent<MipMapStreaming>();
    m.maxLevel = c.maxLevel;
    m.masterLevel = c.masterLevel;
    go.SetActive(true);
    Frames(1);
    EXPECT_TRUE(TextureStreamingSettings::streamingMipmapsActive);
    EXPECT_EQ(TextureStreamingSettings::streamingMipmapsMaxLevelReduction, c.maxLevel);
    EXPECT_EQ(TextureStreamingSettings::masterTextureLimit, c.masterLevel);
    Engine::Object::Destroy(&go);
    Frames(1);
    // Destruction leaves maxLevel as the master limit: {3, 1} goes from 1 to 3, while {2, 2} stays
    // at 2.
    EXPECT_EQ(TextureStreamingSettings::masterTextureLimit, c.maxLevel);
  }
}

}  // namespace
}  // namespace Lumeko::Testing
