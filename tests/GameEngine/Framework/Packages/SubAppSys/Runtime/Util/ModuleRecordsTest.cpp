// The module records of "child_package_list" and the host services of SubAppSysUtility, against the fake
// host: merge rules, the stored list's text, entry and exit stamps, and the defaults of failed requests.
#include <gtest/gtest.h>

#include <ctime>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/Level.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "tests/Support/FakeHost/FakeHostPrefs.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Lumeko::SubAppSys;
using Engine::Android::Testing::FakeHost;
using Engine::Android::Testing::FakeHostPrefs;
namespace J = Lumeko::Modules::Native::HostJson;

namespace {

// Builds a record from its leading fields in the order id, name, timestamp, iconPath, subpkgPath,
// subsoundPath, parent, isOpen. Fields left out become empty, so a case lists values only up to
// the last one it needs.
StorageInfo S(std::initializer_list<std::string> f) {
  std::vector<std::string> v(f);
  v.resize(8);
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

// Runs the record code against a fake host. The current module key and the built-in modules are
// static, so they are cleared on both sides of each test.
class ModuleRecordsTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // All levels are let through because some tests count log lines.
    Lumeko::Log::LogManager::Default().SetLevel(Lumeko::Log::Level::ALL);
    // The order matters: the host is installed before its classes are looked up, and the
    // preferences are built on that host.
    host_ = FakeHost::Install();
    Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
    prefs_ = std::make_unique<FakeHostPrefs>(*host_);
    SubAppInfo::CurrentModuleKey.reset();
    Lumeko::App::BuildInModulesCtrl::ResetForTests();
  }
  void TearDown() override {
    SubAppInfo::CurrentModuleKey.reset();
    Lumeko::App::BuildInModulesCtrl::ResetForTests();
    FakeHost::Uninstall();
    EngineFixture::TearDown();
  }
  // The marker tells a list that was never written from one stored as empty text.
  std::string List() { return prefs_->Get(SubAppSysUtility::CHILD_PACKAGE_LIST).value_or("<unset>"); }
  // Spells out a record exactly as the list stores it, with the members in fixed order and name,
  // iconPath and subsoundPath empty. Comparing text therefore checks the member order as well.
  static std::string Rec(const std::string& id, const std::string& ts, const std::string& sub, const std::string& parent,
                         const std::string& open) {
    return R"({"id":")" + id + R"(","name":"","timestamp":")" + ts + R"(","iconPath":"","subpkgPath":")" + sub +
           R"(","subsoundPath":"","parent":")" + parent + R"(","isOpen":")" + open + R"("})";
  }

  std::shared_ptr<FakeHost> host_;
  std::unique_ptr<FakeHostPrefs> prefs_;
};

