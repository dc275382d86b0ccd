// The sub-app model: version records, entry choice, and the registry with a scripted loader and preloader.
#include <gtest/gtest.h>

#include <map>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "tests/Support/SubApp/FakeSubAppManager.h"

using namespace Lumeko::App;
using Engine::Async::Task;

namespace {

// Stands in for the real loader: a launch succeeds only for an id listed in entries, and each
// resource key listed there becomes one entry of the new sub-app.
struct FakeLoader : ISubAppLoader {
  std::map<std::string, std::vector<std::string>> entries;  // id -> resKeys; missing id gives none
  bool IsAsyncLoader() const override { return false; }
  std::shared_ptr<SubApp> Load(const std::string& id, SubAppLaunchMode mode) override {
    auto it = entries.find(id);
    if (it == entries.end()) return nullptr;
    SubAppLaunchArgs args;
    // The list is created even when the id has no keys, so such a sub-app has an empty list rather
    // than none.
    args.Entries.emplace();
    for (const auto& k : it->second) args.Entries->push_back({k, k, Lumeko::LKJsonObject(Lumeko::LKJsonMap{})});
    return std::make_shared<SubApp>(id, mode, args, SubAppVersionInfo());
  }
  Task<std::shared_ptr<SubApp>> LoadAsync(const std::string&, SubAppLaunchMode) override {
    // The loader reports itself as not async, so a launch that comes here took the wrong path and
    // fails loudly.
    throw std::logic_error("not implemented");
  }
};

// Writes down each call in order, so tests can check what was preloaded or unloaded, and when.
struct FakePreloader : ISubAppResPreloader {
  std::vector<std::string> calls;
  bool fail = false;
  Task<> Preload(std::shared_ptr<SubApp> s) override {
    calls.push_back("preload " + s->Id);
    // The co_return below makes this a coroutine, so the exception ends up in the returned task
    // instead of leaving the call. The call is recorded before it fails.
    if (fail) throw std::runtime_error("preload failed");
    co_return;
  }
  Task<> UnloadAll(std::shared_ptr<SubApp> s) override {
    calls.push_back("unload " + s->Id);
    co_return;
  }
};

struct FakeManager : TestSupport::FakeSubAppManager {
  // The id itself is the size in bytes, so a test picks a size by its id: "3145728" gives 3145728.
  // An id that doesn't start with a number throws.
  std::int32_t GetModuleSizeByte(const std::string& id) override { return std::stoi(id); }
};

// The registry is static, so it is reset before and after each test; otherwise sub-apps and
// settings would leak from one test into the next.
class SubAppModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SubAppSystem::ResetForTests();
    loader = std::make_shared<FakeLoader>();
    preloader = std::make_shared<FakePreloader>();
    // Replaces the whole shell. The last argument is null, so tests start without a manager and
    // add one if they need it.
    SubAppSystem::Configure([&](SubAppSystem::IOCShell& s) { s = SubAppSystem::IOCShell(loader, preloader, nullptr); });
  }
  void TearDown() override { SubAppSystem::ResetForTests(); }
  // Launches and hands back the result at once. That works because the fake loader is synchronous
  // and the fake preloader never suspends, so the task is done on return. A failed launch rethrows
  // from Result().
  std::shared_ptr<SubApp> LaunchNow(const std::string& id, SubAppLaunchMode mode = SubAppLaunchMode::Single) {
    auto t = SubAppSystem::LaunchAsync(id, mode);
    EXPECT_TRUE(t.IsDone());
    return t.Result();
  }
  std::shared_ptr<FakeLoader> loader;
  std::shared_ptr<FakePreloader> preloader;
};

