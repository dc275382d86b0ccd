// Sub-app catalogs: loading and removing by id, the "#id#" rewrite, the legacy rewrites, bad catalogs.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Assets/TextAsset.h"
#include "tests/GameEngine/Modules/Internal/Addressable/AssetFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Assets::AssetKind;
using Modules::Addressable::AddressablesIdTransformer;
using Modules::Addressable::AddressablesManager;

// Leaves data null, which the kit reads as "not a bundle": such an id passes through Transform
// untouched even when it starts with a registered marker.
AA::ResourceLocation Location(std::string id) {
  AA::ResourceLocation l;
  l.internalId = std::move(id);
  return l;
}

// The AssetBundleRequestOptions in data is what makes a location eligible for the marker rewrite;
// its contents stay at their defaults because only its presence matters to these tests.
AA::ResourceLocation BundleLocation(std::string id) {
  AA::ResourceLocation l;
  l.internalId = std::move(id);
  l.data = std::make_shared<AA::AssetBundleRequestOptions>();
  return l;
}

// Every test here starts with two sub-apps loaded, Common and A, so a locator count of 2 means
// that nothing was added or lost. The modules stay on disk, and a removed one can be loaded again
// from its path.
class CatalogKitTest : public AssetFixture {
 protected:
  fs::path common, framework, a;
  void SetUp() override {
    AssetFixture::SetUp();
    common = MakeModule("Common", {{"kv2_ui.bundle/ui/hello.txt", "hello"}});
    a = MakeModule("A", {{"a.bundle/x.txt", "x"}});
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may rely on both ids
    // being registered.
    ASSERT_TRUE(LoadModule(common, "Common"));
    ASSERT_TRUE(LoadModule(a, "A"));
  }
  std::string D(const fs::path& p) { return p.string(); }
};

TEST_F(CatalogKitTest, RewritesMarkersOfBundleLocationsOnly) {
  // Gives Q a directory without loading a catalog for it, so that case can only be answered from
  // the custom table.
  CatalogKit::custormPathDic()["Q"] = "/custom/q";
  struct Case {
    const char* name;
    AA::ResourceLocation location;
    std::string expected;  // "" leaves the location alone
  } cases[] = {
      {"registered marker", BundleLocation("#Common#/kv2_ui.bundle"), D(common) + "/kv2_ui.bundle"},
      {"double marker", BundleLocation("#A#/x/#A#/y.bundle"), D(a) + "/x/" + D(a) + "/y.bundle"},
      {"unregistered marker", BundleLocation("#Z#/z.bundle"), ""},
      {"no marker", BundleLocation("plain/#A#/x.bundle"), ""},
      {"marker without end", BundleLocation("#A/x.bundle"), ""},
      {"custom table", BundleLocation("#Q#/q.bundle"), "/custom/q/q.bundle"},
      {"not bundle data", Location("#A#/x.bundle"), ""},
  };
  CatalogKit kit;
  for (auto& c : cases) {
    // An empty result means "no rewrite". The id has to begin with a known marker, and then each
    // occurrence is replaced: "#A#/x/#A#/y.bundle" gets A's directory twice, while
    // "plain/#A#/x.bundle" stays as it is.
    EXPECT_EQ(kit.Transform(c.location), c.expected) << c.name;
    // Through the installed hook an untouched location keeps its own id.
    EXPECT_EQ(AA::ResourceManager::TransformInternalId(c.location), c.expected.empty() ? c.location.internalId : c.expected)
        << c.name;
  }
}

TEST_F(CatalogKitTest, DirectoryOfWidensFileSchemeAndCollapsesSeparators) {
  struct Case {
    std::string path, dir;
  } cases[] = {
      {"file:///a/b/catalog_ab.json", "file:///a/b"},
      {"/data/x/Common/catalog_ab.json", "/data/x/Common"},
      {"/data//x\\y/catalog_ab.json", "/data/x/y"},
      {"jar:file:///p/base.apk!/assets/Kv2App/M/catalog_ab.json", "jar:file:///p/base.apk!/assets/Kv2App/M"},
      {"catalog_ab.json", ""},
  };
  for (auto& c : cases) EXPECT_EQ(CatalogKit::DirectoryOf(c.path), c.dir) << c.path;
}

