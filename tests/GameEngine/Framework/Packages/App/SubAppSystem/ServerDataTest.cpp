// The sub-package server list: the request through a host that relays to a loopback nginx, the model and
// its stored copy, and the store's questions to it (files still to download, completeness, updates,
// banner), as tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleServerInfo.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppData.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppManager.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/CacheModulesCtrl.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppResponseData.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppManageUtil.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Net/HttpClient.h"
#include "tests/GameEngine/Framework/Packages/Net/Runtime/NetFixture.h"
#include "tests/Support/FakeHost/FakeHostPrefs.h"
#include "tests/Support/FakeHost/FakeHostRelay.h"
#include "tests/Support/Nginx/NginxServer.h"
#include "tests/Support/Files/Files.h"

namespace fs = std::filesystem;
using namespace Lumeko::App;
using Lumeko::LKJson;
using Engine::Android::Testing::FakeHost;
using Engine::Android::Testing::FakeHostPrefs;
using Lumeko::SubAppSys::SubAppManageUtil;
namespace J = Lumeko::Modules::Native::HostJson;

namespace {

// One sub-package in the server's shape: base, code, "en" and "zh" files and a segment.
std::string Package(const std::string& id, const std::string& ver, const std::string& minMain, const std::string& fun) {
  // Leaves the surrounding braces to the caller, since base, language and segment objects each put
  // other members beside these three. The code file has its own member names and is written by
  // hand below.
  auto file = [](const std::string& md5, long long size, const std::string& url) {
    return R"("fileMD5":")" + md5 + R"(","fileSize":)" + std::to_string(size) + R"(,"fileUrlData":[{"fileUrl":")" + url + R"("}])";
  };
  // The sizes differ so that a total shows which files were counted: base 100, code 20, en 3, zh
  // 4, s1 5, so base, code and en make 123. The last argument goes in unquoted, so it must be JSON
  // itself: null or an object.
  return R"({"packageIdent":")" + id + R"(","packageScence":"S","name":"N","coverUrl":"c.png",)"
         R"("subPackageFileInfo":{"subPackageVerCode":")" + ver + R"(","minGEVerCode":")" + minMain +
         R"(","dimensionID":"7",)" + file("b1", 100, "http://x/b") +
         R"(,"codeFileMD5":"c1","codeFileSize":20,"codeFileUrlData":[{"fileUrl":"http://x/c"},{"fileUrl":"http://y/c"}]},)"
         R"("subPackageLangFileData":[{"lang":"en",)" + file("e1", 3, "http://x/e") + R"(},{"lang":"zh",)" +
         file("z1", 4, "http://x/z") + R"(}],"subPackageAncillaryFileData":[{"ancillaryCode":"s1",)" +
         file("s1", 5, "http://x/s") + "}],\"subPackageFunInfo\":" + fun + "}";
}
std::string Reply(const std::string& packages) { return R"({"packageName":"demo","subPackageData":[)" + packages + "]}"; }

