// Tracked assets: sharing and counting, lifetimes and scene tags, type changes, groups, clean-up.
#include <gtest/gtest.h>

#include "Platform/Assets/TextAsset.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Assets::AssetKind;
using Engine::SceneManagement::SceneManager;
using Modules::Addressable::AddressablesManager;
using Modules::Addressable::LoadType;

// 1x1 PNG, written by hand (valid CRCs).
const std::string kPng = [] {
  const unsigned char b[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
                             0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F,
                             0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
                             0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00,
                             0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The size is passed because the data holds zero bytes: built from the pointer alone, the string
  // would end at the first one, after 8 bytes.
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}();

// Works on one module, "M", with three texts, a readable image and a broken one, all in the same
// bundle. The tests load through AddressablesManager, which keeps a table of entries by key, and
// compare that table with the reference-counted operations of AA::Addressables underneath. The
// state is static, so each test relies on the reset in the base SetUp, which has to run first.
class AddressablesManagerTest : public AssetFixture {
 protected:
  void SetUp() override {
    AssetFixture::SetUp();
    SceneManager::CreateScene("S1");
    AddressablesManager::Initialize();
    // bad.png starts with the PNG signature and then breaks off, so it is found in the catalog and
    // fails only when it is read as a texture.
    auto dir = MakeModule("M", {{"m.bundle/a.txt", "A"}, {"m.bundle/b.txt", "B"}, {"m.bundle/c.txt", "C"},
                                {"m.bundle/img.png", kPng}, {"m.bundle/bad.png", "\x89PNG\r\n\x1a\nbroken"}});
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a missing
    // catalog.
    ASSERT_TRUE(LoadModule(dir, "M"));
  }
  // Looks in the table without loading anything. The pointer leads into the entry and is good only
  // until that entry is unloaded or replaced, so the tests call this again after each step.
  static const AddressablesManager::Handle* Tracked(const std::string& key) {
    auto& t = AddressablesManager::assetHandles();
    auto it = t.find(key);
    return it == t.end() ? nullptr : &it->second->handle;
  }
  // The assertion leaves only this helper when it fails; the calling test goes on.
  void ActivateNewScene(const std::string& name) {
    auto s = SceneManager::CreateScene(name);
    ASSERT_TRUE(SceneManager::SetActiveScene(s));
  }
};

// The lifetime given by the first load wins: Global in the second call is ignored and the entry
// stays Manual. The scene tag does move, because S2 is active at the second call.
TEST_F(AddressablesManagerTest, SecondLoadSharesTheEntryKeepsItsLifetimeAndMovesItsSceneTag) {
  auto h1 = AddressablesManager::LoadAssetAsync("a.txt", AssetKind::Text, LoadType::Manual);
  ActivateNewScene("S2");
  auto h2 = AddressablesManager::LoadAssetAsync("a.txt", AssetKind::Text, LoadType::Global);
  EXPECT_EQ(h1, h2);
  // A reference into the table. The unload below erases the entry, so it must not be read after
  // that.
  auto& entry = AddressablesManager::assetHandles().at("a.txt");
  EXPECT_EQ(entry->loadType(), LoadType::Manual);
  // Scene paths are kept in lower case: "S2" is stored as "s2".
  EXPECT_EQ(entry->scenePath(), "s2");
  // The table owns one reference: one release ends the entry for every holder.
  AddressablesManager::UnLoadAsset("a.txt");
  // Nobody released h1 or h2 here; their shared operation ended with the table's single reference.
  EXPECT_FALSE(h1.IsValid());
  EXPECT_TRUE(AddressablesManager::assetHandles().empty());
}

// Below the manager each load adds a reference. Two loads make two, h1.Release() leaves one, and
// the release through the asset pointer takes the last.
TEST_F(AddressablesManagerTest, FacilityLoadsCountReferences) {
  auto h1 = AA::Addressables::LoadAssetAsync("b.txt", AssetKind::Text);
  auto h2 = AA::Addressables::LoadAssetAsync("b.txt", AssetKind::Text);
  // Held weakly, so that the test does not keep the asset alive itself and expiry shows when the
  // operation lets go of it.
  std::weak_ptr<Engine::Assets::Asset> asset = h1.WaitForCompletion();
  ASSERT_FALSE(asset.expired());
  h1.Release();
  EXPECT_TRUE(h2.IsValid());
  EXPECT_FALSE(asset.expired());
  // The release can also go by the asset object instead of a handle; it finds the operation that
  // produced the asset.
  EXPECT_TRUE(AA::Addressables::Release(h2.Result().get()));
  EXPECT_FALSE(h2.IsValid());
  EXPECT_TRUE(asset.expired());
  EXPECT_EQ(AA::ResourceManager::AssetOperationCount(), 0u);
}

TEST_F(AddressablesManagerTest, BlockingLoadsFinishWithoutAFrame) {
  auto text = AddressablesManager::LoadAsset("a.txt", AssetKind::Text);
  ASSERT_TRUE(text);
  // The static cast is not checked at run time; it relies on AssetKind::Text having produced a
  // TextAsset.
  EXPECT_EQ(std::static_pointer_cast<Engine::Assets::TextAsset>(text)->text(), "A");
  auto sprite = AddressablesManager::GetSprite("img.png");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture()->width(), 1);
  // One pixel of four channels, one byte each: 1 * 1 * 4 = 4.
  EXPECT_EQ(sprite->texture()->rgba().size(), 4u);
  auto list = AddressablesManager::LoadAssets({"a.txt", "b.txt"}, nullptr, AssetKind::Text, AA::MergeMode::Union);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
  EXPECT_GT(Engine::Async::MainLoop::Instance().PendingPosts(), 0u);  // no frame ran: the posts still wait
}