TEST_F(CatalogKitTest, LoadsAssetsThroughTheRewrittenBundleAndKeepsOtherSubAppsOnRemove) {
  // The catalog lists the bundle under its "#Common#" marker, so reading the text proves that the
  // rewrite led to the real folder.
  auto text = AddressablesManager::LoadAsset("ui/hello.txt", AssetKind::Text);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::static_pointer_cast<Engine::Assets::TextAsset>(text)->text(), "hello");

  EXPECT_TRUE(CatalogKit::RemoveCatalog("Common"));
  // The first call took the id out of the registry, so a repeated removal reports false.
  EXPECT_FALSE(CatalogKit::RemoveCatalog("Common"));
  EXPECT_FALSE(CatalogKit::HasCatelog("Common"));
  // Existence is answered from the catalogs still loaded: the files of Common remain on disk, yet
  // its address is gone, while A's address below still resolves and loads.
  EXPECT_FALSE(AddressablesManager::IsAssetBundleExist("ui/hello.txt"));
  EXPECT_TRUE(AddressablesManager::IsAssetBundleExist("x.txt"));
  EXPECT_TRUE(AddressablesManager::LoadAsset("x.txt", AssetKind::Text, Modules::Addressable::LoadType::Manual));

  // A removed id loads again.
  EXPECT_TRUE(LoadModule(common, "Common"));
  EXPECT_TRUE(AddressablesManager::IsAssetBundleExist("ui/hello.txt"));
}

TEST_F(CatalogKitTest, CatalogToolListsZipBundlesAndTheirEntries) {
  fs::path dir = tmp.Path() / "modules" / "Z";
  // Here the bundle is a single zip file, where the bundles made by MakeModule are addressed as
  // folders. It has to be in place before BuildCatalog runs, or the catalog could not list its
  // entries.
  MakeZip(dir / "packed" / "z.bundle", {{"Assets/Z/hello.txt", "zipped"}, {"Assets/Z/Scenes/Start.scene", "{}"}}, tmp.Path());
  BuildCatalog(dir, "Z");
  auto loc = LoadModule(dir, "Z");
  ASSERT_TRUE(loc);
  // The catalog keeps the marker form as the key; the real directory is filled in only when the id
  // is transformed for loading.
  ASSERT_TRUE(loc->Find("#Z#/packed/z.bundle"));
  EXPECT_EQ(loc->Find("Assets/Z/Scenes/Start.scene")->front()->providerId, AA::kSceneProvider);
  auto text = AddressablesManager::LoadAsset("Assets/Z/hello.txt", AssetKind::Text);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::static_pointer_cast<Engine::Assets::TextAsset>(text)->text(), "zipped");
}

TEST_F(CatalogKitTest, DuplicateAndEmptyPathsYieldNull) {
  // Drops what SetUp logged, so the counts below cover this test's calls alone.
  ClearLog();
  EXPECT_FALSE(LoadModule(common, "Common"));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "添加重复的SubAppId: Common"), 1u);
  // X is an unused id, so the null comes from the empty path and not from the duplicate check; the
  // warning count, still 1 afterwards, confirms it.
  EXPECT_FALSE(Run(CatalogKit::LoadCatalog("", "X", false)));
  EXPECT_FALSE(Run(CatalogKit::LoadCatalogAsync("", "X")));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "添加重复"), 1u);
  EXPECT_EQ(AA::Addressables::ResourceLocators().size(), 2u);
}

