// Video players from scene documents: a clip by catalog address drawn into the object's renderer on
// its own (playOnAwake), and the document's settings read; a missing clip is warned about.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GameEngine/Framework/Scripts/App/EngineSceneComponents.h"
#include "GameEngine/Framework/Scripts/App/EngineVideoComponents.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Assets/VideoClip.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Video/VideoPlayer.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/Video/VideoClips.h"

namespace Lumeko::Testing {
namespace {

using Engine::Assets::SceneDocument;
using Engine::Video::VideoPlayer;

// Loads scenes with video players from JSON text and checks the players they produce, one of them
// by playing a generated clip. SetUp installs the catalog reader, registers the components, writes
// the clip into a temporary folder and sets an asset loader that knows that clip alone. Load
// parses the text, registers a scene that builds it, loads the scene and runs one frame, after
// which tests look objects up by name.
class EngineVideoComponentsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Modules::Addressable::CatalogReader::Install();
    Framework::App::EngineSceneComponents::Register();
    Framework::App::EngineVideoComponents::Register();
    Engine::Addressables::ContentFiles::AddRoot(dir.Str());
    MakePatternClip(dir / "intro.mp4", 32, 24, 25, 0.4);
    SceneDocument::SetAssetLoader(
        [this](const std::string& address, Engine::Assets::AssetKind kind) -> std::shared_ptr<Engine::Assets::Asset> {
          // Both the address and the asset kind must match. The null for anything else is what
          // makes none.mp4 a missing clip in the settings test.
          if (address != "Assets/Video/intro.mp4" || kind != Engine::Assets::AssetKind::VideoClip) return nullptr;
          return std::make_shared<Engine::Assets::VideoClip>("intro", dir / "intro.mp4");
        });
  }
  void TearDown() override {
    // The loader captured this fixture, so it has to go before the fixture is destroyed.
    SceneDocument::SetAssetLoader(nullptr);
    Engine::Addressables::ContentFiles::Reset();
    EngineFixture::TearDown();
  }
  void Load(const std::string& text) {
    auto doc = Modules::Addressable::CatalogReader::ReadDocument(text);
    // The document is captured by value because the registered scene outlasts this call, while the
    // local doc does not.
    Engine::SceneManagement::SceneManager::RegisterScene(
        "Video", [doc](Engine::SceneManagement::Scene& scene) { SceneDocument::BuildAll(doc.roots, scene); });
    Engine::SceneManagement::SceneManager::LoadScene("Video");
    Frames(1);
  }
  Tests::TempDir dir{"lumeko-video-scene"};
};

TEST_F(EngineVideoComponentsTest, AClipByAddressPlaysIntoTheObjectsRenderer) {
  // Neither playOnAwake nor renderMode is given, so the checks below also pin the defaults: the
  // player starts by itself and draws into the material.
  Load(R"({"name":"Video","objects":[{"name":"Board","components":[{"type":"Engine.SpriteRenderer"},
      {"type":"Engine.Video.VideoPlayer","clip":"Assets/Video/intro.mp4","isLooping":true,"playbackSpeed":2}]}]})");
  auto* go = Engine::GameObject::Find("Board");
  ASSERT_NE(go, nullptr);
  auto* vp = go->GetComponent<VideoPlayer>();
  ASSERT_NE(vp, nullptr);
  EXPECT_TRUE(vp->isLooping());
  EXPECT_EQ(vp->playbackSpeed(), 2);
  EXPECT_EQ(vp->renderMode, Engine::Video::VideoRenderMode::MaterialOverride);
  // The first picture comes after an unknown number of frames, so the loop polls until the frame
  // number is no longer negative, for ten seconds of real time at most. Running out of time is not
  // reported here; it is left to the checks that follow.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (vp->frame() < 0 && std::chrono::steady_clock::now() < end) {
    Frames(1, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(vp->isPlaying()) << "playOnAwake";
  ASSERT_TRUE(vp->texture());
  // The document names no target renderer, so the player has to find the one on its own object.
  EXPECT_EQ(go->GetComponent<Engine::SpriteRenderer>()->material()->mainTexture(), vp->texture());
}

TEST_F(EngineVideoComponentsTest, SettingsAndAMissingClip) {
  Load(R"({"name":"Video","objects":[
      {"name":"Url","components":[{"type":"Engine.Video.VideoPlayer","url":"http://127.0.0.1:9/v.mp4","playOnAwake":false,
        "renderMode":4,"audioOutputMode":0}]},
      {"name":"Missing","components":[{"type":"Engine.Video.VideoPlayer","clip":"Assets/Video/none.mp4","playOnAwake":false}]}]})");
  auto* url = Engine::GameObject::Find("Url")->GetComponent<VideoPlayer>();
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->url(), "http://127.0.0.1:9/v.mp4");
  EXPECT_EQ(url->source, Engine::Video::VideoSource::Url);
  // Enum settings are given as numbers: 4 reads as APIOnly, and audio output 0 as None.
  EXPECT_EQ(url->renderMode, Engine::Video::VideoRenderMode::APIOnly);
  EXPECT_EQ(url->audioOutputMode, Engine::Video::VideoAudioOutputMode::None);
  EXPECT_FALSE(url->playOnAwake);
  EXPECT_FALSE(url->isPrepared());
  auto* missing = Engine::GameObject::Find("Missing")->GetComponent<VideoPlayer>();
  ASSERT_NE(missing, nullptr);
  // A missing clip does not cost the component: the player is built with a null clip, and one
  // warning names both address and object.
  EXPECT_EQ(missing->clip(), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "no video clip at \"Assets/Video/none.mp4\" for Missing"), 1u);
}

}  // namespace
}  // namespace Lumeko::Testing