// The classes under test keep their state in statics, so the fixture clears that state before and
// after a test and gives the test its own data folder and stored preferences.
class ServerDataTest : public Lumeko::Testing::NetFixture {
 protected:
  void SetUp() override {
    // Has to run first: the fake preferences on the next line are built on the host that the base
    // fixture provides.
    NetFixture::SetUp();
    prefs_ = std::make_unique<FakeHostPrefs>(*host_);
    BundleSubAppData::ResetForTests();
    BuildInModulesCtrl::ResetForTests();
    CacheModulesCtrl::ResetForTests();
    BundleServerInfo::SetDefaultServer("");
    Info::Lang = "en";
    tmp_ = std::make_unique<Lumeko::Tests::TempDir>("lumeko-serverdata");
    data_ = tmp_->Path();
    // Module folders are looked up below this path, so it must name the same folder that SetMain
    // and Module write to.
    SubAppManageUtil::PersistantDataPath = data_.string();
    // Comes last because it writes the "Main" version file into the temporary folder made above.
    SetMain("1.2.0");
  }
  void TearDown() override {
    BundleSubAppData::ResetForTests();
    BuildInModulesCtrl::ResetForTests();
    // One test points this static at its own nginx, which is gone when that test ends, so the
    // setting is put back for the next one.
    BundleServerInfo::SetDefaultServer("");
    tmp_.reset();
    NetFixture::TearDown();
  }
  // Makes "Main" the sole built-in module, at the given version. The reset drops the former
  // "Main", so a test can call this once per table row to change the version.
  void SetMain(const std::string& version) {
    BuildInModulesCtrl::ResetForTests();
    auto main = std::make_shared<BuildInModule>();
    main->SubappID = "Main";
    main->FolderName = "Kv2App/Main";
    // The version file is written to the data folder just below, so the module must not be looked
    // for among the streaming assets.
    main->UseStreamingAssetsPath = false;
    Write(data_ / "Kv2App/Main/app.version.json", R"({"VersionCode":")" + version + "\"}");
    BuildInModulesCtrl::AddForTests(main);
  }
  static void Write(const fs::path& p, const std::string& s) { Lumeko::Tests::WriteFile(p, s); }
  // An installed module folder with its record.
  fs::path Module(const std::string& id, const std::optional<std::string>& record) {
    // The entries and catalog files are written on every call, so table rows differ in the version
    // record alone.
    fs::path root = data_ / "Kv2App" / id;
    Write(root / "entries.json", "[]");
    Write(root / "catalog_ab.json", "{}");
    // Without a record nothing is written, but a record from an earlier call is not deleted
    // either. Tables that reuse an id therefore remove the folder first.
    if (record) Write(root / "app.version.json", *record);
    return root;
  }
  // The client is a fixture member, so it stays alive while relayed requests are still running.
  void RelayToHttp() { Engine::Android::Testing::RelayGetsOverHttp(*host_, client_); }
  // Runs RequestForSuccess to its end; nothing when it failed with an error.
  std::optional<bool> Request(std::string* error = nullptr) {
    // Has three outcomes: true or false from a task that ended normally, and nullopt with the
    // exception's text when Result() throws.
    auto task = BundleSubAppData::RequestForSuccess("", "X2", "");
    // The wait is longer than the 10 seconds after which a relayed request expires, so a slow
    // server ends the task and not this limit. EXPECT is used because gtest's ASSERT macros need a
    // function that returns void.
    EXPECT_TRUE(PumpUntil([&] { return task.IsDone(); }, std::chrono::seconds(15)));
    try {
      return task.Result();
    } catch (const std::exception& e) {
      if (error) *error = e.what();
      return std::nullopt;
    }
  }

  // Held by pointer so that the folder is created in SetUp and removed in TearDown, not with the
  // fixture object.
  std::unique_ptr<Lumeko::Tests::TempDir> tmp_;
  fs::path data_;
  std::unique_ptr<FakeHostPrefs> prefs_;
  Engine::Net::HttpClient client_;
};

