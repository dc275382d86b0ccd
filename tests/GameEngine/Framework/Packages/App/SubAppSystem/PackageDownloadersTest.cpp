// The package downloaders against the demo's package server on loopback nginx: the three downloaders
// side by side, the host downloaders' status handling over a scripted host, the iOS routes, and what an
// archive may and may not write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <set>

#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloader.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderAndroid.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderIOS.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleSubAppDownloaderSingle.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/PackageArchive.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DownloadErrorException.h"
#include "tests/GameEngine/Framework/Packages/App/SubAppSystem/PackageDownloadFixture.h"

namespace {

using namespace Lumeko::App;
namespace fs = std::filesystem;
using Lumeko::DownLoad::DownloadErrorException;
using Lumeko::DownLoad::ErrorType;
using Lumeko::Tests::ReadFileText;
using Lumeko::Tests::RunCommand;
using Lumeko::Tests::WriteFile;
namespace J = Lumeko::Modules::Native::HostJson;

// What a downloader reported, gathered through its callbacks.
struct Observed {
  int completions = 0, completeEvents = 0;
  std::optional<bool> result;
  std::string failure;  // the failure as the completion found it
  std::vector<float> progress;
  std::vector<std::string> starts, ends;
};

std::string KindAndMessage(const ISubAppDownloadDetail::Failure& f) {
  if (!f) return "none";
  if (auto* d = dynamic_cast<const DownloadErrorException*>(f.get())) return d->Message();
  return std::string("plain: ") + f->what();
}

class PackageDownloadersTest : public Lumeko::Testing::PackageDownloadFixture {
 protected:
  enum class Kind { Host, Single, Whole, IOS };

