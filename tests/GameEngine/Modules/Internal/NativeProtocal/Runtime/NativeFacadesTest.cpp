// Each host facade against the fake host: the route or method it uses, its arguments, its result and its
// default when the host fails.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"
#include "tests/GameEngine/Modules/Internal/NativeProtocal/Runtime/HostFixture.h"

using namespace Lumeko::Modules::Native;
namespace J = Lumeko::Modules::Native::HostJson;

namespace {

// Drives the NativeProtocol and NativeUtility facades over the fake host along both of their
// paths: requests by route with a JSON argument object, and direct static calls by method name. A
// table runs the route facades without and then with a reply, and further tests cover direct
// calls, a missing host class, stored callbacks, number ranges and the app config. The facades
// work through looked-up handles, so a test that installs a host or removes a class must repeat
// LookUpHostClasses before its next call.
class NativeFacadesTest : public HostFixture {};

// Results are flattened to text so that facades returning bool, numbers, maps or nothing fit one
// table. A facade without a result returns "" in both runs, so its row proves just the route and
// the query.
struct RouteCase {
  const char* label;
  std::function<std::string()> call;  // the result, as text
  std::string route;
  std::string reply;                   // data text; the host answers this
  std::string result;                  // with the reply
  std::string fallback;                // with no reply
  // Compared as exact text, including spacing: the list in {"appKeys":["a", "b"]} has a space
  // after its comma. An empty value also requires that no argument object was sent at all.
  std::string query;                   // expected argument text ("" for none)
};

std::string B(bool b) { return b ? "true" : "false"; }

TEST_F(NativeFacadesTest, ProtocolRoutes) {
  // Some rows show how data is converted. GetSDCardPath keeps the JSON quotes around its text,
  // while GetNetworkType returns the bare WIFI. 1572864 bytes are 1.5 MiB and come back as 1.
  // GetSharedPreferences and GetDownloadInfo undo one level of string escaping, so \/ becomes /
  // and four backslashes become two. Empty data counts as unset for GetSharedPreferences, giving
  // the default "d", but as success for StartDownload and its relatives, which return false just
  // when no reply comes.
  const std::vector<RouteCase> cases = {
      {"CheckDownloadMarket", [] { return B(NativeProtocol::CheckDownloadMarket()); }, "apk/checkDownloadMarket",
       "true", "true", "false", ""},
      {"GetSDCardPath", [] { return NativeProtocol::GetSDCardPath(); }, "base/getSDCardPath", "/sdcard",
       "\"/sdcard\"", "", ""},
      {"IsExistInSDCard", [] { return B(NativeProtocol::IsExistInSDCard("/a \"b\"")); }, "file/isExistInSDCard",
       "true", "true", "false", R"({"filePath":"/a \"b\""})"},
      {"PauseDownloadFile", [] { NativeProtocol::PauseDownloadFile("/x"); return std::string(); },
       "file/isExistInSDCard", "", "", "", R"({"filePath":" /x"})"},
      {"GetDownloadProcess", [] { return std::to_string(NativeProtocol::GetDownloadProcess("k")); },
       "file/getDownloadProcess", "0.5", "0.500000", "0.000000", R"({"spKey":"k"})"},
      {"IsAppInstalled", [] { return B(NativeProtocol::IsAppInstalled("a")); }, "apk/isAppInstalled",
       R"({"a":true})", "true", "false", R"({"appKeys":["a"]})"},
      {"IsAppsInstalled", [] { return J::Write(NativeProtocol::IsAppsInstalled({"a", "b"})); }, "apk/isAppInstalled",
       R"({"a":true,"b":false})", R"({"a":true,"b":false})", "null", R"({"appKeys":["a", "b"]})"},
      {"IsApkExists", [] { return B(NativeProtocol::IsApkExists("a")); }, "apk/existsApk", R"({"a":true})", "true",
       "false", R"({"appKeys":["a"]})"},
      {"OpenOtherMarket", [] { NativeProtocol::OpenOtherMarket("k"); return std::string(); }, "apk/openOtherMarket",
       "", "", "", R"({"appKey":"k"})"},
      {"GetSDCardAvailableSizeMB", [] { return std::to_string(NativeProtocol::GetSDCardAvailableSizeMB()); },
       "util/getSDAvailableSizeByte", "1572864", "1", "-1", ""},
      {"IsInternationalApp", [] { return B(NativeProtocol::IsInternationalApp()); }, "base/isInternationalApp",
       "true", "true", "false", ""},
      {"ShowNativeAd", [] { NativeProtocol::ShowNativeAd(true); return std::string(); }, "ad/showInterstitial", "",
       "", "", R"({"isLoading":true})"},
      {"IsInterstitialLoad", [] { return B(NativeProtocol::IsInterstitialLoad(std::string("p"))); },
       "ad/isInterstitialLoad", "true", "true", "false", R"({"from":"p"})"},
      {"IsInterstitialLoad null", [] { return B(NativeProtocol::IsInterstitialLoad(std::nullopt)); },
       "ad/isInterstitialLoad", "true", "true", "false", ""},
      {"GetDebug", [] { return B(NativeProtocol::GetDebug()); }, "base/getDebug", "true", "true", "false", ""},
      {"ShowToast", [] { NativeProtocol::ShowToast("hi"); return std::string(); }, "util/showToast", "", "", "",
       R"({"toastStr":"hi","isForce":"true"})"},
      {"GetAppConfig", [] { return NativeProtocol::GetAppConfig().value_or("<null>"); }, "base/getAppConfig",
       R"({"ram":3})", R"({"ram":3})", "<null>", ""},
      {"SetSharedPreferences", [] { NativeProtocol::SetSharedPreferences("k", "v"); return std::string(); },
       "base/setSharedPreferences", "", "", "", R"({"key":"k","value":"v"})"},
      {"GetSharedPreferences", [] { return NativeProtocol::GetSharedPreferences("k", "d").value_or("<null>"); },
       "base/getSharedPreferences", "\"[{\\\"id\\\":1}]\"", R"([{"id":1}])", "d", R"({"key":"k"})"},
      {"GetSharedPreferences empty", [] { return NativeProtocol::GetSharedPreferences("k", "d").value_or("<null>"); },
       "base/getSharedPreferences", "", "d", "d", R"({"key":"k"})"},
      {"GetNetworkType", [] { return NativeUtility::GetNetworkType(); }, "util/getNetworkType", "WIFI", "WIFI", "",
       ""},
      {"GetIsSupportBundle", [] { return B(NativeUtility::GetIsSupportBundle()); }, "util/supportBundle", "true",
       "true", "false", ""},
      {"GetHotFixPath", [] { return NativeUtility::GetHotFixPath(3); }, "base/getGamePatchPath", "/patch", "/patch",
       "", R"({"type":3})"},
      {"StartDownload", [] { return B(NativeUtility::StartDownload("https://a.example/f", "t", "/f", "i", true)); },
       "download/startDownload", "", "true", "false",
       R"({"url":"https://a.example/f","title":"t","filePath":"/f","iconUrl":"i","restart":true})"},
      {"PauseDownload url", [] { return B(NativeUtility::PauseDownload("https://a.example/f")); },
       "download/pauseByUrl", "", "true", "false", R"({"url":"https://a.example/f"})"},
      {"CancelDownload path", [] { return B(NativeUtility::CancelDownload("/data/f.zip", true)); },
       "download/cancelByFilePath", "", "true", "false", R"({"filePath":"/data/f.zip","deleteFile":true})"},
      {"GetDownloadInfo path", [] { return NativeUtility::GetDownloadInfo("/data/f.zip"); },
       "download/getDownloadInfoByFilePath", R"("{\"p\":\"a\/b\\\\c\"}")", R"({"p":"a/b\\c"})", "",
       R"({"filePath":"/data/f.zip"})"},
      {"StartDownloadV1", [] { return B(NativeUtility::StartDownloadV1("u", "/f", "k")); }, "file/downloadFile", "",
       "true", "false", R"({"url":"u","filePath":"/f","spKey":"k"})"},
      {"CancelDownloadV1", [] { return B(NativeUtility::CancelDownloadV1("u", "k")); }, "file/cancelDownloadFile", "",
       "true", "false", R"({"filePath":"u","spKey":"k"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row needs its own host: two rows can share a route, and the count below expects this
    // row's two requests alone.
    host = FakeHost::Install();
    NativeAndroid::LookUpHostClasses();
    // Must run before ReplyData, because once a reply is registered the default can no longer be
    // seen.
    EXPECT_EQ(c.call(), c.fallback);  // no reply: the default
    host->ReplyData(c.route, c.reply);
    EXPECT_EQ(c.call(), c.result);
    auto requests = host->RequestsTo(c.route);
    // The unanswered call counts too, since it sends its request before falling back. The
    // assertion also guards the index 1 used next.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].query, c.query);
    EXPECT_EQ(requests[1].hasQuery, !c.query.empty());
  }
}

TEST_F(NativeFacadesTest, DirectCallsAndTheirDefaultsWithoutHandle) {
  // The host answers with text and GetAppAge turns "7" into the number 7.
  host->SetResult(FakeHost::kPlatformSystem, "getAppAge", std::string("7"));
  host->SetResult(FakeHost::kPlatformSystem, "getLanguage", std::string("fr"));
  EXPECT_EQ(NativeProtocol::GetAppAge(), 7);
  EXPECT_EQ(NativeProtocol::GetLanguage(), "fr");
  NativeProtocol::AddAd(ADLayout::TOP_CENTER, "code");
  NativeProtocol::AddLumekoWebView();
  NativeProtocol::ShowVerify(2, "place");
  // The enum value TOP_CENTER travels to the host as the plain integer 2.
  EXPECT_EQ(host->CallsTo("addAd")[0].args, (std::vector<Engine::Android::HostValue>{2}));
  EXPECT_EQ(host->CallsTo("openWebNavigator")[0].args, (std::vector<Engine::Android::HostValue>{std::string(), 0}));
  // This overload, taking a number and a place, is a direct call; the one taking a JSON text sends
  // the route business/showVerify instead.
  EXPECT_EQ(host->CallsTo("showVerify")[0].args, (std::vector<Engine::Android::HostValue>{2, std::string("place")}));

  // The typed forward hands back the host method's result as the type asked for.
  host->SetResult(FakeHost::kPlatformSystem, "getBoxChannelData", std::string("box"));
  EXPECT_EQ(NativeProtocol::CallStatic<std::string>("getBoxChannelData", {std::string("a"), 1}), "box");
  EXPECT_EQ(host->CallsTo("getBoxChannelData").back().args, (std::vector<Engine::Android::HostValue>{std::string("a"), 1}));

  // An exception thrown by the host method must not leave the facade. The log is cleared first so
  // that the message found is from this call.
  host->Throw(FakeHost::kPlatformSystem, "addAd", "host failed");
  log.clear();
  NativeProtocol::AddAd(ADLayout::TOP_CENTER);  // caught and logged
  EXPECT_TRUE(Logged("host failed"));

  host->RemoveClass(FakeHost::kPlatformSystem);
  // Removing the class is not enough: the handle found earlier has to be looked up again before
  // the facades see it as missing.
  NativeAndroid::LookUpHostClasses();
  // Earlier calls are wiped here so that the empty-calls check at the end covers what runs without
  // a handle.
  host->ClearRecords();
  log.clear();
  // Defaults belong to the facade and not to the host method: GetAppAge gives 5, whereas the typed
  // forward to the same getAppAge gives 0. Text differs too, with "" for the device model and no
  // value for the language.
  EXPECT_EQ(NativeProtocol::GetAppAge(), 5);
  EXPECT_EQ(NativeProtocol::GetDeviceModel(), "");
  EXPECT_EQ(NativeProtocol::GetLanguage(), std::nullopt);
  EXPECT_EQ(NativeProtocol::CallStatic<std::string>("getBoxChannelData"), std::nullopt);
  EXPECT_EQ(NativeProtocol::CallStatic<int>("getAppAge"), 0);
  // With no handle, StartSplash leaves two log messages in place of a host call.
  NativeProtocol::StartSplash();
  EXPECT_TRUE(Logged("开屏启动"));
  EXPECT_TRUE(Logged(" static void startSplash"));
  bool stored = false;
  // ShowVerify without a handle drops its handler, so the later OnVerifyCallback finds nothing of
  // this test's to run.
  NativeProtocol::ShowVerify(R"({"kind":"3"})", [&](const std::string&) { stored = true; });
  NativeProtocol::OnVerifyCallback("1");
  EXPECT_FALSE(stored);  // nothing stored, nothing sent
  EXPECT_TRUE(host->Calls().empty());
}

TEST_F(NativeFacadesTest, VerifyAndVideoHandlers) {
  // An empty reply is enough for the request to count as answered.
  host->ReplyData("business/showVerify", "");
  std::string answer;
  NativeProtocol::ShowVerify(R"({"kind":"3","place":"dl"})", [&](const std::string& t) { answer = t; });
  auto r = host->RequestsTo("business/showVerify");
  ASSERT_EQ(r.size(), 1u);
  // The caller's JSON goes out unchanged as the argument object.
  EXPECT_EQ(r[0].query, R"({"kind":"3","place":"dl"})");
  NativeProtocol::OnVerifyCallback("ok");
  EXPECT_EQ(answer, "ok");

  std::string movie;
  // Text that is not JSON does not stop the call: the route is still requested, without an
  // argument object, and the handler is kept for OnPlayMovieCallback. The same call also makes the
  // direct requestAdList call.
  NativeProtocol::PlayVideoList("not json", [&](const std::string& t) { movie = t; });
  EXPECT_EQ(host->CallsTo("requestAdList")[0].args, (std::vector<Engine::Android::HostValue>{std::string("16")}));
  EXPECT_FALSE(host->RequestsTo("video/playSpecifiedMv")[0].hasQuery);
  NativeProtocol::OnPlayMovieCallback("done");
  EXPECT_EQ(movie, "done");
}

// No caller narrows a reply's number: what no integer of its range holds is the caller's default.
TEST_F(NativeFacadesTest, IntegerViewsAreRangeChecked) {
  // asInt32 is the same value read with 32-bit bounds. No value means the number doesn't fit or
  // the JSON can't be read as one; null does read, as 0.
  struct Case {
    const char* json;
    std::optional<std::int64_t> asLong, asInt32;
  } cases[] = {
      {"7", 7, 7},
      {"\"12\"", 12, 12},
      {"2.5", 2, 2},  // ties to even
      {"3.5", 4, 4},
      {"true", 1, 1},
      {"null", 0, 0},
      {"4294967297", 4294967297, std::nullopt},
      {"-2147483649", -2147483649, std::nullopt},
      {"9223372036854775807", INT64_MAX, std::nullopt},
      {"1e19", std::nullopt, std::nullopt},
      {"-1e300", std::nullopt, std::nullopt},
      {"\"12abc\"", std::nullopt, std::nullopt},
      {"{}", std::nullopt, std::nullopt},
  };
  // 4294967297 is 2^32 + 1: it fits 64 bits, but cut to 32 it would turn into 1, so the bounded
  // view must give no value. 9223372036854775807 must come back exact, which a detour through a
  // double would spoil by rounding it to 2^63. Text is accepted when all of it is a number, so
  // "12" reads and "12abc" does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    J::Data v = J::Parse(c.json);
    EXPECT_EQ(J::AsLong(v), c.asLong);
    EXPECT_EQ(J::AsLong(v, INT32_MIN, INT32_MAX), c.asInt32);
  }

  // The limit follows from the division by 2^20. 2251799813685247 is 2^51 - 1 bytes, which rounds
  // down to 2147483647 MiB, the largest 32-bit int; one byte more gives 2^31 and is answered with
  // -1, like text that is no number. 1.5e6 bytes are about 1.43 MiB, so 1.
  struct SizeCase {
    const char* data;
    int mb;
  } sizes[] = {
      {"1572864", 1},
      {"1.5e6", 1},
      {"2251799813685247", 2147483647},  // the largest count whose MiB fit 32 bits
      {"2251799813685248", -1},
      {"1e19", -1},
      {"lots", -1},
  };
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.data);
    host->ReplyData("util/getSDAvailableSizeByte", c.data);
    EXPECT_EQ(NativeProtocol::GetSDCardAvailableSizeMB(), c.mb);
  }
}

TEST_F(NativeFacadesTest, AppConfigRamBeyond32BitsFailsTheStart) {
  host->ReplyData("base/getAppConfig", R"({"ram":4294967297,"isDebug":true})");
  // An out-of-range size is an error here, not a default. The reply says isDebug is true, so
  // IsDebug staying false shows that the failed start did not apply that setting either.
  EXPECT_THROW(Lumeko::App::Info::Initialize(), std::runtime_error);
  EXPECT_EQ(Lumeko::App::Info::DeviceRamSize, 0);  // not 1, as a truncation gave
  EXPECT_FALSE(Lumeko::App::Info::IsDebug);
}

TEST_F(NativeFacadesTest, AppConfigMapReadsNestedStrings) {
  // The data is a JSON text that itself holds an object, so it has to be parsed a second time to
  // reach the two members.
  host->ReplyData("base/getAppConfig", R"("{\"ram\":3,\"language\":\"zh\"}")");
  auto map = NativeUtility::GetAppConfig();
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(J::AsLong(map["ram"]), 3);
  // A valid reply that isn't an object gives an empty map instead of an exception.
  host->ReplyData("base/getAppConfig", "[1]");
  EXPECT_TRUE(NativeUtility::GetAppConfig().empty());
}

}  // namespace