TEST_F(ServerDataTest, RequestQueryModelAndStoredCopy) {
  Lumeko::Tests::NginxServer nginx;
  // nginx serves this as a plain file and ignores the query when it looks the file up, so the
  // reply is the same for any parameters. The query is checked through the access log instead.
  nginx.WriteFile("VornixPackage/GetVornixSubPackageData", Reply(Package("Far", "2.0.0", "1.0", "null")));
  // This address ends in a slash, while the ones in the failure test do not. Both forms must lead
  // to the same request path.
  host_->ReplyData("base/getBaseUrl", nginx.BaseUrl() + "/");
  RelayToHttp();
  // Set after SetUp chose "en", so the zh in the logged query shows that the language is read when
  // the request is made.
  Info::Lang = "zh";
  ASSERT_EQ(Request(), std::optional<bool>(true));
  // The query: every parameter as text, the "Main" version in its plain dotted form.
  auto line = nginx.AccessLog();
  // The space after zh ends the address in the log line, which proves that no parameter follows
  // Lang. The one "Main" version fills both version parameters.
  EXPECT_NE(line.find("/VornixPackage/GetVornixSubPackageData?PackageCode=&DimensionID=3&GECocos2DVerCode=1.2.0"
                      "&GeUnity2DVerCode=1.2.0&ResourceTypeCode=X2&Lang=zh "),
            std::string::npos)
      << line;
  auto base = host_->RequestsTo("base/getBaseUrl");
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0].query, R"({"type":"2"})");
  // The stored copy is the model as the JSON library writes it.
  EXPECT_EQ(prefs_->Get(BundleSubAppData::SAVE_KEY).value_or(""),
            R"({"SubApps":[{"Id":"Far","DimensionID":"7","Scene":"S","Name":"N","CoverImageUrl":"c.png","VersionCode":"2.0.0",)"
            R"("LowestMainVersion":"1.0","DefaultResource":{"FileHash":"b1","FileSize":100,"DownloadUrls":["http://x/b"]},)"
            R"("CodeResource":{"FileHash":"c1","FileSize":20,"DownloadUrls":["http://x/c","http://y/c"]},"SubPackageFunInfo":null,)"
            R"("LangResources":[{"Key":"en","FileHash":"e1","FileSize":3,"DownloadUrls":["http://x/e"]},)"
            R"({"Key":"zh","FileHash":"z1","FileSize":4,"DownloadUrls":["http://x/z"]}],)"
            R"("SegmentResources":[{"Key":"s1","FileHash":"s1","FileSize":5,"DownloadUrls":["http://x/s"]}]}]})");
  // A later run finds the stored copy before it asks the server.
  BundleSubAppData::ResetForTests();
  // The reset emptied the memory, so this record can come only from the stored text. Both code
  // addresses must return in their order.
  auto far = BundleSubAppData::GetSubAppData("Far");
  ASSERT_TRUE(far);
  EXPECT_EQ(far->CodeResource.DownloadUrls, (std::vector<std::string>{"http://x/c", "http://y/c"}));
  // Writing the reread model gives the same text again, so null members and the order of the lists
  // survive a round trip.
  EXPECT_EQ(LKJson::Serialize(BundleSubAppData::ServerData->ToJson()), prefs_->Get(BundleSubAppData::SAVE_KEY));
}

TEST_F(ServerDataTest, FailedRequestsChangeNothing) {
  // Only the /err path is answered by a rule. The other paths are files, and /missing has none,
  // which gives the 404.
  Lumeko::Tests::NginxServer nginx("location = /err/VornixPackage/GetVornixSubPackageData { return 500; }");
  nginx.WriteFile("ok/VornixPackage/GetVornixSubPackageData", Reply(Package("Far", "2.0.0", "1.0", "null")));
  nginx.WriteFile("notjson/VornixPackage/GetVornixSubPackageData", "<html>");
  nginx.WriteFile("noarray/VornixPackage/GetVornixSubPackageData", R"({"packageName":"x"})");
  // The other arrays are present, though empty, so the missing language array is the one thing
  // left to complain about.
  nginx.WriteFile("nolang/VornixPackage/GetVornixSubPackageData",
                  R"({"subPackageData":[{"packageIdent":"A","subPackageFileInfo":{"fileUrlData":[],"codeFileUrlData":[]},"subPackageAncillaryFileData":[]}]})");
  RelayToHttp();
  host_->ReplyData("base/getBaseUrl", nginx.BaseUrl() + "/ok");
  ASSERT_EQ(Request(), std::optional<bool>(true));
  // A first successful request provides the list and the stored text that each failing row must
  // leave as they were.
  const std::string stored = prefs_->Get(BundleSubAppData::SAVE_KEY).value_or("");
  // A bad status or a reply that is not JSON ends in false. JSON without a required array makes
  // the task throw, and the error column is the member name expected in the exception's text.
  struct Case {
    const char* name;
    const char* path;
    std::optional<bool> result;
    const char* error;
  } cases[] = {
      {"404", "/missing", false, ""},
      {"500", "/err", false, ""},
      {"reply not JSON", "/notjson", false, ""},
      {"reply without the array", "/noarray", std::nullopt, "subPackageData"},
      {"record without its language array", "/nolang", std::nullopt, "subPackageLangFileData"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_->ReplyData("base/getBaseUrl", nginx.BaseUrl() + c.path);
    std::string error;
    EXPECT_EQ(Request(&error), c.result);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(prefs_->Get(BundleSubAppData::SAVE_KEY), stored);
    // The list in memory must survive too, not just the stored text.
    ASSERT_TRUE(BundleSubAppData::GetDataInfo("Far"));
  }
  // The script-facing forms turn a failed task into false.
  bool called = false, got = true;
  // The host still gives the /nolang address of the last row, so this request throws inside its
  // task. The flag starts as true so that a false can only have been written by the callback.
  BundleSubAppData::RequestForLua([&](bool ok) { called = true, got = ok; });
  ASSERT_TRUE(PumpUntil([&] { return called; }, std::chrono::seconds(15)));
  EXPECT_FALSE(got);
  // False after a failed request, although the loop above still found "Far". The flag therefore
  // does not tell whether a list is loaded.
  EXPECT_FALSE(BundleSubAppData::HasData);
}

// A server that answers too slowly: the relayed request expires after its 10 seconds and the list
// stays as it was.
TEST_F(ServerDataTest, ASlowServerExpires) {
  Lumeko::Tests::NginxServer nginx("location /slow/ { limit_rate 2k; }");
  // At 2 KB a second the 60000 spaces take about 29 seconds, well past the limit. Trailing spaces
  // keep the reply valid JSON, so time is the only reason for it to fail.
  nginx.WriteFile("slow/VornixPackage/GetVornixSubPackageData", Reply(Package("Far", "2.0.0", "1.0", "null")) +
                                                                 std::string(60000, ' '));
  host_->ReplyData("base/getBaseUrl", nginx.BaseUrl() + "/slow");
  RelayToHttp();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Request(), std::optional<bool>(false));
  auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound rules out an immediate error, the upper one a wait for the whole transfer.
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(15));
  EXPECT_FALSE(prefs_->Get(BundleSubAppData::SAVE_KEY));
  EXPECT_FALSE(BundleSubAppData::ServerData);
}

