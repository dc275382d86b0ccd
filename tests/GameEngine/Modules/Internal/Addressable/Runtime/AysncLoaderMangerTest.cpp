// The per-frame loading service: asset loaders, web requests against loopback nginx, Lua preloads and
// the Lua text cache.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Assets/TextAsset.h"
#include "tests/GameEngine/Modules/Internal/Addressable/Runtime/AssetFixture.h"
#include "tests/Support/Nginx/NginxServer.h"

namespace Lumeko::Testing {
namespace {

using Engine::Assets::AssetKind;
using Modules::Addressable::AddressablesManager;
using Modules::Addressable::AysncLoaderManger;
using Modules::Addressable::ResourceWebRequester;

// Covers a service that does its work in passes. Only the first test calls Initialize, which lets
// the frames run the passes; the others call Update() by hand, so that they can look at the state
// between two passes. SetUp loads a module whose addresses start with "Assets/", the form the Lua
// cache expects.
class LoaderServiceTest : public AssetFixture {
 protected:
  AysncLoaderManger* mgr = nullptr;
  void SetUp() override {
    AssetFixture::SetUp();
    auto dir = MakeModule("Main", {{"lua.bundle/Assets/MainGame/a.lua.bytes", "return 'a'"},
                                   {"lua.bundle/Assets/MainGame/b.lua.bytes", "return 'b'"},
                                   {"lua.bundle/Assets/Other/c.lua.bytes", "return 'c'"},
                                   {"lua.bundle/Assets/MainGame/map.txt", "x"}});
    ASSERT_TRUE(LoadModule(dir, "Main"));
    // The base SetUp released the old service, so this call creates a new one. The pointer is good
    // until TearDown releases it.
    mgr = &AysncLoaderManger::Instance();
  }
  // Returned weakly, so that a test can see the text expire once the cache lets it go.
  static std::weak_ptr<Engine::Assets::TextAsset> Cached(const std::string& address) {
    return AysncLoaderManger::Instance().GetLuaCache(address);
  }
};

TEST_F(LoaderServiceTest, InitializeHooksThePassIntoTheSchedulerAndLoadersFinishInIt) {
  Run(mgr->Initialize());
  auto loaders = mgr->LoadAssetsAsync({"Assets/MainGame/a.lua.bytes", "Assets/MainGame/b.lua.bytes", "nope"}, AssetKind::Text);
  ASSERT_EQ(loaders.size(), 3u);
  EXPECT_TRUE(mgr->IsProsessRunning());
  ClearLog();
  // No Update() here: the pass hooked in by Initialize runs within the frames.
  Frames(2);
  EXPECT_FALSE(mgr->IsProsessRunning());
  for (auto& l : loaders) EXPECT_TRUE(l->IsDone());
  EXPECT_EQ(std::static_pointer_cast<Engine::Assets::TextAsset>(loaders[0]->asset)->text(), "return 'a'");
  // An address that cannot be loaded still finishes its loader. The caller has to look at the
  // asset, not only at IsDone().
  EXPECT_FALSE(loaders[2]->asset);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "Load asset:nope error: Failed"), 1u);
  // Only the two assets that loaded are cached; "nope" leaves nothing behind.
  EXPECT_EQ(mgr->assetsCaching.size(), 2u);

  // Loaders go back to their pool; sequence numbers count objects, not uses.
  int seq = std::static_pointer_cast<Modules::Addressable::AddressablesAsyncLoader>(loaders[0])->Sequence;
  for (auto& l : loaders) l->Dispose();
  auto again = std::static_pointer_cast<Modules::Addressable::AddressablesAsyncLoader>(mgr->LoadAssetAsync("x", AssetKind::Text));
  // Three loaders were made and returned above. Reusing one gives a number up to 3; a newly made
  // object would have got 4.
  EXPECT_LE(again->Sequence, 3);
  EXPECT_GE(seq, 1);

