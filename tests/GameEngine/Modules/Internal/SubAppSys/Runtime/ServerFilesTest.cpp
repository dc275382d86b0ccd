// Server files and relayed server requests for scripts, against loopback nginx: one download per address,
// where files land (and where they never do), failures, and the relayed GET with its JSON parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/ServerFileDownload.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/ServerInfoData.h"
#include "Platform/Core/Application.h"
#include "Platform/Net/HttpClient.h"
#include "tests/GameEngine/Framework/Packages/Net/Runtime/NetFixture.h"
#include "tests/Support/FakeHost/FakeHostRelay.h"
#include "tests/Support/Nginx/NginxServer.h"
#include "tests/Support/Files/Files.h"

namespace fs = std::filesystem;
using Engine::Android::Testing::FakeHost;
using Lumeko::Modules::Addressable::AysncLoaderManger;
using Lumeko::Modules::SubAppSys::DownloadItem;
using Lumeko::Modules::SubAppSys::ServerFileDownload;
using Lumeko::Modules::SubAppSys::ServerInfoData;
namespace J = Lumeko::Modules::Native::HostJson;

namespace {

std::string Read(const fs::path& p) { return Lumeko::Tests::ReadFileText(p); }

// Each test runs against its own nginx, its own temporary cache folder and a newly initialized
// loader. A test starts downloads on files_, pumps frames through Settle until none is running,
// then reads what the callback recorded in calls_.
class ServerFilesTest : public Lumeko::Testing::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    cache_ = std::make_unique<Lumeko::Tests::TempDir>("lumeko-serverfiles");
    // The cache path sits one level below the temporary folder, so a file that climbs out of
    // SavePath still lands inside cache_, where a test can look for it.
    Engine::Application::SetTemporaryCachePath((cache_->Path() / "cache").string());
    AysncLoaderManger::Release();
    auto init = AysncLoaderManger::Instance().Initialize();
    // Initialization completes over pumped frames, so no test body may start a download before
    // this returns.
    ASSERT_TRUE(PumpUntil([&] { return init.IsDone(); }));
    nginx_.WriteFile("files/a.txt", "alpha");
    // At the 100k per second set for /slow/, 300000 bytes take a few seconds. That leaves time to
    // act on a running download and still ends well inside the 20 second waits.
    nginx_.WriteFile("slow/big.bin", std::string(300000, 'x'));
    files_.RegisterCallback([this](const std::string& url, const std::shared_ptr<DownloadItem>& item) {
      // The states are copied at call time because the item is shared and changes later: a call
      // made while it runs must keep done == false after it ends.
      calls_.push_back({url, item, item->isDone(), item->success, item->errorCode()});
    });
  }
  void TearDown() override {
    // Dispose comes first, while nginx_ and calls_ still exist, because the registered callback
    // appends to calls_ through this.
    files_.Dispose();
    AysncLoaderManger::Release();
    NetFixture::TearDown();
  }
  struct Call {
    std::string url;
    std::shared_ptr<DownloadItem> item;
    bool done, success;
    // Empty when the item carries no error code, which does not imply success: a file that cannot
    // be written fails without one.
    std::optional<std::string> error;
  };
  std::string Url(const std::string& path) const { return nginx_.BaseUrl() + path; }
  bool Settle() {
    // An item leaves the list when its download ends, whether it succeeded or failed, so an empty
    // list means that calls_ is complete.
    return PumpUntil([&] { return files_.DownloadItems().empty(); }, std::chrono::seconds(20));
  }
  std::size_t Requests(const std::string& path) const {
    std::string log = nginx_.AccessLog();
    std::size_t n = 0;
    // The space after the path keeps longer paths and ones with a query from counting. Stepping at
    // by one moves past the match just found; without it the same entry would be found forever.
    for (std::size_t at = 0; (at = log.find("GET " + path + " ", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  Lumeko::Tests::NginxServer nginx_{"location /slow/ { limit_rate 100k; }\nlocation = /e500 { return 500; }"};
  std::unique_ptr<Lumeko::Tests::TempDir> cache_;
  ServerFileDownload files_;
  std::vector<Call> calls_;
};

TEST_F(ServerFilesTest, TwoCallsForOneAddressMakeOneDownload) {
  std::string url = Url("/slow/big.bin");
  // True means that no download is running for the address, so one never requested counts as idle
  // too.
  EXPECT_TRUE(files_.GetDownloadStatus(url));
  files_.DownloadWebResource(url, "big.bin");
  files_.DownloadWebResource(url, "other.bin");
  ASSERT_EQ(calls_.size(), 1u);  // the second call reports the running item at once
  EXPECT_FALSE(calls_[0].done);
  EXPECT_FALSE(files_.GetDownloadStatus(url));
  EXPECT_EQ(files_.GetDownloadItems(url), calls_[0].item);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(calls_.size(), 2u);
  // Both calls carry the same object, once while running and once finished, and only the copied
  // flags tell them apart.
  EXPECT_EQ(calls_[1].item, calls_[0].item);
  EXPECT_TRUE(calls_[1].done && calls_[1].success);
  EXPECT_FALSE(calls_[1].error);
  EXPECT_EQ(Requests("/slow/big.bin"), 1u);
  EXPECT_EQ(Read(fs::path(files_.SavePath()) / "big.bin").size(), 300000u);
  // The first call decides the file name; the name given by the second is dropped along with its
  // request.
  EXPECT_FALSE(fs::exists(fs::path(files_.SavePath()) / "other.bin"));
  EXPECT_TRUE(files_.GetDownloadStatus(url));
  EXPECT_FALSE(files_.GetDownloadItems(url));
  EXPECT_TRUE(calls_[1].item->isDone());  // still readable once the request is released
}

TEST_F(ServerFilesTest, WhereFilesLand) {
  fs::path save = files_.SavePath();
  EXPECT_EQ(save, fs::path(Engine::Application::temporaryCachePath()) / "ServerFiles_kv2");
  // The requested address is the same in every row and only the file name varies, so a failure
  // comes from the name and not from the server.
  struct Case {
    const char* name;
    std::string fileName;
    std::string want;  // below SavePath; "" when nothing may be written
  } cases[] = {
      {"a plain name", "a.txt", "a.txt"},
      {"folders are made", "sub/dir/a.txt", "sub/dir/a.txt"},
      {"an address gives its last segment", "https://cdn.example.org/x/y/pic.png?v=2", "pic.png"},
      {"an address ending in a slash", "https://cdn.example.org/x/y/", "y"},
      {"climbing out", "../escaped.txt", ""},
      {"climbing out through a folder", "sub/../../escaped.txt", ""},
      {"an absolute path", (cache_->Path() / "absolute.txt").string(), ""},
      {"an address whose segment climbs", "https://cdn.example.org/x/..", ""},
      {"an address with a port is no address and no name", Url("/files/a.txt"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    // A refused name gives an empty path. For "sub/../../escaped.txt" the first ".." cancels "sub"
    // and the second leaves SavePath, so the result is "".
    EXPECT_EQ(files_.GetFilePath(c.fileName), c.want.empty() ? "" : (save / c.want).string());
    files_.DownloadWebResource(Url("/files/a.txt"), c.fileName);
    ASSERT_TRUE(Settle());
    // A refused name is still reported, exactly once and with success false, so a script waiting
    // for the callback is not left hanging.
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].success, !c.want.empty());
    if (!c.want.empty()) {
      EXPECT_EQ(Read(save / c.want), "alpha");
      EXPECT_TRUE(files_.IsExist(c.fileName));
    } else {
      EXPECT_FALSE(files_.IsExist(c.fileName));
    }
  }
  // The parent of SavePath is where both climbing names would have landed.
  EXPECT_FALSE(fs::exists(save.parent_path() / "escaped.txt"));
  EXPECT_FALSE(fs::exists(cache_->Path() / "absolute.txt"));
  // A file that exists outside is never reported as present.
  std::ofstream(save.parent_path() / "outside.txt") << "x";
  EXPECT_FALSE(files_.IsExist("../outside.txt"));
}

TEST_F(ServerFilesTest, FailuresStillReachTheCallback) {
  struct Case {
    const char* name;
    std::string url, fileName;
    // Whether an error code is expected. The last row has none: the server answers properly and
    // only writing the file fails.
    bool error;
  } cases[] = {
      {"404", Url("/missing.txt"), "m.txt", true},
      {"500", Url("/e500"), "e.txt", true},
      {"no server", "http://127.0.0.1:1/x", "x.txt", true},
      {"target cannot be written", Url("/files/a.txt"), "blocker/a.txt", false},
  };
  std::ofstream(fs::path(files_.SavePath()).parent_path() / "ok") << "";
  // The folder must exist first, since an ofstream does not create folders and would fail
  // silently, leaving no blocker in place.
  fs::create_directories(files_.SavePath());
  std::ofstream(fs::path(files_.SavePath()) / "blocker") << "a file where a folder should be";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    files_.DownloadWebResource(c.url, c.fileName);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_FALSE(calls_[0].success);
    EXPECT_EQ(calls_[0].error.has_value(), c.error);
    EXPECT_FALSE(files_.IsExist(c.fileName));
    // A failed address is idle again, so it can be requested anew.
    EXPECT_TRUE(files_.GetDownloadStatus(c.url));
  }
}

TEST_F(ServerFilesTest, DisposeEndsRunningDownloadsWithoutACallback) {
  files_.DownloadWebResource(Url("/slow/big.bin"), "big.bin");
  // One frame lets the download get under way; the slow location keeps it from finishing.
  Frames(1);
  files_.Dispose();
  EXPECT_TRUE(files_.DownloadItems().empty());
  // A callback set afterwards does not hear of the download that was running.
  files_.RegisterCallback([this](const std::string& url, const std::shared_ptr<DownloadItem>& item) {
    calls_.push_back({url, item, item->isDone(), item->success, item->errorCode()});
  });
  // The transfer goes on after Dispose and still writes its file. Waiting for that file, then two
  // more frames, gives a late callback its chance to show up.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(fs::path(files_.SavePath()) / "big.bin"); }, std::chrono::seconds(20)));
  Frames(2);
  EXPECT_TRUE(calls_.empty());
  // The pattern comes first and may match anywhere in the text: "a+" is found inside "caab".
  EXPECT_TRUE(ServerFileDownload::IsMatch("a+", std::string("caab")));
  // Empty text never matches here, even though ".*" on its own accepts an empty string.
  EXPECT_FALSE(ServerFileDownload::IsMatch(".*", std::string()));
  EXPECT_EQ(files_.GetStringMD5(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_FALSE(files_.GetStringMD5(std::nullopt));
}

TEST_F(ServerFilesTest, RelayedRequestsWithJsonParameters) {
  Engine::Net::HttpClient client;
  nginx_.WriteFile("api/text", R"("just text")");
  nginx_.WriteFile("api/obj", R"({"a":[1,2]})");
  // Routes the fake host's GET requests through client to nginx, so the access log shows the
  // address as it was really sent.
  Engine::Android::Testing::RelayGetsOverHttp(*host_, client);
  struct Case {
    const char* name;
    std::string url;
    // No value and "{}" differ: the first fails the request, the second sends it without
    // parameters.
    std::optional<std::string> info;
    bool success;
    std::string result;
  } cases[] = {
      {"a text arrives with its quotes", Url("/api/text"), R"({"id":7,"q":"a b","on":true})", true, R"("just text")"},
      {"an object as its JSON text", Url("/api/obj"), "{}", true, R"({"a":[1,2]})"},
      {"404", Url("/api/none"), "{}", false, ""},
      {"no address", "", "{}", false, ""},
      {"no parameters", Url("/api/obj"), std::nullopt, false, ""},
      {"parameters not JSON", Url("/api/obj"), "{id:", false, ""},
      {"parameters an array", Url("/api/obj"), "[1]", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int called = 0;
    // Starts as the opposite of the expected value, so a callback that never runs cannot pass by
    // chance.
    bool gotSuccess = !c.success;
    std::string gotResult = "<unset>";
    auto task = ServerInfoData::RequestAsync(c.url, c.info, [&](bool ok, const std::string& text) {
      ++called, gotSuccess = ok, gotResult = text;
    });
    // The callback writes to locals of this iteration, so the task has to be done before they are
    // checked and go out of scope.
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }, std::chrono::seconds(15)));
    EXPECT_EQ(task.Result(), c.success);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(gotSuccess, c.success);
    EXPECT_EQ(gotResult, c.result);
  }
  // Shows how values become query text: 7 stays 7, the space in "a b" turns into %20, and true is
  // written as "True" with a capital.
  EXPECT_NE(nginx_.AccessLog().find("GET /api/text?id=7&q=a%20b&on=True "), std::string::npos) << nginx_.AccessLog();
  // An error of the callback fails the task.
  auto task = ServerInfoData::RequestAsync("", "{}", [](bool, const std::string&) { throw std::runtime_error("script"); });
  // With an empty address the task is finished on return, so no frames are pumped.
  ASSERT_TRUE(task.IsDone());
  EXPECT_THROW(task.Result(), std::runtime_error);
}

}  // namespace