TEST_F(ServerDataTest, NoServerAtAllIsAnErrorAndNothingIsSent) {
  // Two ways of having no address: here the host gives no reply at all, below it replies with
  // empty data. Both must end in false, not in an exception.
  host_->Reply("base/getBaseUrl", std::nullopt);
  EXPECT_EQ(Request(), std::optional<bool>(false));
  host_->ReplyData("base/getBaseUrl", "");
  EXPECT_EQ(Request(), std::optional<bool>(false));
  // base/getRequest is the host call that would carry the request, so no record of it means that
  // neither attempt went out.
  EXPECT_TRUE(host_->RequestsTo("base/getRequest").empty());
  // Two failed attempts, but just one of them writes this line.
  EXPECT_EQ(CountLog(Engine::LogType::Log, "url get fail!"), 1u);
  // The setting stands in for the host.
  Lumeko::Tests::NginxServer nginx;
  // A list without any packages still counts as a successful reply.
  nginx.WriteFile("d/VornixPackage/GetVornixSubPackageData", Reply(""));
  RelayToHttp();
  // The host's last reply is still the one that failed above, so the address can only come from
  // this setting.
  BundleServerInfo::SetDefaultServer(nginx.BaseUrl() + "/d/");
  EXPECT_EQ(Request(), std::optional<bool>(true));
}

TEST_F(ServerDataTest, ResourceTypeAndParameters) {
  BundleServerInfo info;
  // Of these four, X4 alone is passed on as given. The match is case-sensitive, and the other
  // values fall back to X2.
  for (auto [given, sent] : {std::pair<const char*, const char*>{"X4", "X4"}, {"x4", "X2"}, {"", "X2"}, {"X3", "X2"}}) {
    auto q = info.GetParameters("pkg", given, "3.1");
    // The parameters are checked by position, in the order of the query: package code, dimension,
    // the two versions, then the resource type at index 4.
    EXPECT_EQ(q[4].second, sent) << given;
    EXPECT_EQ(q[0].second, "pkg");
    EXPECT_EQ(q[1].second, "3");
    EXPECT_EQ(q[2].second, "3.1");
  }
}

TEST_F(ServerDataTest, StoredCopiesThatDoNotRead) {
  // Each text fails one step deeper: no JSON, a root that is no object, a SubApps that is no
  // array, and a record whose LangResources is a number.
  for (const char* text : {"not json", "[1]", R"({"SubApps":{}})", R"({"SubApps":[{"LangResources":5}]})"}) {
    SCOPED_TRACE(text);
    BundleSubAppData::ResetForTests();
    prefs_->Set(BundleSubAppData::SAVE_KEY, text);
    EXPECT_FALSE(BundleSubAppData::GetSubAppData("Far"));
    EXPECT_FALSE(BundleSubAppData::ServerData);
    // A copy that cannot be read is left as it is, neither erased nor rewritten.
    EXPECT_EQ(prefs_->Get(BundleSubAppData::SAVE_KEY), text);
  }
}