  mgr->ClearAssetsCache();
  EXPECT_TRUE(mgr->assetsCaching.empty());
  EXPECT_FALSE(AddressablesManager::IsAssetBundleExist("x"));
  EXPECT_EQ(AA::ResourceManager::AssetOperationCount(), 1u);  // only the pending load of "x"
  mgr->Dispose();
}

TEST_F(LoaderServiceTest, RepeatedAddressesInOneBatchAreSkippedAndOneBatchMergesPerFrame) {
  ClearLog();
  // The trailing carriage return is stripped before comparing, so the first two addresses are the
  // same and three inputs give two handles.
  auto first = mgr->LoadLuaAsync({"Assets/MainGame/a.lua.bytes\r", "Assets/MainGame/a.lua.bytes", "Assets/MainGame/b.lua.bytes"});
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "repeated address skipped: Assets/MainGame/a.lua.bytes"), 1u);
  EXPECT_EQ(first->handles.size(), 2u);
  auto second = mgr->LoadLuaAsync({"Assets/Other/c.lua.bytes", "Assets/MainGame/missing.lua.bytes"});
  // The service is not hooked into the scheduler here, so this frame finishes the loads without
  // running a pass.
  Frames(1);  // the loads run at the frame's drain

  mgr->Update();  // both batches take their results; the later one is done first and merges
  EXPECT_EQ(mgr->luaAsyncLoaders.size(), 2u);
  mgr->Update();
  // Two batches are ready, but a pass merges only one, so the first batch waits for the next
  // Update().
  EXPECT_EQ(mgr->luaAsyncLoaders.size(), 1u);
  EXPECT_TRUE(mgr->IsAssetLoaded("Assets/Other/c.lua.bytes"));
  EXPECT_FALSE(mgr->IsAssetLoaded("Assets/MainGame/a.lua.bytes"));
  EXPECT_EQ(CountLog(Engine::LogType::Error, "err load lua file:Assets/MainGame/missing.lua.bytes"), 1u);

  // Releasing the cache is refused while a preload is pending.
  ClearLog();
  mgr->ReleaseLuas();
  EXPECT_EQ(CountLog(Engine::LogType::Error, "正在预加载Lua..不能进行销毁.."), 1u);
  // The refused release left the cache as it was.
  EXPECT_TRUE(mgr->IsAssetLoaded("Assets/Other/c.lua.bytes"));

  mgr->Update();
  EXPECT_TRUE(mgr->luaAsyncLoaders.empty());
  EXPECT_EQ(mgr->GetLuaCache("Assets/MainGame/a.lua.bytes")->text(), "return 'a'");
  // A failed source is present without text: it cannot be added again.
  EXPECT_TRUE(mgr->IsAssetLoaded("Assets/MainGame/missing.lua.bytes"));
  EXPECT_FALSE(mgr->GetLuaCache("Assets/MainGame/missing.lua.bytes"));
  EXPECT_FALSE(mgr->AddLuaCache("Assets/MainGame/missing.lua.bytes", nullptr));

  auto a = Cached("Assets/MainGame/a.lua.bytes");
  // With no preload pending the release goes through. It drops the texts and also ends the loads
  // behind them.
  mgr->ReleaseLuas();
  EXPECT_TRUE(mgr->luaCaching.empty());
  EXPECT_TRUE(a.expired());
  EXPECT_EQ(AA::ResourceManager::AssetOperationCount(), 0u);
}

// The handle dies between the request and the pass. The preload must not wait for it forever: it
// ends after two passes like any other, with its address recorded as failed.
TEST_F(LoaderServiceTest, APreloadWhoseHandleWasReleasedEndsAsFailed) {
  auto loader = mgr->LoadLuaAsync({"Assets/MainGame/a.lua.bytes"});
  // Releases the operations underneath without telling the loader, which keeps its dead handle.
  AddressablesManager::ReleaseAsyncOperationHandles(AddressablesManager::GetAllAsyncOperationHandles());
  ClearLog();
  mgr->Update();
  mgr->Update();
  EXPECT_TRUE(mgr->luaAsyncLoaders.empty());
  EXPECT_EQ(CountLog(Engine::LogType::Error, "err load lua file:Assets/MainGame/a.lua.bytes"), 1u);
  // Present but without text, the same outcome as for a source that does not exist.
  EXPECT_TRUE(mgr->IsAssetLoaded("Assets/MainGame/a.lua.bytes"));
}