// The three cases fail for different reasons: an address with no location, a file that cannot be
// decoded, and a text asked for as an audio clip. All of them end as a null result, an error in
// the log and an entry with status Failed.
TEST_F(AddressablesManagerTest, FailedLoadsGiveNullAndStayTrackedUntilReplaced) {
  struct Case {
    const char* address;
    AssetKind kind;
  } cases[] = {{"no/such/address", AssetKind::Text}, {"bad.png", AssetKind::Texture}, {"a.txt", AssetKind::AudioClip}};
  for (auto& c : cases) {
    // Cleared for each case, so that an error from the previous address cannot satisfy the count.
    ClearLog();
    EXPECT_FALSE(AddressablesManager::LoadAsset(c.address, c.kind)) << c.address;
    EXPECT_GE(CountLog(Engine::LogType::Error), 1u) << c.address;
    // Fatal, because the next line dereferences the pointer.
    ASSERT_TRUE(Tracked(c.address)) << c.address;
    EXPECT_EQ(Tracked(c.address)->Status(), AA::AsyncOperationStatus::Failed);
  }
  // A failed entry is replaced by the next load of its key.
  EXPECT_TRUE(AddressablesManager::LoadAsset("a.txt", AssetKind::Text));
}

// The table has one entry per key, whatever the kind. Asking for img.png as a texture therefore
// drops the finished sprite entry, and handles to it become invalid.
TEST_F(AddressablesManagerTest, LoadingAsAnotherTypeReplacesTheEntry) {
  auto sprite = AddressablesManager::LoadAssetAsync("img.png", AssetKind::Sprite);
  sprite.WaitForCompletion();
  ClearLog();
  auto texture = AddressablesManager::LoadAssetAsync("img.png", AssetKind::Texture);
  EXPECT_FALSE(sprite.IsValid());
  // The replacement is reported as an ordinary log line, not as a warning or an error.
  EXPECT_EQ(CountLog(Engine::LogType::Log, "类型转换错误img.png Exception:"), 1u);
  EXPECT_EQ(Tracked("img.png")->Kind(), AssetKind::Texture);
  EXPECT_TRUE(texture.WaitForCompletion());
  // Convert checks against the kind the handle was loaded with. The image could serve as a sprite,
  // but this handle holds a Texture2D.
  EXPECT_THROW(texture.Convert<Engine::Assets::Sprite>(), AA::InvalidCastError);
  EXPECT_NO_THROW(texture.Convert<Engine::Assets::Texture2D>());
}

// The addresses are joined with a comma, so {"a.txt", "b.txt"} becomes the single key
// "a.txt,b.txt". Only that exact key reaches the group.
TEST_F(AddressablesManagerTest, GroupsAreTrackedUnderTheJoinedKey) {
  std::vector<std::string> seen;
  auto h = AddressablesManager::LoadAssetsAsync(
      {"a.txt", "b.txt"}, [&](const AddressablesManager::AssetPtr& a) { seen.push_back(a->name()); }, AssetKind::Text,
      AA::MergeMode::Union);
  h.WaitForCompletion();
  // The callback ran once per asset, in the order of the addresses. Asset names come without the
  // extension.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  AddressablesManager::UnLoadAsset("a");       // untracked: nothing, no log
  AddressablesManager::UnLoadAsset("a.txt");   // not the group's key
  EXPECT_TRUE(h.IsValid());
  // The joined key finds the existing group, so the same handle comes back and nothing is loaded
  // again.
  EXPECT_EQ(AddressablesManager::LoadAssetsAsync({"a.txt", "b.txt"}, nullptr, AssetKind::Text), h);
  EXPECT_EQ(seen.size(), 2u);  // the callback is not called again
  AddressablesManager::UnLoadAsset("a.txt,b.txt");
  EXPECT_FALSE(h.IsValid());
  // Ending the group also ended the loads of its members.
  EXPECT_EQ(AA::ResourceManager::AssetOperationCount(), 0u);
}