  std::shared_ptr<BundleSubAppDownloaderCore> Make(Kind kind, const std::string& id = kModule) {
    std::shared_ptr<BundleSubAppDownloaderCore> d;
    std::string root = ModuleRoot(id).string();
    switch (kind) {
      case Kind::Host: d = std::make_shared<BundleSubAppDownloaderAndroid>(id, root); break;
      case Kind::Single: d = std::make_shared<BundleSubAppDownloaderSingle>(id, root); break;
      case Kind::Whole: d = std::make_shared<BundleSubAppDownloader>(id, root); break;
      case Kind::IOS: d = std::make_shared<BundleSubAppDownloaderIOS>(id, root); break;
    }
    if (auto* b = dynamic_cast<BundleSubAppDownloaderBase*>(d.get())) {
      b->TimeStep = 10;
      b->PercentStep = 0.01f;
    }
    return d;
  }
  // Callbacks that write into `seen`, then the batch; pumps until the completion (or `limit`).
  void Run(const std::shared_ptr<BundleSubAppDownloaderCore>& d, Observed& seen,
           std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    Start(d, seen);
    EXPECT_TRUE(Pump([&] { return seen.completions > 0; }, limit));
  }
  void Start(const std::shared_ptr<BundleSubAppDownloaderCore>& d, Observed& seen) {
    std::weak_ptr<BundleSubAppDownloaderCore> weak = d;
    d->SetCallbacks([&seen](float p) { seen.progress.push_back(p); },
                    [&seen, weak](bool ok) {
                      ++seen.completions;
                      seen.result = ok;
                      if (auto self = weak.lock()) seen.failure = KindAndMessage(self->Exception());
                    });
    d->SetSetpCallbacks([&seen](const std::string& k) { seen.starts.push_back(k); },
                        [&seen](const std::string& k) { seen.ends.push_back(k); });
    d->AddComplete([&seen] { ++seen.completeEvents; });
    d->StartDownload().Forget();
  }
  // The module folder against the three archives unpacked by `unzip`, the record aside.
  void ExpectSameAsUnzip(const std::string& id = kModule) {
    fs::path ref = tmp.Path() / "unzip-ref";
    fs::remove_all(ref);
    fs::create_directories(ref);
    for (const char* key : {"base", "code", "en"}) {
      auto r = RunCommand("unzip -q -o '" + (server_->Root() / id / (std::string(key) + ".zip")).string() + "' -d '" +
                          ref.string() + "'");
      ASSERT_EQ(r.exitCode, 0);
    }
    auto diff = RunCommand("diff -r -x app.version.json -x keep.txt '" + ref.string() + "' '" + ModuleRoot(id).string() + "'");
    EXPECT_EQ(diff.exitCode, 0) << diff.out;
  }
  std::string ServerHash(const std::string& key) {
    auto server = BundleSubAppData::GetSubAppData(kModule);
    for (const auto& f : server->GetDownloadFiles("en", false))
      if (f.Key == key) return f.FileHash.value_or("");
    return "";
  }
  std::vector<std::string> StartedUrls() {
    std::vector<std::string> out;
    for (const auto& r : host_->RequestsTo("download/startDownload"))
      out.push_back(J::AsText(J::Member(J::Parse(r.query), "url")).value_or(""));
    return out;
  }
};

// Side by side: transfer, step callbacks, when the record is written, when archives are unpacked, the
// module folder of an out-of-date "base", the engine's time-out default after success, and what an
// empty batch reports.
TEST_F(PackageDownloadersTest, TheThreeDownloadersInstallTheModuleEachTheirWay) {
  struct Case {
    Kind kind;
    const char* name;
    bool steps;                // step callbacks for base, code, en
    bool recordPerEntry;       // a record reading "not done" is seen during the batch
    bool unzipAfterLastFile;   // the first unpack waits for every file
    bool keepsFolder;          // an out-of-date "base" leaves the module folder
    float timeoutAfter;        // DL.defaultRequestTimeout after success
    const char* empty;         // the report of a batch with nothing to do
  } cases[] = {
      {Kind::Host, "host", true, true, false, false, 5, "[DataEmpty] 没有下载内容"},
      {Kind::Single, "single", true, true, false, false, 5, "[DataEmpty] 没有下载内容"},
      {Kind::Whole, "whole", false, false, true, true, 10, "plain: 没有可以下载的内容"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Serve();
    ASSERT_TRUE(LoadList());
    WriteFile(ModuleRoot() / "keep.txt", "installed before");
    WriteFile(ModuleRoot() / "app.version.json", R"({"IsDownloadDone":1,"KeyHashs":[{"Key":"base","FileHash":"old"}]})");

    auto d = Make(c.kind);
    Observed seen;
    bool sawNotDone = false, unzippedEarly = false;
    std::vector<int> unzips;
    each_ = [&] {
      if (auto r = Record(); r && r->IsDownloadDone == 0) sawNotDone = true;
      if (d->unzipPercent > 0 && (unzips.empty() || unzips.back() != d->unzipPercent)) {
        unzips.push_back(d->unzipPercent);
        if (d->finishedSize < d->totalSize) unzippedEarly = true;
      }
    };
    Run(d, seen);
    each_ = nullptr;
    ASSERT_EQ(seen.result, true) << KindAndMessage(d->Exception());
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(seen.completeEvents, 1);
    EXPECT_TRUE(d->IsDone());
    EXPECT_FLOAT_EQ(d->Progress(), 1.0f);
    ExpectSameAsUnzip();
    auto record = Record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->IsDownloadDone, 1);
    for (const char* key : {"base", "code", "en"}) EXPECT_EQ(record->GetMD5(key), ServerHash(key)) << key;
    auto keys = std::vector<std::string>{"base", "code", "en"};
    EXPECT_EQ(seen.starts, c.steps ? keys : std::vector<std::string>{});
    EXPECT_EQ(seen.ends, c.steps ? keys : std::vector<std::string>{});
    EXPECT_EQ(sawNotDone, c.recordPerEntry);
    EXPECT_EQ(unzips, (std::vector<int>{33, 66, 100}));  // sampled per frame, each seen once
    EXPECT_EQ(!unzippedEarly, c.unzipAfterLastFile);
    EXPECT_EQ(fs::exists(ModuleRoot() / "keep.txt"), c.keepsFolder);
    EXPECT_FLOAT_EQ(Lumeko::DownLoad::DL::defaultRequestTimeout, c.timeoutAfter);
    for (std::size_t i = 1; i < seen.progress.size(); ++i) EXPECT_GE(seen.progress[i], 0.0f);

    // Complete now: nothing to download.
    auto again = Make(c.kind);
    Observed second;
    Run(again, second);
    EXPECT_EQ(second.result, false);
    EXPECT_EQ(KindAndMessage(again->Exception()), c.empty);
    EXPECT_TRUE(second.starts.empty());
  }
}

TEST_F(PackageDownloadersTest, ProgressIsTheWeightedShareOfDownloadAndUnpack) {
  struct Case {
    int down, unzip;
    float progress;
  } cases[] = {{0, 0, 0}, {100, 0, 0.8f}, {50, 50, 0.5f}, {100, 33, 0.866f}, {100, 100, 1}, {250, 0, 1}, {-40, 0, 0}};
  auto d = Make(Kind::Host);
  for (const Case& c : cases) {
    d->downPercent = c.down;
    d->unzipPercent = c.unzip;
    EXPECT_NEAR(d->Progress(), c.progress, 1e-5) << c.down << "/" << c.unzip;
  }
}

// The host reports progress only when it rose by more than PercentStep since the highest report.
TEST_F(PackageDownloadersTest, TheHostDownloaderReportsOnlyRisingProgress) {
  Serve("--slow slow --pad 300000");
  ASSERT_TRUE(LoadList());
  auto d = Make(Kind::Host);
  Observed seen;
  Run(d, seen);
  ASSERT_EQ(seen.result, true) << KindAndMessage(d->Exception());
  ASSERT_GE(seen.progress.size(), 3u);
  for (std::size_t i = 1; i < seen.progress.size(); ++i)
    EXPECT_GT(seen.progress[i] - seen.progress[i - 1], 0.01f - 1e-6f) << i;
}

// A scripted host: the statuses of each poll in turn ("" answers no status, "DONE" puts the real
// archive in place and reports it complete).
class ScriptedHostTest : public PackageDownloadersTest {
 protected:
  void Script(std::vector<std::string> statuses) {
    statuses_ = std::move(statuses);
    next_ = 0;
    host_->OnRoute("download/startDownload", [this](const FakeHost::Request& r) -> std::optional<std::string> {
      auto args = J::Parse(r.query);
      url_ = J::AsText(J::Member(args, "url")).value_or("");
      path_ = J::AsText(J::Member(args, "filePath")).value_or("");
      return std::string(R"({"status":1,"message":"","data":""})");
    });
    host_->OnRoute("download/getDownloadInfoByFilePath", [this](const FakeHost::Request&) -> std::optional<std::string> {
      std::string s = statuses_.empty() ? "" : statuses_[std::min(next_++, statuses_.size() - 1)];
      if (s.empty()) return std::string(R"({"status":0,"message":"unknown","data":""})");
      if (s == "DONE") {
        std::string rel = url_.substr(url_.find("/", url_.find("//") + 2) + 1);
        fs::copy_file(server_->Root() / rel, path_, fs::copy_options::overwrite_existing);
        s = R"({"progress":100,"downloadState":5,"errorCode":0})";
      }
      return R"({"status":1,"message":"","data":)" + FakeHost::Quote(s) + "}";
    });
  }
  std::vector<std::string> statuses_;
  std::size_t next_ = 0;
  std::string url_, path_;
};

TEST_F(ScriptedHostTest, HostStatusesEndThePollAsTheHostReportsThem) {
  const std::string fail = R"({"progress":10,"downloadState":4,"errorCode":)";
  struct Case {
    const char* name;
    std::vector<std::string> statuses;
    const char* outcome;  // "ok" or the failure's message
  } cases[] = {
      {"not JSON, then done", {"{not json", "\"just text\"", "DONE"}, "ok"},
      {"no status, then progress, then done", {"", R"({"progress":50,"downloadState":1,"errorCode":0})", "DONE"}, "ok"},
      {"connection lost", {fail + "-999}"}, "[HttpError] 网络异常"},
      {"other network failure", {fail + "-1005}"}, "[HttpError] 网络异常"},
      {"idle time-out", {fail + "408}"}, "[Timeout] 下载超时"},
      {"server error", {fail + "500}"}, "[UnKown] 下载错误:500"},
      {"failure without a code", {fail + "0}"}, "[UnKown] 下载错误:0"},
  };
  Serve();
  ASSERT_TRUE(LoadList());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(ModuleRoot());
    Script(c.statuses);
    auto d = Make(Kind::Host);
    Observed seen;
    Run(d, seen);
    EXPECT_EQ(seen.completions, 1);
    if (std::string(c.outcome) == "ok") EXPECT_EQ(seen.result, true) << seen.failure;
    else EXPECT_EQ(seen.failure, c.outcome);
  }
}