// A pending loader stays as it is. Dispose() only logs how many sources are not loaded and how
// many are, here 1 and 0.
TEST_F(LoaderServiceTest, DisposingAPendingPreloadIsRefused) {
  auto loader = mgr->LoadLuaAsync({"Assets/MainGame/a.lua.bytes"});
  ClearLog();
  loader->Dispose();
  EXPECT_EQ(CountLog(Engine::LogType::Error, "未加载数量 ：1 已加载数量：0"), 1u);
  // None of one source is done: 0 / 1.
  EXPECT_EQ(loader->Progress(), 0.0f);
  EXPECT_EQ(Modules::Addressable::LuaAsyncLoader::Get()->Progress(), 1.0f);  // nothing to wait for
}

TEST_F(LoaderServiceTest, LuaCacheLookupsAndClearing) {
  auto text = [](const char* t) { return std::make_shared<Engine::Assets::TextAsset>("t", t); };
  for (const char* k : {"Assets/MainGame/x.lua.bytes", "Assets/MainGame/y.txt", "Assets/Other/z.lua.bytes", "plain.lua.bytes"})
    EXPECT_TRUE(mgr->AddLuaCache(k, text(k)));
  // The first text under an address stays; a second one is refused.
  EXPECT_FALSE(mgr->AddLuaCache("plain.lua.bytes", text("again")));
  EXPECT_FALSE(mgr->GetLuaCache("plain.lua.bytes"));  // no "Assets" in the address
  EXPECT_TRUE(mgr->IsAssetLoaded("plain.lua.bytes"));

  mgr->ClearCahingPre("Assets/MainGame");  // not in the ignore list: nothing goes
  EXPECT_EQ(mgr->luaCaching.size(), 4u);
  // Despite its name, the list holds the prefixes that ClearCahingPre is allowed to clear.
  AysncLoaderManger::AddIgnoreModules("Assets/MainGame");
  mgr->ClearCahingPre("Assets/MainGame");
  // x.lua.bytes and y.txt start with the prefix and go, whatever their extension; the other two of
  // the four remain.
  EXPECT_EQ(mgr->luaCaching.size(), 2u);
  EXPECT_FALSE(mgr->IsAssetLoaded("Assets/MainGame/x.lua.bytes"));

  mgr->AddLuaCache("Assets/Other/w.txt", text("w"));
  mgr->ClearAssetsCacheExcludeLua();
  // Three entries were cached. Only w.txt is not Lua, so two are left.
  EXPECT_EQ(mgr->luaCaching.size(), 2u);
  EXPECT_TRUE(mgr->IsAssetLoaded("Assets/Other/z.lua.bytes"));
  EXPECT_FALSE(mgr->IsAssetLoaded("Assets/Other/w.txt"));
}