// Two loads of the same id can both get under way before either has registered it. The one that
// finishes first keeps the id; the other must withdraw its locator and yield null.
TEST_F(CatalogKitTest, OverlappingLoadsOfOneIdLeaveOneLocator) {
  fs::path b = MakeModule("B", {{"b.bundle/b.txt", "b"}});
  std::string path = (b / "catalog_ab.json").string();
  auto first = CatalogKit::LoadCatalog(path, "B", false);
  auto second = CatalogKit::LoadCatalog(path, "B", false);
  ASSERT_FALSE(first.IsDone());  // both suspended after adding their locators
  // Common, A and one locator for each pending load of B. The calls run up to their first
  // suspension by themselves, before Run drives them.
  EXPECT_EQ(AA::Addressables::ResourceLocators().size(), 4u);
  ClearLog();
  auto winner = Run(first);
  auto loser = Run(second);
  EXPECT_TRUE(winner);
  EXPECT_FALSE(loser);
  // The log was cleared after both loads had started, so this warning comes from the check made
  // once the second load resumes.
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "添加重复的SubAppId: B"), 1u);
  auto locators = AA::Addressables::ResourceLocators();
  ASSERT_EQ(locators.size(), 3u);
  // Counting the winner, and not just the total of 3, shows that the loser took out its own
  // locator and not the registered one.
  EXPECT_EQ(std::count(locators.begin(), locators.end(), winner), 1);
  EXPECT_EQ(CatalogKit::catalogDic().at("B"), winner);
  EXPECT_TRUE(CatalogKit::RemoveCatalog("B"));
  EXPECT_FALSE(AddressablesManager::IsAssetBundleExist("b.txt"));
}

TEST_F(CatalogKitTest, AsyncCatalogLoadRegistersAndReportsFailures) {
  fs::path b = MakeModule("B", {{"b.bundle/b.txt", "bee"}});
  auto loc = Run(CatalogKit::LoadCatalogAsync((b / "catalog_ab.json").string(), "B"));
  ASSERT_TRUE(loc);
  EXPECT_TRUE(CatalogKit::HasCatelog("B"));
  auto t = AddressablesManager::LoadAsset("b.txt", AssetKind::Text);
  ASSERT_TRUE(t);
  EXPECT_EQ(std::static_pointer_cast<Engine::Assets::TextAsset>(t)->text(), "bee");

  ClearLog();
  // A catalog file that does not exist ends in a null result and one warning, and the id stays
  // free.
  EXPECT_FALSE(Run(CatalogKit::LoadCatalogAsync((tmp.Path() / "missing" / "catalog_ab.json").string(), "M")));
  EXPECT_FALSE(CatalogKit::HasCatelog("M"));
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "LoadCatalogAsync"), 1u);
}

TEST_F(CatalogKitTest, LegacyLoadRewriteTouchesOnlyCommonBundlesOfTheThreeKinds) {
  struct Case {
    // A rewrite needs three things at once: the marker in exactly this case, a file name starting
    // with module_, framework_ or kv2_, and the .bundle extension. Unlike in Transform, the marker
    // may stand in the middle of the id.
    std::string id, legacy;
  } cases[] = {
      {"x/#Common#/module_a.bundle", "x/#Framework#/module_a.bundle"},
      {"x/#Common#/framework_b.bundle", "x/#Framework#/framework_b.bundle"},
      {"#Common#/kv2_ui.bundle", "#Framework#/kv2_ui.bundle"},
      {"x/#Common#/other_a.bundle", "x/#Common#/other_a.bundle"},
      {"x/#common#/module_a.bundle", "x/#common#/module_a.bundle"},
      {"x/#Common#/module_a.zip", "x/#Common#/module_a.zip"},
  };
  for (auto& c : cases) EXPECT_EQ(CatalogKit::LegacyLoadRewrite(c.id), c.legacy) << c.id;

  // Applied at load only while allowLegacyCode is on.
  for (bool legacy : {true, false}) {
    // The flag is static and is read while the catalog loads, so it has to be set before
    // LoadModule.
    CatalogKit::allowLegacyCode = legacy;
    fs::path dir = tmp.Path() / ("legacy" + std::to_string(legacy));
    WriteFile(dir / "catalog_ab.json",
              R"({"providers":["AssetBundleProvider"],"locations":[
                {"keys":["m"],"id":"x/#Common#/module_a.bundle","provider":"AssetBundleProvider","data":"AssetBundleRequestOptions"},
                {"keys":["o"],"id":"x/#Common#/other_a.bundle","provider":"AssetBundleProvider","data":"AssetBundleRequestOptions"}]})");
    // to_string of a bool gives 1 or 0, so the passes use ids L1 and L0 and folders of their own;
    // with a shared id the second load would be refused as a duplicate.
    std::string id = "L" + std::to_string(legacy);
    auto loc = LoadModule(dir, id);
    ASSERT_TRUE(loc);
    // The lookup goes by key, which the rewrite does not touch; only internalId differs between
    // the two passes.
    EXPECT_EQ(loc->Find("m")->front()->internalId, legacy ? "x/#Framework#/module_a.bundle" : "x/#Common#/module_a.bundle");
    EXPECT_EQ(loc->Find("o")->front()->internalId, "x/#Common#/other_a.bundle");
  }
}