// VersionCode falls back to "version" and then to "0.0.0", and LowestMainVersion does the same.
// "Revision" beats "revision", with "-1" as the last resort. An empty VersionCode, a null Revision
// and JSON that isn't an object count as missing.
TEST(SubAppVersionInfoTest, FromJsonTakesLegacyAndCurrentMembers) {
  struct Case {
    const char* json;
    const char* code;
    const char* lowest;
    const char* revision;
  } cases[] = {
      {R"({"version":"2.1.0"})", "2.1.0", "2.1.0", "-1"},
      {R"({"version":"2.1.0","VersionCode":"3.0.0","Revision":"7"})", "3.0.0", "2.1.0", "7"},
      {R"({"revision":"r1","Revision":"r2"})", "0.0.0", "0.0.0", "r2"},
      {R"({"revision":"r1","LowestMainVersion":"1.5"})", "0.0.0", "1.5", "r1"},
      {R"({"VersionCode":"","Revision":null})", "0.0.0", "0.0.0", "-1"},
      {R"([1,2])", "0.0.0", "0.0.0", "-1"},
  };
  for (const auto& c : cases) {
    auto json = Lumeko::LKJson::Deserialize(c.json);
    SubAppVersionInfo v = SubAppVersionInfo::FromJson(json.get());
    EXPECT_EQ(v.VersionCode, c.code) << c.json;
    EXPECT_EQ(v.LowestMainVersion, c.lowest) << c.json;
    EXPECT_EQ(v.Revision, c.revision) << c.json;
  }
  EXPECT_EQ(SubAppVersionInfo::FromJson(nullptr).Revision, "-1");
}

TEST(SubAppTest, EntryChoiceAndConstruction) {
  SubAppLaunchArgs args;
  args.Entries = std::vector<SubAppEntryData>{{"a", "Assets/A.scene", {}}, {"b", "Assets/B.scene", {}}};
  SubApp app("x", SubAppLaunchMode::Single, args, std::nullopt);
  // An empty or blank key picks the first entry.
  EXPECT_EQ(app.GetEntry("")->resKey, "Assets/A.scene");
  EXPECT_EQ(app.GetEntry("  ")->resKey, "Assets/A.scene");
  // Keys are matched against resKey without regard to case. An unknown key gives nothing instead
  // of falling back to the first entry.
  EXPECT_EQ(app.GetEntry("assets/b.SCENE")->resKey, "Assets/B.scene");
  EXPECT_FALSE(app.GetEntry("Assets/C.scene"));
  // A missing list and an empty one behave alike: even the blank key finds no entry.
  for (auto entries : {std::optional<std::vector<SubAppEntryData>>{}, std::optional(std::vector<SubAppEntryData>{})}) {
    SubAppLaunchArgs empty;
    empty.Entries = entries;
    EXPECT_FALSE(SubApp("y", SubAppLaunchMode::Single, empty, std::nullopt).GetEntry(""));
  }
  EXPECT_THROW(SubApp("", SubAppLaunchMode::Single, args, std::nullopt), std::invalid_argument);
}

TEST_F(SubAppModelTest, LaunchCreatesStartsOnceAndKeepsCreationOrder) {
  loader->entries = {{"A", {"Assets/A.scene"}}, {"B", {}}};
  auto a1 = LaunchNow("A");
  auto a2 = LaunchNow("A");
  ASSERT_TRUE(a1 && a2);
  // The second launch of "A" adds another sub-app beside the first, and the lookup by id returns
  // the one created first. "B" is scripted but not launched.
  EXPECT_EQ(SubAppSystem::LoadedSubApps().size(), 2u);
  EXPECT_EQ(SubAppSystem::GetSubApp("A"), a1);
  EXPECT_EQ(a1->State, StateValue::Starting);
  EXPECT_TRUE(a1->IsRunning());
  EXPECT_EQ(a1->entry->resKey, "Assets/A.scene");
  // It was already started by its launch, so this must not preload again: the two recorded calls
  // are the two launches.
  a1->StartupAsync();
  EXPECT_EQ(preloader->calls, (std::vector<std::string>{"preload A", "preload A"}));

  EXPECT_EQ(LaunchNow("missing"), nullptr);  // loader gives none: nothing added
  EXPECT_EQ(SubAppSystem::LoadedSubApps().size(), 2u);
}

