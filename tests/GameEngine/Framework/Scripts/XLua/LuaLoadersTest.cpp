// Module names to source bytes: name mapping, the loader chain per launch kind, script roots, the
// hot-fix and sub-app file loaders and deciphering.
#include <gmock/gmock.h>

#include <filesystem>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Framework/Scripts/Base/Security/XxteaCryptograph.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/AddressableLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/CacheLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/DecodableLoader.h"
#include "GameEngine/Framework/Scripts/XLua/LuaLoaders/DirectoryLoader.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/LuaLoaders/LuaHotFixFileLoader.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/LuaLoaders/SubAppFileLoader.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Addressables/ContentCatalogData.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Addressables/IResourceProvider.h"
#include "Platform/Assets/TextAsset.h"
#include "tests/GameEngine/Framework/Scripts/XLua/LuaRuntimeFixture.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/SubApp/FakeSubAppManager.h"

namespace Lumeko::Testing {
namespace {

namespace fs = std::filesystem;
using Framework::XLuas::Bytes;
using Framework::XLuas::LuaScriptPathManager;
using Framework::XLuas::XLuaConfig;

std::string Text(const std::optional<Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<none>"; }

// Fixture that plants small Lua sources in the places the loaders search and asks for them by
// module name. Files live in a temporary directory that belongs to the test.
class LuaLoadersTest : public LuaRuntimeFixture {
 protected:
  // A module that says who served it and under which chunk name.
  static std::string Probe(const std::string& who) {
    // The source field of debug.getinfo is the chunk name as given to Lua, including its leading
    // "@". Probe("cache") served from the text cache therefore returns
    // "cache|@Assets/GameEngine/T/Probe.lua.bytes".
    return "return '" + who + "|' .. debug.getinfo(1, 'S').source";
  }
  // Runs require under pcall, so a module that no loader finds becomes the plain result 'missing'
  // and not an exception.
  std::string Require(const std::string& module) {
    auto r = XLuaManager::Instance()->LuaEnvInstance()->DoString(
        "local ok, v = pcall(require, '" + module + "') return ok and v or 'missing'");
    return r.at(0).As<std::string>();
  }
  // One loaded catalog with a text asset at `address`, inside a bundle folder.
  void AddCatalog(const std::string& address, const std::string& id, const std::string& bundle) {
    namespace AA = Engine::Addressables;
    // The folder holding the bundle is registered as a content root before the catalog that refers
    // to it is added.
    AA::ContentFiles::AddRoot(fs::path(bundle).parent_path().string());
    AA::CatalogLocationEntry b;
    b.keys = {"probe-bundle"};
    b.internalId = bundle;
    b.providerId = AA::kAssetBundleProvider;
    b.dataKind = "AssetBundleRequestOptions";
    AA::CatalogLocationEntry e;
    e.keys = {address};
    e.internalId = id;
    e.providerId = AA::kBundledAssetProvider;
    e.resourceType = "Text";
    // Ties the asset to its bundle by key: this text must equal the key of the bundle entry above.
    e.dependencies = {"probe-bundle"};
    AA::ContentCatalogData data;
    data.providerIds = AA::IResourceProvider::FixedIds();
    data.locations = {b, e};
    // The entries name their providers by id only, so a provider is registered for each id before
    // the locator goes in.
    for (auto& p : data.providerIds) AA::ResourceManager::AddProvider(AA::IResourceProvider::Fixed(p));
    AA::Addressables::AddResourceLocator(data.CreateLocator());
  }
  Tests::TempDir tmp_{"lumeko-lua-loaders"};
  // Initialised from tmp_, so it has to stay declared after it: members are built in declaration
  // order.
  const fs::path dir_ = tmp_.Path();
};

// Dots in the name and in the prefix become slashes, backslashes too, and a prefix without a
// closing slash gets one. The suffix is added unchanged, which keeps its dots: "Assets\Lua", "x"
// and ".lua" give "Assets/Lua/x.lua".
TEST_F(LuaLoadersTest, ModuleNamesMapToFullNames) {
  struct Case {
    const char *prefix, *suffix, *name, *full;
  };
  const Case cases[] = {
      {"Assets/", ".lua.bytes", "GameEngine.Framework.LuaScripts.Init", "Assets/GameEngine/Framework/LuaScripts/Init.lua.bytes"},
      {"", ".lua", "GameEngine.Framework.LuaScripts.Init", "GameEngine/Framework/LuaScripts/Init.lua"},
      {"Assets/", ".lua.bytes", "a.b/c", "Assets/a/b/c.lua.bytes"},
      {"Assets\\Lua", ".lua", "x", "Assets/Lua/x.lua"},
      {"My.Root/", ".lua", "m", "My/Root/m.lua"},  // the prefix's dots are replaced too
  };
  for (const auto& c : cases) {
    Framework::XLuas::DirectoryLoader loader(c.prefix, c.suffix);
    EXPECT_EQ(loader.GetFullname(c.name), c.full) << c.name;
  }
  EXPECT_EQ(Framework::XLuas::DirectoryLoader("Assets\\Lua", ".lua").prefix(), "Assets/Lua/");
}

// Each case switches sources on and off and then requires the same module. The answer names the
// source that served it and the chunk name it used, so both the order of the loaders and their
// naming are checked.
TEST_F(LuaLoadersTest, TheChainAnswersInItsOrderForEachKindOfLaunch) {
  const std::string module = "GameEngine.T.Probe";
  struct Case {
    const char* what;
    bool bundle, debug, xxtea, cache, rootLua, rootBytes, hotFix, subApp;
    std::string expected;
    // Comes last with a default so that a case mentions it only when the asset should be absent.
    bool addressable = true;  // the text asset at the module's address, in a loaded catalog
  };
  const Case cases[] = {
      {"release: the Lua text cache first", true, false, false, true, true, true, false, false,
       "cache|@Assets/GameEngine/T/Probe.lua.bytes"},
      {"release: then the roots with .lua", true, false, false, false, true, true, false, false,
       "root-lua|@GameEngine/T/Probe.lua"},
      {"release: then the roots with .lua.bytes", true, false, false, false, false, true, false, false,
       "root-bytes|@GameEngine/T/Probe.lua.bytes"},
      {"release: last the addressable text asset", true, false, false, false, false, false, false, false,
       "addressable|@Assets/GameEngine/T/Probe.lua.bytes"},
      {"release: nothing anywhere", true, false, false, false, false, false, false, false, "missing", false},
      {"release: the patch folder before everything", true, false, false, true, true, true, true, false,
       "hotfix|@GameEngine.T.Probe"},
      {"development with the debug flag: module roots of the sub-app host", false, true, false, true, true, true,
       false, true, "subapp|@GameEngine.T.Probe"},
      {"development without flags: no custom loader", false, false, false, true, true, true, false, true, "missing"},
      {"release deciphering: the cache, not the plain roots", true, false, true, true, true, true, false, false,
       "cipher|@Assets/GameEngine/T/Probe.lua.bytes"},
      {"release deciphering: plain roots are not asked", true, false, true, false, true, true, false, false,
       "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Files, text cache, script root and sub-app setup are cleared first, because a leftover from
    // the previous case could answer in place of the expected source.
    fs::remove_all(dir_);
    Modules::Addressable::AysncLoaderManger::Release();
    LuaScriptPathManager::Instance().RemoveLuaPath("Probe");
    App::SubAppSystem::ResetForTests();
    SubAppSys::Global::isBundle = c.bundle;
    App::Info::IsDebug = c.debug;
    XLuaConfig::isXxtea = c.xxtea;
    SubAppSys::SubAppInfo::CurrentModuleKey = "Game1";
    if (c.cache) {
      std::string src = Probe(c.xxtea ? "cipher" : "cache");
      // Only the cached text is enciphered. The root files and the addressable asset stay plain,
      // which is why the deciphering case without a cache ends as "missing" although those sources
      // exist.
      if (c.xxtea) {
        auto enc = Framework::Base::Security::Cryptography::XxteaCryptograph::Encrypt(
            std::string_view(src), Framework::Base::Security::Cryptography::XxteaCryptograph::DefaultKey());
        src.assign(enc.begin(), enc.end());
      }
      // The cache is keyed by the full asset path with prefix and suffix, not by the dotted module
      // name.
      Modules::Addressable::AysncLoaderManger::Instance().AddLuaCache(
          "Assets/GameEngine/T/Probe.lua.bytes", std::make_shared<Engine::Assets::TextAsset>("Probe", src));
    }
    const fs::path root = dir_ / "probe" / "LuaScripts";
    std::string listed;
    if (c.rootLua) {
      Tests::WriteFile(root / "GameEngine/T/Probe.lua", Probe("root-lua"));
      listed += "\"GameEngine/T/Probe.lua\"";
    }
    if (c.rootBytes) {
      Tests::WriteFile(root / "GameEngine/T/Probe.lua.bytes", Probe("root-bytes"));
      // The comma is added only when the .lua entry is already listed. Without either file the
      // list stays empty.
      listed += std::string(listed.empty() ? "" : ",") + "\"GameEngine/T/Probe.lua.bytes\"";
    }
    // Written even when no file is planted: the root then exists but lists nothing, so the search
    // moves on to the next loader.
    Tests::WriteFile(root / "AssetsMap.bytes", "{\"LuaPaths\":[" + listed + "]}");
    LuaScriptPathManager::Instance().UpdateLuaPath((dir_ / "probe").string(), "Probe", false);
    if (c.hotFix) {
      Tests::WriteFile(dir_ / "patch" / "Game1" / "GameEngine/T/Probe.lua", Probe("hotfix"));
      // The patch folder is learned from the host's reply. Inside it, files sit under the current
      // module key, here "Game1".
      host_->ReplyData("base/getGamePatchPath", (dir_ / "patch").string());
    } else {
      host_->Reply("base/getGamePatchPath", std::nullopt);
    }
    if (c.subApp) {
      auto store = std::make_shared<TestSupport::FakeSubAppManager>();
      store->root = (dir_ / "store").string();
      Tests::WriteFile(dir_ / "store" / "Game1" / "GameEngine/T/Probe.lua", Probe("subapp"));
      App::SubAppSystem::Configure([&](App::SubAppSystem::IOCShell& s) { s.subAppManager = store; });
    }
    // Drops the catalog of the previous case, whose asset would otherwise still be found when this
    // case wants none.
    Engine::Addressables::Addressables::Reset();
    if (c.addressable) {
      Tests::WriteFile(dir_ / "content" / "probe.bundle" / "Probe.lua.bytes", Probe("addressable"));
      AddCatalog({"Assets/GameEngine/T/Probe.lua.bytes"}, "Probe.lua.bytes", (dir_ / "content" / "probe.bundle").string());
    }
    auto* m = XLuaManager::Instance();
    // Comes after all flags, files and replies are in place. As require keeps modules it has
    // loaded, every case also depends on starting with a new Lua environment here.
    m->InitLuaEnv();
    EXPECT_EQ(App::Info::LuaHotFixPath, c.hotFix ? (dir_ / "patch").string() : "");
    EXPECT_EQ(Require(module), c.expected);
  }
  // Leaves no catalog behind that points into the temporary directory.
  Engine::Addressables::Addressables::Reset();
}

// Roots are searched in order of registration. Registering an id again moves it to the end: with A
// then B the answer is "a", and after A is registered once more it is "b".
TEST_F(LuaLoadersTest, TheEarliestRegisteredRootAnswersUntilItIsRegisteredAgain) {
  auto& paths = LuaScriptPathManager::Instance();
  paths.Release();
  Tests::WriteFile(dir_ / "a/LuaScripts/GameEngine/Framework/LuaScripts/Init.lua", "a");
  Tests::WriteFile(dir_ / "b/LuaScripts/GameEngine/Framework/LuaScripts/Init.lua", "b");
  paths.UpdateLuaPath((dir_ / "a").string(), "A", false);
  paths.UpdateLuaPath((dir_ / "b").string(), "B", false);
  Framework::XLuas::DirectoryLoader loader("", ".lua");
  std::string name = "GameEngine.Framework.LuaScripts.Init";
  EXPECT_EQ(Text(loader.Load(name)), "a");
  // A successful load replaces the name with the full path it used, so the name is set again
  // before each further load.
  EXPECT_EQ(name, "GameEngine/Framework/LuaScripts/Init.lua");
  paths.UpdateLuaPath((dir_ / "a").string(), "A", false);
  name = "GameEngine.Framework.LuaScripts.Init";
  EXPECT_EQ(Text(loader.Load(name)), "b");
  EXPECT_EQ(paths.FindLuaPathBySubApplicationId("A"), paths.LuaPaths.back());
  // The line is logged on each registration. A was registered twice, and B's line has another path
  // and id.
  EXPECT_EQ(CountLog(Engine::LogType::Log, "UpdateLuaPath: path: " + (dir_ / "a" / "LuaScripts").string() +
                                               " subAppId:A UseStreamingAssetsPath:False"),
            2u);

  // A module root without a script folder drops the id's root and registers nothing.
  fs::remove_all(dir_ / "b");
  // The folder exists but has no LuaScripts folder in it, so B loses its old root and only A's
  // remains.
  fs::create_directories(dir_ / "b");
  paths.UpdateLuaPath((dir_ / "b").string(), "B", false);
  EXPECT_EQ(paths.FindLuaPathBySubApplicationId("B"), nullptr);
  EXPECT_EQ(paths.LuaPaths.size(), 1u);
}

// The map decides what a root serves: a file on disk that is not listed is not found. With
// IsCacheLua set, the contents come from the packed Lua.bin, and the position of a name in
// LuaPaths selects the entry.
TEST_F(LuaLoadersTest, ARootWithAMapAnswersOnlyForTheListedNamesAndServesThePackedFile) {
  auto& paths = LuaScriptPathManager::Instance();
  paths.Release();
  const fs::path root = dir_ / "m/LuaScripts";
  Tests::WriteFile(root / "Listed.lua", "file listed");
  Tests::WriteFile(root / "Unlisted.lua", "file unlisted");
  Tests::WriteFile(root / "AssetsMap.bytes", R"({"IsEncode":true,"LuaPaths":["Listed.lua"]})");
  paths.UpdateLuaPath((dir_ / "m").string(), "M", false);
  EXPECT_EQ(Text(paths.GetLuaBytes("Listed.lua")), "file listed");
  EXPECT_EQ(Text(paths.GetLuaBytes("Unlisted.lua")), "<none>");
  EXPECT_TRUE(paths.FindLuaPathBySubApplicationId("M")->IsEncode);

  // Packed: count, offsets, then length-prefixed entries (little-endian 32-bit).
  auto word = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  std::string bin;
  word(bin, 2);
  // Offsets count from the start of the file. The header takes three words, 12 bytes, so the first
  // entry begins at 12. Its length word and three characters take 7 more, which puts the second at
  // 19.
  word(bin, 12);
  word(bin, 12 + 4 + 3);
  word(bin, 3);
  bin += "one";
  word(bin, 3);
  bin += "two";
  Tests::WriteFile(root / "Lua.bin", bin);
  Tests::WriteFile(root / "AssetsMap.bytes", R"({"IsCacheLua":true,"LuaPaths":["A.lua","B.lua"]})");
  // Registering the id again reads the new map. Neither A.lua nor B.lua exists as a file, so the
  // bytes can only come from the pack.
  paths.UpdateLuaPath((dir_ / "m").string(), "M", false);
  EXPECT_EQ(Text(paths.GetLuaBytes("B.lua")), "two");
  EXPECT_EQ(Text(paths.GetLuaBytes("A.lua")), "one");

  Tests::WriteFile(root / "AssetsMap.bytes", R"({"IsCacheLua":true,"LuaPaths":["A.lua","A.lua"]})");
  // A name listed twice in a packed map makes the registration itself fail, not a later lookup.
  EXPECT_ANY_THROW(paths.UpdateLuaPath((dir_ / "m").string(), "M", false));
}

// A miss returns nothing and must leave the name as it was, because the next loader in the chain
// is given the same string.
TEST_F(LuaLoadersTest, TheAddressableLoaderLeavesForeignNamesAlone) {
  Framework::XLuas::AddressableLoader loader("Assets/", ".lua.bytes");
  std::string name = "Foo.Bar";
  EXPECT_EQ(loader.Load(name), std::nullopt);
  EXPECT_EQ(name, "Foo.Bar");
}

TEST_F(LuaLoadersTest, TheHotFixLoaderServesItsListedFilesWithoutTheByteOrderMark) {
  SubAppSys::SubAppInfo::CurrentModuleKey = "Game1";
  // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
  // of "common" would count as one.
  Tests::WriteFile(dir_ / "patch/Common/X/Y.lua", "\xEF\xBB\xBF" "common");
  Tests::WriteFile(dir_ / "patch/Framework/X/Y.lua", "framework");
  Tests::WriteFile(dir_ / "patch/Framework/X/Z.lua", "z");
  Modules::SubAppSys::LuaHotFixFileLoader loader("Assets/", ".lua", (dir_ / "patch").string());
  // This is also the search order: X/Y.lua exists under Common and Framework, and Common answers
  // because it comes first.
  EXPECT_THAT(loader.modules(), ::testing::ElementsAre("Game1", "Common", "Framework"));
  std::string name = "X.Y";
  EXPECT_EQ(Text(loader.Load(name)), "common");
  // Unlike the directory loader, this one keeps the module name on a hit, so the chunk name stays
  // dotted.
  EXPECT_EQ(name, "X.Y");
  Tests::WriteFile(dir_ / "patch/Game1/X/Y.lua", "added later");  // the list was taken at creation
  name = "X.Y";
  EXPECT_EQ(Text(loader.Load(name)), "common");
  name = "X.Missing";
  EXPECT_EQ(loader.Load(name), std::nullopt);
  // Created without a patch folder, the loader has no files listed and answers nothing.
  Modules::SubAppSys::LuaHotFixFileLoader empty(".lua");
  name = "X.Y";
  EXPECT_EQ(empty.Load(name), std::nullopt);
}

TEST_F(LuaLoadersTest, TheSubAppFileLoaderUsesBuiltInRootsThenTheStore) {
  SubAppSys::SubAppInfo::CurrentModuleKey = "Game1";
  Modules::SubAppSys::SubAppFileLoader loader("Assets/", ".lua");
  std::string name = "X.Y";
  EXPECT_EQ(loader.Load(name), std::nullopt);  // no module store yet
  auto store = std::make_shared<TestSupport::FakeSubAppManager>();
  store->root = (dir_ / "store").string();
  // The loader was created before the store was configured, yet the next load uses it: the store
  // is looked up at load time.
  App::SubAppSystem::Configure([&](App::SubAppSystem::IOCShell& s) { s.subAppManager = store; });
  Tests::WriteFile(dir_ / "store/Game1/X/Y.lua", "store");
  EXPECT_EQ(Text(loader.Load(name)), "store");
  auto framework = std::make_shared<App::BuildInModule>();
  framework->SubappID = "Framework";
  framework->FolderName = "fw";
  // With this off, the module's folder is taken relative to the persistent data path, so the file
  // planted below lies in "fw" inside the temporary directory.
  framework->UseStreamingAssetsPath = false;
  // The path is a shared static, so it is kept here and put back at the end for the tests that
  // follow.
  const std::string persistent = SubAppSys::SubAppManageUtil::PersistantDataPath;
  SubAppSys::SubAppManageUtil::PersistantDataPath = dir_.string();
  App::BuildInModulesCtrl::AddForTests(framework);
  Tests::WriteFile(dir_ / "fw/X/Y.lua", "\xEF\xBB\xBF" "built in");
  // The store still holds its own X/Y.lua, so this answer shows that built-in roots come first.
  // The byte order mark is removed here too.
  EXPECT_EQ(Text(loader.Load(name)), "built in");
  EXPECT_EQ(name, "X.Y");
  SubAppSys::SubAppManageUtil::PersistantDataPath = persistent;
}

// The decoder wraps another loader and deciphers what it returns. Three bytes that are no valid
// cipher text give nothing rather than raw data, and so does an inner loader that finds nothing.
TEST_F(LuaLoadersTest, TheDecodableLoaderDeciphersOrPassesNothingOn) {
  using Framework::Base::Security::Cryptography::XxteaCryptograph;
  auto xxtea = std::make_shared<const XxteaCryptograph>();
  auto enc = XxteaCryptograph::Encrypt(std::string_view("return 1"), XxteaCryptograph::DefaultKey());
  struct Case {
    std::optional<Bytes> inner;
    std::string expected;
  };
  const Case cases[] = {{Bytes(enc.begin(), enc.end()), "return 1"}, {Bytes{1, 2, 3}, "<none>"}, {std::nullopt, "<none>"}};
  for (const auto& c : cases) {
    Framework::XLuas::DecodableLoader loader(xxtea, [&](std::string& n) {
      n = "renamed";
      return c.inner;
    });
    std::string name = "m";
    EXPECT_EQ(Text(loader.Load(name)), c.expected);
    // A change the inner loader makes to the name reaches the caller in every case, even when no
    // bytes come back.
    EXPECT_EQ(name, "renamed");
  }
}

}  // namespace
}  // namespace Lumeko::Testing
