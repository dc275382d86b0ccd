// App configuration texts, Info.Initialize from the host's record, and the app utilities.
#include "GameEngine/Framework/Packages/App/Info/AppUtil.h"
#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "Platform/Text/ArgumentException.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/GameEngine/Modules/Internal/NativeProtocal/Runtime/HostFixture.h"

using Lumeko::App::AppConfig;
using Lumeko::App::AppUtil;
using Lumeko::App::Info;

namespace {

// Checks the app's configuration texts, the record fetched from the host and the AppUtil helpers
// against a fake host and a real package archive. A test supplies its input as archive files
// through PackageFixture, which rebuilds AppConfig from them, or as host replies, and then reads
// the static results. Info keeps its state between calls and Initialize does its work once, so
// each new attempt has to start with Info::ResetForTests.
class AppInfoTest : public HostFixture {};

TEST_F(AppInfoTest, AndroidTextOverridesCommonText) {
  PackageFixture pkg(PackageFixture::Files{{"Kv2App/Config/application.properties.txt",
                       "application.moduleName=Main\napplication.project_name=demo\nLANG_ALLOWS=[\"en\"]\n"},
                      {"Kv2App/Config/application.android.properties.txt", "application.moduleName=Puzzle\n"}});
  // The two texts merge key by key: moduleName comes from the Android text, while project_name,
  // set only in the common one, survives.
  EXPECT_EQ(AppConfig::App()->GetString("moduleName"), "Puzzle");
  EXPECT_EQ(AppConfig::App()->GetString("project_name"), "demo");
  // A list value is returned as its raw text, not parsed.
  EXPECT_EQ(AppConfig::config()->GetString("LANG_ALLOWS"), "[\"en\"]");
  // logLevel is in neither text, so the default is returned, and that default is 2 only while
  // IsDebug is false.
  EXPECT_EQ(AppConfig::App()->GetInt("logLevel", Info::IsDebug ? 0 : 2), 2);
}

TEST_F(AppInfoTest, MissingTextsReadAsEmpty) {
  // The archive is valid but has nothing under Config, so the absence of the texts is what gets
  // tested.
  PackageFixture pkg(PackageFixture::Files{{"Kv2App/Other/x.txt", "x"}});
  EXPECT_EQ(AppConfig::App()->GetString("moduleName"), std::nullopt);
  EXPECT_TRUE(AppConfig::App()->GetBoolean("allowLegacyCode", true));
  EXPECT_EQ(AppConfig::JsonDecode("application.json"), nullptr);
}

TEST_F(AppInfoTest, JsonDecodeFollowsSaveMode) {
  PackageFixture pkg(PackageFixture::Files{{"Kv2App/Config/application.json", R"({"DEBUG_MODULE":true})"},
                                           {"Kv2App/Config/broken.json", R"({"a":)"}});
  auto doc = AppConfig::JsonDecode("application.json");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->Find("DEBUG_MODULE")->AsBool());
  // Malformed JSON raises by default; with the last argument false it gives null, the same answer
  // as a missing file.
  EXPECT_ANY_THROW(AppConfig::JsonDecode("broken.json"));
  EXPECT_EQ(AppConfig::JsonDecode("broken.json", {}, false), nullptr);
}