TEST_F(SubAppModelTest, FailuresReachTheCaller) {
  loader->entries = {{"A", {"k"}}};
  preloader->fail = true;
  // Calls the system directly because LaunchNow would rethrow the failure from Result().
  auto t = SubAppSystem::LaunchAsync("A", SubAppLaunchMode::Single);
  ASSERT_TRUE(t.IsFaulted());
  ASSERT_EQ(SubAppSystem::LoadedSubApps().size(), 1u);  // stays, Starting
  EXPECT_EQ(SubAppSystem::LoadedSubApps()[0]->State, StateValue::Starting);

  SubAppSystem::ResetForTests();
  // The reset removed the loader. A try block is used, not EXPECT_THROW, because the message is
  // compared as well.
  try {
    (void)SubAppSystem::LaunchAsync("A", SubAppLaunchMode::Single).Result();
    FAIL() << "launch without a loader";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "请提前设置好SubAppLoader");
  }
}

TEST_F(SubAppModelTest, UnloadAndSwitch) {
  loader->entries = {{"A", {"a"}}, {"B", {"b"}}, {"M", {"m"}}};
  auto a = LaunchNow("A");
  auto m = LaunchNow("M", SubAppLaunchMode::Multiple);
  auto b = LaunchNow("B");
  // An unknown id answers false and leaves the registry as it was.
  EXPECT_FALSE(SubAppSystem::UnloadAsync(std::string("none")).Result());
  EXPECT_EQ(SubAppSystem::LoadedSubApps().size(), 3u);

  SubAppSystem::TrySwitch(b).Result();
  EXPECT_EQ(SubAppSystem::CurrentSubApp(), b);
  // Switching to b unloads the other Single sub-app, A, while M survives because it was launched
  // as Multiple. The launches alone had unloaded nothing.
  EXPECT_EQ(SubAppSystem::LoadedSubApps(), (std::vector<std::shared_ptr<SubApp>>{m, b}));
  EXPECT_EQ(preloader->calls.back(), "unload A");

  // a has left the registry, so holding a pointer to it isn't enough to switch back. A null
  // sub-app is refused with a different exception.
  EXPECT_THROW(SubAppSystem::TrySwitch(a).Result(), std::logic_error);
  EXPECT_THROW(SubAppSystem::TrySwitch(nullptr).Result(), std::invalid_argument);

  EXPECT_TRUE(SubAppSystem::UnloadAsync(std::string("M")).Result());
  // Clear goes through the preloader too, so b's resources are released and not just its record.
  SubAppSystem::Clear();
  EXPECT_TRUE(SubAppSystem::LoadedSubApps().empty());
  EXPECT_EQ(preloader->calls.back(), "unload B");
}

TEST_F(SubAppModelTest, ManagerPassThroughs) {
  // Without a manager: the fixed answers.
  EXPECT_FALSE(SubAppSystem::IsInstalled("A"));
  EXPECT_FALSE(SubAppSystem::NeedsUpdate("A").Result());
  EXPECT_FALSE(SubAppSystem::CheckMD5("A", false));
  EXPECT_EQ(SubAppSystem::LoadVsersion("A"), "0.0.0");
  EXPECT_EQ(SubAppSystem::GetModuleSizeMB("3145728"), 0);
  EXPECT_FALSE(SubAppSystem::GetSubAppResourceRoot("A"));
  SubAppSystem::ignoreCheckMD5 = true;
  EXPECT_TRUE(SubAppSystem::CheckMD5("A", false));

  SubAppSystem::Configure([](SubAppSystem::IOCShell& s) { s.subAppManager = std::make_shared<FakeManager>(); });
  EXPECT_TRUE(SubAppSystem::CheckMD5("A", false));  // the switch wins over the manager's false
  SubAppSystem::ignoreCheckMD5 = false;
  EXPECT_FALSE(SubAppSystem::CheckMD5("A", false));
  EXPECT_TRUE(SubAppSystem::NeedsUpdate("A").Result());
  EXPECT_EQ(SubAppSystem::LoadVsersion("A"), "0.0.0");  // the manager gave an empty text
  // Bytes become whole megabytes, rounded down: 1048575 is one byte short of 1048576 and gives 0,
  // while 3145728 is 3 * 1048576 and gives 3.
  EXPECT_EQ(SubAppSystem::GetModuleSizeMB("1048575"), 0);
  EXPECT_EQ(SubAppSystem::GetModuleSizeMB("3145728"), 3);
  EXPECT_EQ(*SubAppSystem::GetSubAppResourceRoot("A"), "/r/A");
}

}  // namespace