// Web downloads against loopback nginx.
class WebRequesterTest : public LoaderServiceTest {
 protected:
  // The slow location keeps downloads in flight for as long as a test needs them, and /e500 gives
  // a server error on demand.
  Tests::NginxServer nginx{"location /slow/ { limit_rate 1k; }\nlocation = /e500 { return 500; }"};
  void SetUp() override {
    LoaderServiceTest::SetUp();
    nginx.WriteFile("ok.txt", "payload");
    // At 1k per second this takes over three minutes, far longer than PassUntil waits, so a slow
    // download ends only when it is aborted or disposed.
    nginx.WriteFile("slow/big.bin", std::string(200000, 'x'));
  }
  // Passes until `done` holds (the network runs on its own thread).
  template <class F>
  void PassUntil(F done) {
    // Up to 500 passes with 10 ms between them, so about five seconds before giving up. The
    // condition is checked before each pass, so no pass runs once it holds.
    for (int i = 0; i < 500 && !done(); ++i) {
      mgr->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(done());
  }
};

TEST_F(WebRequesterTest, ErrorRepliesAreFailuresWithoutContent) {
  auto ok = mgr->DownloadWebResourceAsync(nginx.BaseUrl() + "/ok.txt");
  auto missing = mgr->DownloadWebResourceAsync(nginx.BaseUrl() + "/missing.txt");
  auto broken = mgr->DownloadWebResourceAsync(nginx.BaseUrl() + "/e500");
  // A request that has not started reports the placeholder " error", so a null error means success
  // only, not "nothing wrong so far".
  EXPECT_EQ(ok->error(), std::optional<std::string>(" error"));  // not started yet
  ClearLog();
  PassUntil([&] { return ok->IsDone() && missing->IsDone() && broken->IsDone(); });
  EXPECT_EQ(ok->error(), std::nullopt);
  EXPECT_EQ(ok->text(), "payload");
  EXPECT_EQ(ok->Progress(), 1.0f);
  EXPECT_THROW(ok->assetbundle(), AA::InvalidCastError);  // a buffer handler holds no bundle
  // A 404 and a 500 are complete replies, yet both count as failures, and their error pages are
  // not handed out as content.
  for (auto& r : {missing, broken}) {
    ASSERT_TRUE(r->error()) << r->url;
    EXPECT_FALSE(r->error()->empty());
    EXPECT_TRUE(r->bytes().empty()) << r->url;  // a store writing bytes() writes nothing
  }
  // The colon after the path is part of the log text; each failed address is reported once.
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "/missing.txt:"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "/e500:"), 1u);
  for (auto& r : {ok, missing, broken}) r->Dispose();
}

// The limit is checked once per pass, before the queue is started, and not for each request. A
// queue filled before a pass can therefore exceed it, and the limit only holds back later passes.
TEST_F(WebRequesterTest, NewStartsWaitWhileMoreThanFourAreInFlight) {
  std::vector<std::shared_ptr<ResourceWebRequester>> slow;
  // The query makes each address different while the server still sends the same file.
  for (int i = 0; i < 6; ++i) slow.push_back(mgr->DownloadWebResourceAsync(nginx.BaseUrl() + "/slow/big.bin?" + std::to_string(i)));
  mgr->Update();  // six queued before one pass all start in it
  EXPECT_TRUE(mgr->webRequesterQueue.empty());
  EXPECT_EQ(mgr->prosessingWebRequester.size(), 6u);

  // An aborted request leaves the in-flight list in a later pass, which brings six down to five.
  slow[0]->www->Abort();
  PassUntil([&] { return mgr->prosessingWebRequester.size() == 5; });
  auto waiting = mgr->DownloadWebResourceAsync(nginx.BaseUrl() + "/ok.txt");
  mgr->Update();
  EXPECT_EQ(mgr->webRequesterQueue.size(), 1u);  // five in flight block new starts
  EXPECT_EQ(waiting->error(), std::optional<std::string>(" error"));

  slow[1]->www->Abort();
  PassUntil([&] { return mgr->webRequesterQueue.empty(); });  // starts in the pass that leaves four
  // Four slow downloads and the one just started. Finished requests are removed before the queue
  // is looked at, so the freed place is used in the same pass.
  EXPECT_EQ(mgr->prosessingWebRequester.size(), 5u);
  PassUntil([&] { return waiting->IsDone(); });
  EXPECT_EQ(waiting->text(), "payload");
  // Two of these were aborted; the other four are still downloading when they are disposed.
  for (auto& r : slow) r->Dispose();
  waiting->Dispose();
}

}  // namespace
}  // namespace Lumeko::Testing