// Follow entries go after a scene change, Manual ones with UnloadManualAssets, and Global ones
// stay until UnloadAllAsset. An entry that is still loading is passed over by the Follow release.
TEST_F(AddressablesManagerTest, LifetimesDecideWhichReleaseTakesAnEntry) {
  AddressablesManager::LoadAssetAsync("a.txt", AssetKind::Text, LoadType::Follow).WaitForCompletion();
  AddressablesManager::LoadAssetAsync("b.txt", AssetKind::Text, LoadType::Manual).WaitForCompletion();
  AddressablesManager::LoadAssetAsync("c.txt", AssetKind::Text, LoadType::Global).WaitForCompletion();
  // Started after the three waits, so none of them can finish it along the way.
  auto pending = AddressablesManager::LoadAssetAsync("img.png", AssetKind::Texture, LoadType::Follow);
  ASSERT_FALSE(pending.IsDone());

  ActivateNewScene("S2");
  AddressablesManager::UnloadFollowSceneAssets();
  EXPECT_FALSE(Tracked("a.txt"));
  EXPECT_TRUE(Tracked("img.png"));  // still loading: considered again next time
  // One frame is enough to finish the image load, and the second Follow release then takes it.
  Frames(1);
  AddressablesManager::UnloadFollowSceneAssets();
  EXPECT_FALSE(Tracked("img.png"));
  EXPECT_FALSE(pending.IsValid());

  AddressablesManager::UnloadManualAssets();
  EXPECT_FALSE(Tracked("b.txt"));
  // The Global entry has outlived both Follow releases and the Manual one.
  EXPECT_TRUE(Tracked("c.txt"));
  AddressablesManager::UnloadAllAsset();
  EXPECT_TRUE(AddressablesManager::assetHandles().empty());
  EXPECT_EQ(AA::ResourceManager::AssetOperationCount(), 0u);
}

// An entry loaded while no scene is awake gets the placeholder path "defaultscenepath" and a
// warning. When a scene becomes active, such entries are given its path, here "s3".
TEST_F(AddressablesManagerTest, AssetsLoadedBetweenScenesFollowTheNextActiveScene) {
  SceneManager::CreateScene("S2");
  // S2 was never made active; unloading it is enough to set the not-awake state.
  ASSERT_TRUE(SceneManager::UnloadScene("S2"));  // an unload: no scene counts as awake until the next load
  EXPECT_TRUE(AddressablesManager::isNotAwaked());
  EXPECT_EQ(AddressablesManager::activeScenePath(), "defaultscenepath");
  ClearLog();
  AddressablesManager::LoadAsset("a.txt", AssetKind::Text);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "Addressable LoadAssets on awake before scene loaded :a.txt"), 1u);
  EXPECT_EQ(AddressablesManager::assetHandles().at("a.txt")->scenePath(), "defaultscenepath");
  ActivateNewScene("S3");
  EXPECT_EQ(AddressablesManager::assetHandles().at("a.txt")->scenePath(), "s3");
}

// Releasing the full list ends each operation whatever its count: a.txt has two references, one
// from the table and one from extra, and both handles become invalid.
TEST_F(AddressablesManagerTest, AllOperationsCanBeReleasedAtOnce) {
  auto tracked = AddressablesManager::LoadAssetAsync("a.txt", AssetKind::Text);
  auto extra = AA::Addressables::LoadAssetAsync("a.txt", AssetKind::Text);  // a second reference
  auto other = AA::Addressables::LoadAssetAsync("b.txt", AssetKind::Text);
  other.WaitForCompletion();
  auto all = AddressablesManager::GetAllAsyncOperationHandles();
  // tracked and extra share one operation, so a.txt appears once.
  EXPECT_EQ(all.size(), 3u);  // the bundle, a.txt and b.txt
  ClearLog();
  AddressablesManager::ReleaseAsyncOperationHandles(all);
  EXPECT_FALSE(tracked.IsValid());
  EXPECT_FALSE(extra.IsValid());
  // b.txt was waited for above, so only a.txt is reported as unfinished.
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "not completed"), 1u);  // a.txt had not run
  EXPECT_EQ(AA::ResourceManager::AssetOperationCount(), 0u);
  EXPECT_TRUE(Tracked("a.txt"));  // the table keeps its entry; a new load replaces it
  // The entry left in the table holds a dead handle. The load has to notice this and start again
  // instead of returning it.
  EXPECT_TRUE(AddressablesManager::LoadAsset("a.txt", AssetKind::Text));
}

TEST_F(AddressablesManagerTest, ExistenceAndLocationLookups) {
  EXPECT_TRUE(AddressablesManager::IsAssetBundleExist("a.txt"));
  EXPECT_FALSE(AddressablesManager::IsAssetBundleExist("Assets/nowhere.txt"));
  EXPECT_TRUE(AddressablesManager::LoadResourceLocation("img.png", AssetKind::Sprite));  // a provider can serve it
  // The same image answers for two kinds, and the location carries the kind that was asked for.
  EXPECT_EQ(AddressablesManager::LoadResourceLocation("img.png", AssetKind::Texture)->resourceType, AssetKind::Texture);
  EXPECT_FALSE(AddressablesManager::LoadResourceLocation("a.txt", AssetKind::Scene));
  // The last argument narrows the search: a.txt exists as a text, but not under this name.
  EXPECT_FALSE(AddressablesManager::LoadResourceLocation("a.txt", AssetKind::Text, "another-app"));
}

}  // namespace
}  // namespace Lumeko::Testing