// Puts the server list straight into memory, so these tests need neither nginx nor a relay.
class ServerListTest : public ServerDataTest {
 protected:
  void Serve(const std::string& packages) {
    // Goes through the same reply classes as a server's answer, so the tables also cover the
    // conversion to the model. The former list is replaced as a whole.
    BundleSubAppData::ServerData = std::make_shared<BundleSubAppDataModel>(
        BundleSubAppResponseData::FromJson(LKJson::DeserializeWithoutWrapper(Reply(packages)))->ToDataModel());
  }
  // Keeps the order of the list, so comparisons check order as well as content. A file without a
  // key shows up as "null".
  static std::string Keys(const std::vector<KeyResourceModel>& files) {
    std::string out;
    for (const auto& f : files) out += (out.empty() ? "" : ",") + f.Key.value_or("null");
    return out;
  }
};

TEST_F(ServerListTest, DownloadListsAndWhatIsStillMissing) {
  Serve(Package("Far", "2.0.0", "1.0", "null") + "," +
        R"({"packageIdent":"Bare","subPackageFileInfo":{"fileMD5":"","fileSize":1,"fileUrlData":[],"codeFileUrlData":[]},)"
        R"("subPackageLangFileData":[{"lang":"zht","fileMD5":"t","fileSize":1,"fileUrlData":[]}],"subPackageAncillaryFileData":[]})");
  auto far = BundleSubAppData::GetDataInfo("Far");
  ASSERT_TRUE(far);
  // The flag adds the segments: s1 appears in the list only when it is true. "Far" has no zht
  // file, and its list then holds no language file at all instead of falling back to en.
  EXPECT_EQ(Keys(far->GetDownloadFiles("en", false)), "base,code,en");
  EXPECT_EQ(Keys(far->GetDownloadFiles("zht", false)), "base,code");
  EXPECT_EQ(Keys(far->GetDownloadFiles("zh", true)), "base,code,zh,s1");
  // "Bare" has no code hash, so code is left out. Its zht file is listed although it has no
  // addresses, so addresses do not decide what is listed.
  EXPECT_EQ(Keys(BundleSubAppData::GetDataInfo("Bare")->GetDownloadFiles("zht", true)), "zht");

  // The language is "en" from SetUp, so a full download is 100 + 20 + 3 = 123 bytes. Hashes are
  // matched by key whatever their order, and compared with regard to case: B1 is not b1. A record
  // that does not read counts as no record.
  struct Case {
    const char* name;
    std::optional<std::string> record;
    const char* missing;
    std::int32_t size;
  } cases[] = {
      {"no record", std::nullopt, "base,code,en", 123},
      {"all current", R"({"KeyHashs":[{"Key":"en","FileHash":"e1"},{"Key":"base","FileHash":"b1"},{"Key":"code","FileHash":"c1"}]})", "", 0},
      {"one stale", R"({"KeyHashs":[{"Key":"base","FileHash":"old"},{"Key":"code","FileHash":"c1"},{"Key":"en","FileHash":"e1"}]})", "base", 100},
      {"hash case differs", R"({"KeyHashs":[{"Key":"base","FileHash":"B1"},{"Key":"code","FileHash":"c1"},{"Key":"en","FileHash":"e1"}]})", "base", 100},
      {"record does not read", "[5]", "base,code,en", 123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data_ / "Kv2App/Far");
    fs::path root = Module("Far", c.record);
    EXPECT_EQ(Keys(SubAppManageUtil::WillDownloadFiles("Far", root.string())), c.missing);
    EXPECT_EQ(SubAppManageUtil::GetModuleSizeByte("Far", root.string()), c.size);
  }
  // The folder exists, but the id is not in the server list, so there is nothing to download.
  EXPECT_TRUE(SubAppManageUtil::WillDownloadFiles("Unknown", (data_ / "Kv2App/Far").string()).empty());
}