// Bad catalogs fail clearly and leave the loaded sub-apps as they were.
TEST_F(CatalogKitTest, BadCatalogsFailWithoutTouchingOtherSubApps) {
  struct Case {
    const char* name;
    // The providers list is checked on its own: an unknown name there fails the catalog even
    // though no location uses it. The provider of each location is checked as well.
    std::string text;  // empty: no file at all
  } cases[] = {
      {"missing file", ""},
      {"not JSON", "<<<not json"},
      {"no locations", R"({"providers":[]})"},
      {"unknown provider", R"({"providers":["System.IO.File"],"locations":[]})"},
      {"unknown location provider",
       R"({"providers":[],"locations":[{"keys":["k"],"id":"i","provider":"Evil.Provider"}]})"},
      {"unknown type", R"({"providers":[],"locations":[{"keys":["k"],"id":"i","provider":"BundledAssetProvider","type":"Shell"}]})"},
      {"unknown dependency",
       R"({"providers":[],"locations":[{"keys":["k"],"id":"i","provider":"BundledAssetProvider","deps":["nope"]}]})"},
  };
  int n = 0;
  for (auto& c : cases) {
    fs::path dir = tmp.Path() / ("bad" + std::to_string(n++));
    // The folder exists in the "missing file" case too, so only the catalog itself is absent.
    fs::create_directories(dir);
    if (!c.text.empty()) WriteFile(dir / "catalog_ab.json", c.text);
    // The same id serves all cases. That works only because a failed load never registers it;
    // otherwise later cases would fail as duplicates.
    auto task = CatalogKit::LoadCatalog((dir / "catalog_ab.json").string(), "Bad", false);
    // At most five frames, so a load that never completes fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 5 && !task.IsDone(); ++i) Frames(1);
    ASSERT_TRUE(task.IsDone()) << c.name;
    // A bad catalog may end as a fault or as a null result. The fault is tested first so that
    // Result is not read from a faulted task.
    EXPECT_TRUE(task.IsFaulted() || !task.Result()) << c.name;
    EXPECT_FALSE(CatalogKit::HasCatelog("Bad")) << c.name;
    EXPECT_EQ(AA::Addressables::ResourceLocators().size(), 2u) << c.name;
  }
  EXPECT_TRUE(AddressablesManager::LoadAsset("ui/hello.txt", AssetKind::Text));
}