TEST_F(ScriptedHostTest, AHostThatForgetsTheDownloadEndsThePollAfter300Polls) {
  Serve();
  ASSERT_TRUE(LoadList());
  Script({""});
  auto d = Make(Kind::Host);
  Observed seen;
  Run(d, seen);
  EXPECT_EQ(KindAndMessage(d->Exception()), "[Timeout] 下载超时");
  EXPECT_EQ(next_, static_cast<std::size_t>(BundleSubAppDownloaderNative::kMaxPollsWithoutStatus));
}

// Once the download has reported a failure (or was stopped), no further address is started: nobody would
// cancel that host download, and it could overwrite a retry's archive.
TEST_F(ScriptedHostTest, AReportedOrStoppedDownloadStartsNoFurtherAddress) {
  Serve("--fault missing");
  ASSERT_TRUE(LoadList());
  fs::create_directories(ModuleRoot());
  WriteFile(ModuleRoot() / "app.version.json",
            R"({"IsDownloadDone":1,"KeyHashs":[{"Key":"base","FileHash":")" + ServerHash("base") + R"("},)"
            R"({"Key":"en","FileHash":")" + ServerHash("en") + R"("}]})");
  // Only "code" is out of date, with two addresses: the first fails.
  Script({R"({"progress":0,"downloadState":4,"errorCode":404})"});
  auto d = Make(Kind::Host);
  Observed seen;
  Run(d, seen);
  EXPECT_EQ(seen.failure, "[UnKown] 下载错误:404");
  Pump([] { return false; }, std::chrono::milliseconds(300));
  ASSERT_EQ(StartedUrls().size(), 1u);
  EXPECT_NE(StartedUrls()[0].find("/missing/"), std::string::npos);

  // Stopped while its status reads "running": no start after the stop either.
  host_->ClearRecords();
  Script({R"({"progress":5,"downloadState":1,"errorCode":0})"});
  auto stopped = Make(Kind::Host);
  Observed s2;
  Start(stopped, s2);
  ASSERT_TRUE(Pump([&] { return next_ >= 2; }));
  stopped->Stop();
  Pump([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(StartedUrls().size(), 1u);
  EXPECT_EQ(s2.completions, 1);
  EXPECT_EQ(s2.failure, "[Cancelled] 下载被主动取消");
  auto cancels = host_->RequestsTo("download/cancelByFilePath");
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(J::AsText(J::Member(J::Parse(cancels[0].query), "filePath")), (Archives() / "code.zip").string());
  EXPECT_FALSE(J::AsBool(J::Member(J::Parse(cancels[0].query), "deleteFile")));
}

// Stop reports once; a second Stop or Dispose calls nothing. Dispose keeps the step-start callback.
TEST_F(ScriptedHostTest, StopReportsOneCancelledFailure) {
  Serve();
  ASSERT_TRUE(LoadList());
  Script({R"({"progress":5,"downloadState":1,"errorCode":0})"});
  auto d = Make(Kind::Host);
  Observed seen;
  Start(d, seen);
  ASSERT_TRUE(Pump([&] { return next_ >= 1; }));
  d->Stop();
  d->Stop();
  d->Dispose();
  Pump([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(seen.completions, 1);
  EXPECT_EQ(seen.completeEvents, 1);
  EXPECT_EQ(seen.result, false);
  EXPECT_EQ(seen.failure, "[Cancelled] 下载被主动取消");
  // The step's next poll saw the cancel: a later report replaces only Exception.
  EXPECT_EQ(KindAndMessage(d->Exception()), "[Cancelled] 下载被取消");
  EXPECT_EQ(Record()->GetMD5("base"), "");  // the interrupted entry reads out of date
}

TEST_F(PackageDownloadersTest, TheIosDownloaderSpeaksItsOwnRoutes) {
  Serve();
  ASSERT_TRUE(LoadList());
  auto d = Make(Kind::IOS);
  Observed seen;
  Run(d, seen);
  // Its host's status answer is empty (a stub): the poll bound ends it.
  EXPECT_EQ(KindAndMessage(d->Exception()), "[Timeout] 下载超时");
  auto starts = host_->RequestsTo("file/downloadFile");
  ASSERT_EQ(starts.size(), 1u);
  auto args = J::Parse(starts[0].query);
  EXPECT_EQ(J::AsText(J::Member(args, "url")), server_->BaseUrl() + "/DemoForest/base.zip");
  EXPECT_EQ(J::AsText(J::Member(args, "filePath")), (Archives() / "base.zip").string());
  EXPECT_EQ(J::AsText(J::Member(args, "spKey")), "DemoForest_base");
  EXPECT_TRUE(host_->RequestsTo("download/startDownload").empty());

  auto stopped = Make(Kind::IOS);
  Observed s2;
  Start(stopped, s2);
  ASSERT_TRUE(Pump([&] { return host_->RequestsTo("file/downloadFile").size() == 2; }));
  stopped->Stop();
  auto cancels = host_->RequestsTo("file/cancelDownloadFile");
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(J::AsText(J::Member(J::Parse(cancels[0].query), "filePath")), "DemoForest_base");
  EXPECT_EQ(J::AsText(J::Member(J::Parse(cancels[0].query), "spKey")), "");
}

// With "base" and "en" out of date and "code" current, the module folder goes with "base", so "code" must
// come again too.
TEST_F(PackageDownloadersTest, AnOutOfDateBaseBringsBackEveryEntry) {
  Serve();
  ASSERT_TRUE(LoadList());
  WriteFile(ModuleRoot() / "LuaScripts/App/Main.lua", "-- installed code");
  WriteFile(ModuleRoot() / "app.version.json", R"({"IsDownloadDone":1,"KeyHashs":[{"Key":"base","FileHash":"old"},)"
                                                   R"({"Key":"code","FileHash":")" + ServerHash("code") + R"("},)"
                                                   R"({"Key":"en","FileHash":"old"}]})");
  for (Kind kind : {Kind::Host, Kind::Single}) {
    auto d = Make(kind);
    Observed seen;
    Run(d, seen);
    ASSERT_EQ(seen.result, true) << KindAndMessage(d->Exception());
    EXPECT_EQ(seen.starts, (std::vector<std::string>{"base", "code", "en"}));
    EXPECT_TRUE(Lumeko::SubAppSys::SubAppManageUtil::WillDownloadFiles(kModule, ModuleRoot().string()).empty());
    ExpectSameAsUnzip();
    auto r = *Record();
    r.SetMD5("base", "old");
    r.SetMD5("en", "old");
    Lumeko::SubAppSys::SubAppManageUtil::SaveData(ModuleRoot().string(), r);
  }
}

// The host checks nothing: an archive whose bytes are not the listed ones is deleted and never unpacked.
TEST_F(PackageDownloadersTest, AHostArchiveThatIsNotTheListedOneIsNotUnpacked) {
  Serve("--fault tampered");
  ASSERT_TRUE(LoadList());
  auto d = Make(Kind::Host);
  Observed seen;
  Run(d, seen);
  EXPECT_EQ(seen.completions, 1);
  EXPECT_EQ(KindAndMessage(d->Exception()), "[ChecksumMismatch] 校验码验证失败");
  EXPECT_FALSE(fs::exists(Archives() / "base.zip"));
  EXPECT_FALSE(fs::exists(ModuleRoot() / "entries.json"));
  EXPECT_EQ(Record()->GetMD5("base"), "");
  EXPECT_EQ(Record()->IsDownloadDone, 0);
}

// A damaged archive whose hash is listed: one failure, the archive kept, the entry still out of date.
TEST_F(PackageDownloadersTest, ADamagedArchiveEndsTheBatchAndStays) {
  Serve("--fault truncated");
  ASSERT_TRUE(LoadList());
  for (Kind kind : {Kind::Host, Kind::Single}) {
    auto d = Make(kind);
    Observed seen;
    Run(d, seen);
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(seen.result, false);
    EXPECT_TRUE(fs::exists(Archives() / "base.zip"));
    EXPECT_EQ(Record()->GetMD5("base"), "");
    EXPECT_EQ(seen.ends, std::vector<std::string>{});
    fs::remove_all(Archives());
  }
}

// A stopped in-process step disposes its engine job: nothing writes the archive path after the stop.
TEST_F(PackageDownloadersTest, AStoppedEngineStepLeavesNoJobWritingTheArchive) {
  Serve("--slow slow --pad 3000000", {kModule}, "300k");
  ASSERT_TRUE(LoadList());
  for (Kind kind : {Kind::Single, Kind::Whole}) {
    fs::remove_all(Archives());
    auto d = Make(kind);
    Observed seen;
    Start(d, seen);
    const fs::path archive = Archives() / "base.zip";
    ASSERT_TRUE(Pump([&] {
      std::error_code ec;
      return fs::file_size(archive, ec) > 100000 && !ec;
    }));
    d->Stop();
    Pump([] { return false; }, std::chrono::milliseconds(300));  // the step sees the stop and ends
    std::error_code ec;
    auto at = fs::file_size(archive, ec);
    Pump([] { return false; }, std::chrono::milliseconds(800));
    EXPECT_EQ(fs::file_size(archive, ec), at);
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(seen.failure, "[Cancelled] 下载被主动取消");
  }
}

TEST_F(PackageDownloadersTest, WithoutTheDownloadModuleAnEngineStepReportsAnInternalError) {
  Serve();
  ASSERT_TRUE(LoadList());
  Lumeko::App::Util::Bootstrapper::ClearForTests();  // "DL" cannot start
  Lumeko::DownLoad::DL::ResetForTests();
  auto d = Make(Kind::Single);
  Observed seen;
  Run(d, seen);
  EXPECT_EQ(seen.completions, 1);
  EXPECT_NE(KindAndMessage(d->Exception()).find("[InternalError]"), std::string::npos);
}

TEST_F(PackageDownloadersTest, AnEntryWithoutAnAddressIsReportedByItsKey) {
  Serve();
  ASSERT_TRUE(LoadList());
  BundleSubAppData::ServerData->SubApps[0].LangResources[0].DownloadUrls.clear();
  fs::create_directories(ModuleRoot());
  WriteFile(ModuleRoot() / "app.version.json", R"({"IsDownloadDone":1,"KeyHashs":[{"Key":"base","FileHash":")" +
                                                   ServerHash("base") + R"("},{"Key":"code","FileHash":")" +
                                                   ServerHash("code") + R"("}]})");
  for (Kind kind : {Kind::Host, Kind::Single, Kind::Whole}) {
    auto d = Make(kind);
    Observed seen;
    Run(d, seen);
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(KindAndMessage(d->Exception()), "[InternalError] 没有下载地址: en");
  }
}