TEST_F(ServerListTest, ModuleSizesAreSummedIn64BitsAndClamped) {
  // Has no language or segment files, so a module's size is just base plus code. None of these
  // modules is installed, so both files count in full.
  auto big = [](const std::string& id, long long base, long long code) {
    return R"({"packageIdent":")" + id + R"(","subPackageFileInfo":{"fileMD5":"b","fileSize":)" + std::to_string(base) +
           R"(,"fileUrlData":[{"fileUrl":"u"}],"codeFileMD5":"c","codeFileSize":)" + std::to_string(code) +
           R"(,"codeFileUrlData":[{"fileUrl":"u"}]},"subPackageLangFileData":[],"subPackageAncillaryFileData":[]})";
  };
  // A adds up to 2147483648, one above the 32-bit maximum, and is clamped. B adds up to exactly
  // 2147483647 and fits. In C each file alone exceeds 32 bits, so single sizes must be read as
  // 64-bit numbers too.
  Serve(big("A", 2147483647LL, 1) + "," + big("B", 2000000000LL, 147483647LL) + "," + big("C", 5000000000LL, 5000000000LL));
  BundleSubAppManager manager;
  EXPECT_EQ(manager.GetModuleSizeByte("A"), 2147483647);
  EXPECT_EQ(manager.GetModuleSizeByte("B"), 2147483647);
  EXPECT_EQ(manager.GetModuleSizeByte("C"), 2147483647);
}

TEST_F(ServerListTest, Completeness) {
  // Without a server list it is enough that the record has hashes for base and the current
  // language, whatever their values. With a list the hashes must match the server's, and code is
  // needed as well.
  struct Case {
    const char* name;
    const char* server;  // "" for no server list
    std::optional<std::string> record;
    bool complete;
  } cases[] = {
      {"no record file", "list", std::nullopt, false},
      {"hashes for base and language, no server list", "", R"({"KeyHashs":[{"Key":"base","FileHash":"x"},{"Key":"en","FileHash":"y"}]})", true},
      {"no language hash", "", R"({"KeyHashs":[{"Key":"base","FileHash":"x"}]})", false},
      {"stale against the server", "list", R"({"KeyHashs":[{"Key":"base","FileHash":"x"},{"Key":"en","FileHash":"y"}]})", false},
      {"current against the server", "list",
       R"({"KeyHashs":[{"Key":"base","FileHash":"b1"},{"Key":"code","FileHash":"c1"},{"Key":"en","FileHash":"e1"}]})", true},
      {"record does not read", "", "[1]", false},
  };
  BundleSubAppManager manager;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the list of the row before, so that rows without a server really run without one.
    BundleSubAppData::ResetForTests();
    if (*c.server) Serve(Package("Far", "2.0.0", "1.0", "null"));
    fs::remove_all(data_ / "Kv2App/Far");
    Module("Far", c.record);
    EXPECT_EQ(manager.CheckMD5("Far", false), c.complete);
  }
}

TEST_F(ServerListTest, TheMissingUploadToastInTheHostsDebugMode) {
  Info::IsDebug = true;
  // "Far" offers en and zh only, so with this language the server lacks the language file, which
  // is what the toast reports.
  Info::Lang = "zht";
  Serve(Package("Far", "2.0.0", "1.0", "null"));
  Module("Far", R"({"KeyHashs":[{"Key":"base","FileHash":"b1"},{"Key":"zht","FileHash":"t"}]})");
  BundleSubAppManager manager;
  EXPECT_FALSE(manager.CheckMD5("Far", true));  // "code" is still to download
  auto toasts = host_->RequestsTo("util/showToast");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(J::AsText(J::Member(J::Parse(toasts[0].query), "toastStr")), "后台zht未上传,请及时上传");
  // Forgets the first toast, so that the check below sees only what the second call sends.
  host_->ClearRecords();
  manager.CheckMD5("Far", false);
  EXPECT_TRUE(host_->RequestsTo("util/showToast").empty());
  // A static that this fixture's SetUp and TearDown do not touch, so the test puts it back itself.
  Info::IsDebug = false;
}