TEST_F(CatalogKitTest, IdsOutsideTheModuleFoldersFailWithALoggedError) {
  // The file really exists, so the loads below cannot fail merely because there is nothing to
  // read.
  WriteFile(tmp.Path() / "secret.txt", "secret");
  fs::path dir = tmp.Path() / "modules" / "Evil";
  WriteFile(dir / "catalog_ab.json",
            R"({"providers":["BundledAssetProvider","AssetBundleProvider"],"locations":[
              {"keys":["abs"],"id":")" + (tmp.Path() / "secret.txt").string() + R"(","provider":"BundledAssetProvider","type":"Text"},
              {"keys":["up"],"id":")" + (dir / ".." / ".." / "secret.txt").string() + R"(","provider":"BundledAssetProvider","type":"Text"},
              {"keys":["#Evil#/b.bundle"],"id":"#Evil#/b.bundle","provider":"AssetBundleProvider","data":"AssetBundleRequestOptions"},
              {"keys":["climb"],"id":"../../../secret.txt","provider":"BundledAssetProvider","type":"Text","deps":["#Evil#/b.bundle"]}]})");
  // The dependency of "climb" needs a folder to resolve to. From modules/Evil/b.bundle, three
  // steps up reach the temporary root, exactly where secret.txt lies.
  fs::create_directories(dir / "b.bundle");
  // The catalog itself loads, since its providers, types and dependencies are all known; the ids
  // are refused later, when an asset is requested.
  ASSERT_TRUE(LoadModule(dir, "Evil"));
  for (const char* key : {"abs", "up", "climb", "no-such-address"}) {
    // Cleared for each key, so every refusal has to log an error of its own.
    ClearLog();
    EXPECT_FALSE(AddressablesManager::LoadAsset(key, AssetKind::Text)) << key;
    EXPECT_GE(CountLog(Engine::LogType::Error, "failed"), 1u) << key;
  }
}

// Catalogs in the package archive, and the "Common" to "Framework" fallback that checks the archive.
class ArchiveCatalogTest : public AssetFixture {
 protected:
  void SetUp() override {
    AssetFixture::SetUp();
    auto cfg = std::make_shared<Union::AppConfig>();
    cfg->versionName = "1.0";
    Union::UnionUtils::SetAppConfig(cfg);
    // No locations are needed: loading the catalog is enough to register the id, and with it the
    // directory its marker stands for.
    std::string catalog = R"({"providers":["AssetBundleProvider"],"locations":[]})";
    // Sets up the fallback cases: kv2_fw lies only under Framework, kv2_both under both folders,
    // and kv2_none, which a test asks for, under neither.
    MakeZip(tmp.Path() / "pkg" / "base.apk",
            {{"assets/Kv2App/Common/catalog_ab.json", catalog},
             {"assets/Kv2App/Framework/catalog_ab.json", catalog},
             {"assets/Kv2App/Framework/kv2_fw.bundle", "fw"},
             {"assets/Kv2App/Common/kv2_both.bundle", "c"},
             {"assets/Kv2App/Framework/kv2_both.bundle", "f"}},
            tmp.Path());
    Union::QMR::QuillmereLoader::Initialize();
    for (const char* id : {"Common", "Framework"})
      ASSERT_TRUE(Run(CatalogKit::LoadCatalog(Root(id) + "/catalog_ab.json", id, true))) << id;
  }
  // The archive's assets folder is what streamingAssetsPath names, so Root("Common") corresponds
  // to the entries under assets/Kv2App/Common.
  std::string Root(const std::string& id) { return Engine::Application::streamingAssetsPath() + "/Kv2App/" + id; }
};

// Common wins whenever it has the file, and Framework is chosen only if it has the file and Common
// does not. A bundle found in neither keeps its Common path, and with the legacy flag off
// Framework is not considered.
TEST_F(ArchiveCatalogTest, CommonBundlesFallBackToFrameworkOnlyWhenFoundThere) {
  struct Case {
    bool legacy;
    std::string id, expected;
  } cases[] = {
      {true, "#Common#/kv2_fw.bundle", Root("Framework") + "/kv2_fw.bundle"},
      {true, "#Common#/kv2_both.bundle", Root("Common") + "/kv2_both.bundle"},
      {true, "#Common#/kv2_none.bundle", Root("Common") + "/kv2_none.bundle"},
      {false, "#Common#/kv2_fw.bundle", Root("Common") + "/kv2_fw.bundle"},
  };
  CatalogKit kit;
  for (auto& c : cases) {
    CatalogKit::allowLegacyCode = c.legacy;
    EXPECT_EQ(kit.Transform(BundleLocation(c.id)), c.expected) << c.id << " legacy=" << c.legacy;
  }
  EXPECT_TRUE(AA::ContentFiles::FileExists(Root("Framework") + "/kv2_fw.bundle"));
}