TEST_F(AppInfoTest, InitializeReadsTheHostRecord) {
  struct Case {
    const char* label;
    std::string data;  // what the host sends in `data`
    int ram;
    bool debug;
    std::string channel;
  };
  // Fields the host leaves out take defaults, ram 2048 and debug false. The quoted case is a JSON
  // string that holds an object as text, so it has to be decoded twice.
  const std::vector<Case> cases = {
      {"object", R"({"channel":"c1","isDebug":true,"ram":3072,"versionName":"1.2.3"})", 3072, true, "c1"},
      {"quoted object", R"("{\"channel\":\"c2\",\"ram\":1024}")", 1024, false, "c2"},
      {"escaped non-ASCII", R"({"channel":"\u6e20\u9053","language":"zh"})", 2048, false, "渠道"},
      {"escaped quote", R"({"channel":"a\"b"})", 2048, false, "a\"b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Info::ResetForTests();
    host->ReplyData("base/getAppConfig", c.data);
    // The reset must clear the size first, or a 2048 left by one case could pass for the result of
    // the next.
    EXPECT_EQ(Info::DeviceRamSize, 0);
    Info::Initialize();
    EXPECT_TRUE(Info::SupportEngineProtocol);
    EXPECT_EQ(Info::DeviceRamSize, c.ram);
    EXPECT_EQ(Info::IsDebug, c.debug);
    auto record = Lumeko::Union::UnionUtils::GetAppConfig();
    EXPECT_EQ(record->channel, c.channel);
    // Requests pile up over the cases, so the last one belongs to this round.
    EXPECT_EQ(host->RequestsTo("base/getAppConfig").back().channel, "openProtocol");
  }
  auto calls = host->RequestsTo("base/getAppConfig").size();
  Info::Initialize();  // once per process
  EXPECT_EQ(host->RequestsTo("base/getAppConfig").size(), calls);
}

TEST_F(AppInfoTest, InitializeFailsWithoutAnObject) {
  // Valid JSON that is not an object and text that is not JSON must fail alike.
  for (std::string data : {std::string("[1,2]"), std::string("plain words")}) {
    Info::ResetForTests();
    host->ReplyData("base/getAppConfig", data);
    EXPECT_ANY_THROW(Info::Initialize());
    EXPECT_FALSE(Info::SupportEngineProtocol);
    EXPECT_EQ(Info::DeviceRamSize, 0);
    // A second attempt would throw on the same reply, so returning quietly shows that the failed
    // call used up the single run.
    Info::Initialize();  // the once-flag stays set: nothing more
  }
  Info::ResetForTests();
  FakeHost::Uninstall();
  // The lookup is repeated after the host is removed, so Initialize meets a process without one.
  Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
  EXPECT_ANY_THROW(Info::Initialize());
  EXPECT_EQ(Lumeko::Union::UnionUtils::GetAppConfig()->ram, 2048);  // the default record stays
}

TEST_F(AppInfoTest, UrlCombine) {
  // Each joint gets exactly one slash, whether the parts bring two or none.
  EXPECT_EQ(AppUtil::UrlCombine("root/", {"/x/", "y"}), "root/x/y");
  EXPECT_EQ(AppUtil::UrlCombine("root", {}), "root");
  // Doubled slashes inside a part are kept, and an empty last part adds nothing.
  EXPECT_EQ(AppUtil::UrlCombine("root", {"//a//", ""}), "root//a//");
  try {
    AppUtil::UrlCombine("", {"a"});
    FAIL();
  } catch (const Engine::ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "baseUrl");
  }
}

TEST_F(AppInfoTest, NetworkTypes) {
  host->ReplyData("util/getNetworkType", "4G");
  EXPECT_TRUE(AppUtil::IsMobileNet());
  EXPECT_FALSE(AppUtil::IsWifiEnabled());
  Info::NetState = "WIFI";
  // The host still answers 4G, so this result comes from the stored NetState.
  EXPECT_TRUE(AppUtil::IsWifiEnabled());
  host->ReplyData("util/getNetworkType", "无网络");
  // Replaces a state that is already known with the host's current answer.
  AppUtil::FreshNetworkType();
  EXPECT_EQ(Info::NetState, "无网络");
  EXPECT_FALSE(AppUtil::IsNetEnabled());
  Info::NetState.clear();
  auto before = host->RequestsTo("util/getNetworkType").size();
  AppUtil::FreshNetworkType();  // empty: nothing asked
  EXPECT_EQ(host->RequestsTo("util/getNetworkType").size(), before);
  host->ReplyData("util/getNetworkType", "wifi");
  EXPECT_FALSE(AppUtil::IsWifiEnabled());  // exact comparison
}

}  // namespace