TEST_F(ServerListTest, NewerVersions) {
  struct Case {
    const char* name;
    const char* main;
    std::optional<std::string> server;  // the server's (version, lowest main); none: no server record
    std::optional<std::string> record;
    std::optional<bool> update;         // none: the task fails
  } cases[] = {
      {"no record", "1.2.0", std::nullopt, std::nullopt, true},
      {"record without version", "1.2.0", std::nullopt, R"({"VersionCode":" "})", true},
      {"record at 0.0.0", "1.2.0", std::nullopt, R"({"VersionCode":"0.0.0"})", true},
      {"no server record, main new enough", "1.2.0", std::nullopt, R"({"VersionCode":"1.0","LowestMainVersion":"1.1"})", false},
      {"no server record, main too old", "1.0.0", std::nullopt, R"({"VersionCode":"1.0","LowestMainVersion":"1.1"})", true},
      {"server newer", "1.2.0", "2.0.0|1.0", R"({"VersionCode":"1.9.9"})", true},
      {"server same", "1.2.0", "2.0.0|1.0", R"({"VersionCode":"2.0.0"})", false},
      {"server older", "1.2.0", "2.0.0|1.0", R"({"VersionCode":"2.0.0.1"})", false},
      {"main below the server's lowest", "1.2.0", "2.0.0|1.3", R"({"VersionCode":"2.0.0"})", true},
      {"server's lowest null", "1.2.0", "2.0.0|", R"({"VersionCode":"2.0.0"})", false},
      {"malformed record version", "1.2.0", "2.0.0|1.0", R"({"VersionCode":"2.x"})", std::nullopt},
      {"malformed server version", "1.2.0", "v2|1.0", R"({"VersionCode":"2.0"})", std::nullopt},
  };
  BundleSubAppManager manager;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMain(c.main);
    BundleSubAppData::ResetForTests();
    // An empty list, not a missing one, so rows without a server record test a loaded list that
    // lacks "Far".
    BundleSubAppData::ServerData = std::make_shared<BundleSubAppDataModel>();
    if (c.server) {
      auto bar = c.server->find('|');
      // MIN is only a filler, replaced two lines below. Package can write the lowest version only
      // as text, and one row needs it to be null.
      Serve(Package("Far", c.server->substr(0, bar), "MIN", "null"));
      std::string low = c.server->substr(bar + 1);
      BundleSubAppData::ServerData->SubApps[0].LowestMainVersion = low.empty() ? OptText() : OptText(low);
    }
    fs::remove_all(data_ / "Kv2App/Far");
    Module("Far", c.record ? c.record : std::optional<std::string>("{}"));
    // Only the record goes. The folder with its entries and catalog stays, so the module is there
    // but has no version.
    if (!c.record) fs::remove(data_ / "Kv2App/Far/app.version.json");
    auto task = manager.NeedsUpdate("Far");
    // The task is already done when it is returned, so no pumping is needed here.
    ASSERT_TRUE(task.IsDone());
    if (c.update) {
      EXPECT_EQ(task.Result(), *c.update);
    } else {
      // A malformed version does not throw from NeedsUpdate itself. The exception waits in the
      // task until Result() is called.
      EXPECT_THROW(task.Result(), std::invalid_argument);
    }
  }
  // Neither a folder nor a server record exists for this id, and the answer is false, unlike the
  // first row, where the folder exists without a record.
  auto task = manager.NeedsUpdate("NotInstalled");
  EXPECT_FALSE(task.Result());
}

TEST_F(ServerListTest, BannerOptions) {
  // funData is JSON text inside a JSON string, hence the escaped quotes, and has to be parsed a
  // second time. Without options the banner is on. Once options exist, only the number 1 keeps it
  // on: the text "1", a missing member or unreadable options turn it off.
  struct Case {
    const char* name;
    const char* fun;
    bool banner;
  } cases[] = {
      {"no options", "null", true},
      {"banner 1", R"({"configID":1,"funData":"{\"banner\":1}"})", true},
      {"banner 0", R"({"configID":1,"funData":"{\"banner\":0}"})", false},
      {"banner as text", R"({"configID":1,"funData":"{\"banner\":\"1\"}"})", false},
      {"no banner member", R"({"configID":1,"funData":"{\"x\":1}"})", false},
      {"options not JSON", R"({"configID":1,"funData":"banner"})", false},
      {"options an array", R"({"configID":1,"funData":"[1]"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(Package("Far", "1.0", "1.0", c.fun));
    EXPECT_EQ(BundleSubAppData::IsSubAppNeedBaner("Far"), c.banner);
  }
  // An id that is not in the list is treated like one without options.
  EXPECT_TRUE(BundleSubAppData::IsSubAppNeedBaner("NotListed"));
}

}  // namespace