// Merging lays info over own. A filled plain field replaces the old value, an empty one changes
// nothing, and a differing id is ignored.
TEST_F(ModuleRecordsTest, MergeRules) {
  struct Case {
    const char* name;
    StorageInfo own, info, want;
  } cases[] = {
      {"empty fields never clear", S({"A", "n", "5", "i", "p", "s", "", "1"}), S({"B"}), S({"A", "n", "5", "i", "p", "s", "", "1"})},
      {"plain fields taken", S({"A", "n"}), S({"", "m", "7", "j", "", "", "", "0"}), S({"A", "m", "7", "j", "", "", "", "0"})},
      {"path appended after a bar", S({"A", "", "", "", "x"}), S({"", "", "", "", "y"}), S({"A", "", "", "", "x|y"})},
      {"path already a part", S({"A", "", "", "", "x|y"}), S({"", "", "", "", "y"}), S({"A", "", "", "", "x|y"})},
      {"a part's prefix is no part", S({"A", "", "", "", "xy"}), S({"", "", "", "", "x"}), S({"A", "", "", "", "xy|x"})},
      {"child keeps its timestamp", S({"A", "", "5"}), S({"", "", "9", "", "", "", "P"}), S({"A", "", "5", "", "", "", "P"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StorageInfo got = c.own;
    // Paths are collected between bars and compared as whole parts: "x|y" with "y" stays as it is,
    // but "xy" with "x" becomes "xy|x". With parent "P" the timestamp stays "5" although "9" is
    // offered, whereas a record without a parent takes the new one.
    got.Merge(c.info);
    EXPECT_EQ(got.ToJson().ToString(), c.want.ToJson().ToString());
  }
}

TEST_F(ModuleRecordsTest, ParentRecordsComeFirstAndCollectTheChildsPaths) {
  StorageData list;
  StorageInfo child;
  child.subpkgPath = "c/pkg";
  child.parent = "P";
  child.isOpen = "1";
  child.timestamp = "9";
  // P isn't in the list yet, so it is created in front of its child and takes over the child's
  // path and open flag.
  list = SubAppSysUtility::MergeSubModuleInfo("C", child, list);
  ASSERT_EQ(list.storageInfos.size(), 2u);
  EXPECT_EQ(list.storageInfos[0].ToJson().ToString(), Rec("P", "", "c/pkg", "", "1"));
  // The child's own "9" is missing here as well: a record with a parent takes no timestamp from a
  // merge, and this one started out empty.
  EXPECT_EQ(list.storageInfos[1].ToJson().ToString(), Rec("C", "", "c/pkg", "P", "1"));
  // An existing record keeps its place; the parent gathers a second path.
  child.subpkgPath = "c/two";
  list = SubAppSysUtility::MergeSubModuleInfo("C", child, list);
  // The second path is added to both records, and neither is duplicated or moved.
  EXPECT_EQ(list.ToJsonText(), "[" + Rec("P", "", "c/pkg|c/two", "", "1") + "," + Rec("C", "", "c/pkg|c/two", "P", "1") + "]");
}

TEST_F(ModuleRecordsTest, SettersWriteTheWholeListOrNothing) {
  // The id comes from the argument, and the number 1 is stored as the text "1".
  EXPECT_TRUE(SubAppSysUtility::SetSubModuleInfo("A", R"({"name":"Aa","isOpen":1})"));
  EXPECT_EQ(List(), R"([{"id":"A","name":"Aa","timestamp":"","iconPath":"","subpkgPath":"","subsoundPath":"","parent":"","isOpen":"1"}])");
  // Taken after the first good write, so an equal count later proves that no refused call touched
  // the store.
  int writes = prefs_->Writes();
  struct Case {
    const char* name;
    std::optional<std::string> id, text;
  } refused[] = {
      {"no id", std::nullopt, "{}"}, {"empty id", "", "{}"}, {"no record", "A", std::nullopt},
      {"record not JSON", "A", "{name"}, {"record an array", "A", "[1]"}, {"member an object", "A", R"({"name":{}})"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(SubAppSysUtility::SetSubModuleInfo(c.id, c.text));
  }
  EXPECT_FALSE(SubAppSysUtility::SetSubModuleInfos({}));
  // B is valid but isn't saved, because C's text can't be read: one bad record refuses the whole
  // batch.
  EXPECT_FALSE(SubAppSysUtility::SetSubModuleInfos({{"B", R"({"name":"b"})"}, {"C", "nope"}}));
  EXPECT_EQ(prefs_->Writes(), writes);
  // Two records cost a single write. They follow A in the order given, C before B, not sorted by
  // id.
  EXPECT_TRUE(SubAppSysUtility::SetSubModuleInfos({{"C", R"({"name":"c"})"}, {"B", R"({"name":"b"})"}}));
  auto list = StorageData::FromJsonText(List());
  ASSERT_EQ(list.storageInfos.size(), 3u);
  EXPECT_EQ(list.storageInfos[1].id, "C");
  EXPECT_EQ(list.storageInfos[2].id, "B");
  EXPECT_EQ(prefs_->Writes(), writes + 1);
}

// The stored texts are an object, an array of numbers, a record whose id is an array, text that
// isn't JSON, and a plain string. None may be overwritten, since that would lose whatever the host
// had kept there.
TEST_F(ModuleRecordsTest, AStoredListThatIsNoArrayOfRecordsIsLeftAsItIs) {
  for (const char* stored : {"{\"id\":\"A\"}", "[1,2]", "[{\"id\":[]}]", "garbage", "\"text\""}) {
    SCOPED_TRACE(stored);
    prefs_->Set(SubAppSysUtility::CHILD_PACKAGE_LIST, stored);
    // Read after the Set above, so that only writes made by the code under test can change the
    // count.
    int writes = prefs_->Writes();
    EXPECT_FALSE(SubAppSysUtility::SetSubModuleInfo("A", R"({"isOpen":"1"})"));
    EXPECT_FALSE(SubAppSysUtility::SetSubModuleInfos({{"A", R"({"isOpen":"1"})"}}));
    SubAppInfo::CurrentModuleKey = "A";
    // Entry and exit return nothing, so an unreadable list must show up in the log and not as an
    // exception.
    EXPECT_NO_THROW(SubAppSysUtility::ModuleEnter());
    EXPECT_NO_THROW(SubAppSysUtility::ModuleExit());
    EXPECT_EQ(prefs_->Writes(), writes);
    EXPECT_EQ(prefs_->Get(SubAppSysUtility::CHILD_PACKAGE_LIST), stored);
  }
  EXPECT_GT(CountLog(Engine::LogType::Error, "child_package_list"), 0u);
}

TEST_F(ModuleRecordsTest, EntryAndExitStamps) {
  auto main = std::make_shared<Lumeko::App::BuildInModule>();
  main->SubappID = "Main";
  // Registers "Main" as built in; entering or leaving such a module writes no stamp.
  Lumeko::App::BuildInModulesCtrl::AddForTests(main);
  SubAppInfo::CurrentModuleKey = "Main";
  SubAppSysUtility::ModuleEnter();
  SubAppSysUtility::ModuleExit("Main");
  EXPECT_EQ(prefs_->Writes(), 0);

  SubAppInfo::CurrentModuleKey = "DemoRiver";
  // The stamp is in whole seconds, so it is checked against a window: not before this moment and
  // at most two seconds after it.
  auto before = static_cast<long long>(std::time(nullptr));
  SubAppSysUtility::ModuleEnter();
  auto list = StorageData::FromJsonText(List());
  ASSERT_EQ(list.storageInfos.size(), 1u);
  EXPECT_EQ(list.storageInfos[0].id, "DemoRiver");
  EXPECT_EQ(list.storageInfos[0].isOpen, "1");
  long long ts = std::stoll(list.storageInfos[0].timestamp);
  EXPECT_GE(ts, before);
  EXPECT_LE(ts, before + 2);
  SubAppSysUtility::ModuleExit("DemoRiver");
  list = StorageData::FromJsonText(List());
  EXPECT_EQ(list.storageInfos[0].isOpen, "0");
  // Leaving only clears the open flag; the timestamp still tells when the module was entered.
  EXPECT_EQ(list.storageInfos[0].timestamp, std::to_string(ts));
  // No current module and no id: nothing to stamp.
  SubAppInfo::CurrentModuleKey.reset();
  int writes = prefs_->Writes();
  SubAppSysUtility::ModuleEnter();
  EXPECT_EQ(prefs_->Writes(), writes);
}

TEST_F(ModuleRecordsTest, HostRoutesAndTheirFailureDefaults) {
  // ReplyData sets just the data, here a number as text, while Reply sets the whole envelope with
  // its status. Both a text and a bare number are read as numbers.
  host_->ReplyData("util/getAge4Umeng", "7");
  host_->Reply("util/getSDAvailableSizeByte", R"({"status":1,"message":"","data":314572799})");
  EXPECT_EQ(SubAppSysUtility::GetAge4Umeng(), 7);
  EXPECT_EQ(SubAppSysUtility::GetSDAvailableSizeByte(), 314572799.0);
  // A zero status fails even though its data "5" would parse; the other two succeed but carry data
  // that is no number. All three give -1.
  for (const char* bad : {R"({"status":0,"message":"","data":"5"})", R"({"status":1,"message":"","data":"lots"})",
                          R"({"status":1,"message":"","data":{}})"}) {
    SCOPED_TRACE(bad);
    host_->Reply("util/getSDAvailableSizeByte", bad);
    EXPECT_EQ(SubAppSysUtility::GetSDAvailableSizeByte(), -1);
  }
  // No answer at all leads to the same default.
  host_->Reply("util/getAge4Umeng", std::nullopt);
  EXPECT_EQ(SubAppSysUtility::GetAge4Umeng(), -1);

  // Without a default of its own, an unset key reads as an empty JSON object.
  EXPECT_EQ(SubAppSysUtility::GetSharedPreferences("k"), "{}");
  EXPECT_EQ(SubAppSysUtility::GetSharedPreferences("k", "d"), "d");
  // Storing an empty text has the same effect as not setting the key: the caller's default comes
  // back.
  SubAppSysUtility::SetSharedPreferences("k", "");
  EXPECT_EQ(SubAppSysUtility::GetSharedPreferences("k", "d"), "d");
  SubAppSysUtility::SetSharedPreferences("k", "v");
  EXPECT_EQ(SubAppSysUtility::GetSharedPreferences("k", "d"), "v");

  SubAppSysUtility::ShowToast("hi");
  auto toast = host_->RequestsTo("util/showToast");
  ASSERT_EQ(toast.size(), 1u);
  // The host gets its values as text, so the flag arrives as "true" in quotes, and it is on unless
  // the caller says otherwise.
  EXPECT_EQ(toast[0].query, R"({"toastStr":"hi","isForce":"true"})");

  std::string answer;
  // The callback is kept until the host reports back, which OnVerifyCallback plays below.
  SubAppSysUtility::ShowVerify(3, "0", [&](const std::string& a) { answer = a; });
  auto verify = host_->RequestsTo("business/showVerify");
  ASSERT_EQ(verify.size(), 1u);
  EXPECT_EQ(verify[0].query, R"({"kind":"3","place":"0"})");
  Lumeko::Modules::Native::NativeProtocol::OnVerifyCallback("ok");
  EXPECT_EQ(answer, "ok");

  SubAppSysUtility::OpenCocosData({{"id", "A"}});
  auto open = host_->RequestsTo("game/openGame");
  ASSERT_EQ(open.size(), 1u);
  // The parameters travel as JSON text inside a JSON member, hence the escaped quotes.
  EXPECT_EQ(open[0].query, R"({"params":"{\"id\":\"A\"}"})");
  // No reply was set for this route, so the request goes out and the failure is logged once.
  EXPECT_EQ(CountLog(Engine::LogType::Log, "OpenModule fail"), 1u);
}

}  // namespace