// Entries that climb out of the module folder, or carry a root of their own, are not written; a link
// entry becomes a plain file holding its target's name.
TEST_F(PackageDownloadersTest, ArchiveEntriesStayInsideTheModuleFolder) {
  Serve("--fault climbing");
  ASSERT_TRUE(LoadList());
  auto d = Make(Kind::Host);
  Observed seen;
  Run(d, seen);
  ASSERT_EQ(seen.result, true) << KindAndMessage(d->Exception());
  for (const fs::path& outside : {data_ / "Kv2App" / "x", data_ / "x", fs::path("/x"), tmp.Path() / "x"})
    EXPECT_FALSE(fs::exists(outside)) << outside;
  struct stat st {};
  ASSERT_EQ(::lstat((ModuleRoot() / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFileText(ModuleRoot() / "link"), "../../outside");
  EXPECT_TRUE(fs::exists(ModuleRoot() / "entries.json"));
  EXPECT_GE(CountLog(Engine::LogType::Warning, "does not lie inside"), 3u);
}

TEST(PackageArchiveNames, OneSafeSegmentOfTheAddressElseTheKey) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://h:1/a/b.zip", "b.zip"},
      {"http://h:1/a/b.zip?sign=x/y.zip", "b.zip"},
      {"http://h/x.zip#part", "x.zip"},
      {"http://h/a/b%20c.zip", "b c.zip"},
      {"http://h/a/", "en.zip"},
      {"http://h", "en.zip"},
      {"http://h/a/..", "en.zip"},
      {"http://h/a/%2e%2e", "en.zip"},
      {"http://h/a/b%2Fc.zip", "en.zip"},
      {"http://h/a/b%5Cc.zip", "en.zip"},
      {"http://h/a/b%00.zip", "en.zip"},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageArchive::FileName(c.url, "en").value_or("<none>"), c.name) << c.url;
  EXPECT_FALSE(PackageArchive::FileName("http://h/", "../k"));
}

}  // namespace