// Existence tests answer for any id, one that climbs above the package root included: they never throw.
TEST_F(ArchiveCatalogTest, ExistenceOfArchiveIdsIsAnAnswerNeverAnError) {
  const std::string sa = Engine::Application::streamingAssetsPath();
  struct Case {
    std::string id;
    // Paths are resolved before they are judged: "Framework/../Framework" stays inside and is
    // found, while three steps up from Kv2App/Framework end above the root and give false for
    // both. Backslashes separate like slashes, so mixing them does not hide a climb.
    bool file, dir;
  } cases[] = {
      {Root("Framework") + "/kv2_fw.bundle", true, false},
      {Root("Framework") + "/../Framework/kv2_fw.bundle", true, false},
      {sa + "\\Kv2App\\Framework\\kv2_fw.bundle", true, false},
      {Root("Framework"), false, true},
      {sa + "/", false, true},
      {sa + "/../../etc/passwd", false, false},
      {Root("Framework") + "/../../../x", false, false},
      {sa + "/Kv2App\\..\\..\\x", false, false},
      {sa + "/..", false, false},
      {sa + "/Kv2App/a:b", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AA::ContentFiles::FileExists(c.id), c.file) << c.id;
    EXPECT_EQ(AA::ContentFiles::DirectoryExists(c.id), c.dir) << c.id;
  }
}

TEST(AddressablesIdTransformerTest, HookAsksTransformersInOrderAndReportsAReplacedHook) {
  // Answers every location with the same string; an empty one means "no opinion" and passes the
  // question on to the next transformer.
  struct Fixed : Modules::Addressable::ICustomIdTransormer {
    std::string answer;
    explicit Fixed(std::string a) : answer(std::move(a)) {}
    std::string Transform(const AA::ResourceLocation&) override { return answer; }
  };
  std::vector<Engine::LogEntry> log;
  // The sink holds a reference to the local log, so it has to be removed before the test returns.
  Engine::Debug::SetSink([&](const Engine::LogEntry& e) { log.push_back(e); });
  // Transformers and the hook are static state, and this test has no fixture to clear them, so it
  // resets both before and after.
  AddressablesIdTransformer::ResetForTests();
  AA::Addressables::Reset();
  auto empty = std::make_shared<Fixed>("");
  auto one = std::make_shared<Fixed>("one");
  AddressablesIdTransformer::AddTransformer(empty);
  AddressablesIdTransformer::AddTransformer(one);
  AA::ResourceLocation loc = Location("own");
  // The empty transformer was added first and is asked first; its empty answer must not end the
  // search.
  EXPECT_EQ(AA::ResourceManager::TransformInternalId(loc), "one");
  AddressablesIdTransformer::RemoveTransformer(one);
  // Only the empty transformer is left, so the location falls back to its own id.
  EXPECT_EQ(AA::ResourceManager::TransformInternalId(loc), "own");
  EXPECT_TRUE(log.empty());

  // Replaces the installed hook from outside. The next AddTransformer notices, logs two entries,
  // the first of them an error, and puts its own hook back.
  AA::Addressables::SetInternalIdTransformFunc([](const AA::ResourceLocation&) { return std::string("other"); });
  AddressablesIdTransformer::AddTransformer(one);
  // Fatal on purpose: the next lines index both entries.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].type, Engine::LogType::Error);
  EXPECT_NE(log[1].message.find("InternalIdTransformFunc"), std::string::npos);
  EXPECT_EQ(AA::Addressables::InternalIdTransformFunc(), &AddressablesIdTransformer::Transform);
  Engine::Debug::SetSink(nullptr);
  AddressablesIdTransformer::ResetForTests();
  AA::Addressables::Reset();
}

}  // namespace
}  // namespace Lumeko::Testing
