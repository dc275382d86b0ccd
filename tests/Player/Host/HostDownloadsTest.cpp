// The desktop host's download service over the download engine, against loopback nginx (with a
// rate-limited location) and python's http.server for a stalled body.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/App/Util/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Bootstrapper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeUtility.h"
#include "Player/Host/HostDownloads.h"
#include "Player/Host/HostSession.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/Nginx/NginxServer.h"

namespace fs = std::filesystem;
namespace J = Lumeko::Modules::Native::HostJson;
using Lumeko::Modules::Native::NativeUtility;
using Lumeko::Tests::ReadFileText;
using Player::Host::HostDownloads;

namespace {

// Sends JSON requests to the download service and checks its JSON replies, the files on disk and
// nginx's access log. A test starts a job, then Pump runs engine frames until the status record
// shows the wanted state or byte count. In these records downloadState 1 is a running job, 4 a
// failed one and 5 a finished one. The slow location leaves time to look at a job, or cancel it,
// partway through. The last test takes the same path through a host session and the runtime's own
// calls.
class HostDownloadsTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Lumeko::DownLoad::DL::ResetForTests();
    Lumeko::DownLoad::Default::ChecksumVerifyRegistry::Purge();
    Lumeko::App::Util::Bootstrapper::ClearForTests();
    // Registered after ClearForTests, which would otherwise drop it again.
    Lumeko::App::Util::Bootstrapper::AddBootstrapper("DL", std::make_shared<Lumeko::DownLoad::Bootstrapper>());
    // At 150k a second (153600 bytes) the slow location needs about four seconds for these 600000
    // bytes: long enough to catch a job midway, well inside Pump's limit of twenty.
    payload_ = Lumeko::Tests::RandomPayload(600000);
    server_.WriteFile("pkg/a.zip", payload_);
    service_ = HostDownloads::Create((tmp_.Path() / "host").string());
  }
  void TearDown() override {
    // The service goes before the download engine it works over is reset.
    service_.reset();
    Lumeko::App::Util::Bootstrapper::ClearForTests();
    Lumeko::DownLoad::DL::ResetForTests();
    Lumeko::DownLoad::Default::ChecksumVerifyRegistry::Purge();
    EngineFixture::TearDown();
  }
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // The service takes its request as JSON text. The reply is returned unparsed, and callers that
  // go on to wait for a state ignore it.
  static std::string Start(HostDownloads& s, const std::string& url, const std::string& path, bool restart = false) {
    return s.Start(J::Write(J::Object({{"url", J::String(url)},
                                       {"title", J::String("")},
                                       {"filePath", J::String(path)},
                                       {"iconUrl", J::String("")},
                                       {"restart", J::Bool(restart)}})));
  }
  // The status record, or none when the service answered a failure.
  static J::Data Status(HostDownloads& s, const std::string& key, bool byUrl = false) {
    // The key goes under "filePath" unless byUrl is set. The tests pass addresses that way too,
    // since the service finds a job by either.
    auto reply = J::Parse(s.Info(J::Write(J::Object({{byUrl ? "url" : "filePath", J::String(key)}})), byUrl));
    // A missing or out-of-range status counts as 0, which is a failure.
    if (J::AsLong(J::Member(reply, "status"), 0, 1).value_or(0) != 1) return nullptr;
    // The record is JSON text held inside a string member, so it takes a second parse.
    return J::Parse(*J::AsText(J::Member(reply, "data")));
  }
  // A missing or out-of-range member gives -12345, which matches none of the expected values, so
  // the comparison fails visibly.
  static long Field(const J::Data& status, const char* name) {
    return static_cast<long>(J::AsLong(J::Member(status, name), INT32_MIN, INT32_MAX).value_or(-12345));
  }
  // Waits for this one state. A job that settles in another state, or has no record, runs into
  // Pump's limit and gives false.
  bool EndsWith(HostDownloads& s, const std::string& url, int state) {
    return Pump([&] {
      auto st = Status(s, url);
      return st && Field(st, "downloadState") == state;
    });
  }
  // The GETs of a path in nginx's access log: their Range header and the bytes sent.
  std::vector<std::pair<std::string, long>> Gets(const std::string& path) {
    std::vector<std::pair<std::string, long>> out;
    std::istringstream lines(server_.AccessLog());
    for (std::string l; std::getline(lines, l);) {
      // The space after the path keeps a longer path with the same beginning from matching.
      if (l.find("\"GET " + path + " ") == std::string::npos) continue;
      std::istringstream f(l);
      std::string status;
      long bytes = 0;
      f >> status >> bytes;
      auto q = l.find("\" \"");
      // The three characters at q close the request and open the Range field. In a line such as
      // 206 500 "GET /a HTTP/1.1" "bytes=100-", q + 3 is the b of bytes, and the text up to the
      // next quote is bytes=100-.
      out.emplace_back(l.substr(q + 3, l.find('"', q + 3) - q - 3), bytes);
    }
    return out;
  }
  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  Lumeko::Tests::TempDir tmp_{"lumeko-host-downloads"};
  // The rewrite strips /slow, so /slow/pkg/a.zip serves the same file as /pkg/a.zip; break keeps
  // the request in this location, where the limit applies. The log shows the address as requested,
  // so Gets is given the /slow path.
  Lumeko::Tests::NginxServer server_{"location /slow/ { rewrite ^/slow/(.*)$ /$1 break; limit_rate 150k; }\n"};
  std::string payload_;
  std::shared_ptr<HostDownloads> service_;
};

TEST_F(HostDownloadsTest, AJobEndsAtItsFilePathWholeAndIsFoundByAddressOrPath) {
  const std::string url = Url("/slow/pkg/a.zip"), path = (tmp_.Path() / "dl" / "a.zip").string();
  EXPECT_NE(Start(*service_, url, path).find("\"status\":1"), std::string::npos);
  // Waits for the first bytes so that the checks below meet the job midway.
  ASSERT_TRUE(Pump([&] {
    auto st = Status(*service_, url);
    return st && Field(st, "soFarBytes") > 0;
  }));
  auto running = Status(*service_, path);  // by the file path, as well as by the address
  ASSERT_TRUE(running);
  EXPECT_EQ(Field(running, "downloadState"), 1);
  EXPECT_LT(Field(running, "progress"), 100);
  EXPECT_FALSE(fs::exists(path));  // only ever whole
  ASSERT_TRUE(EndsWith(*service_, url, 5));
  auto done = Status(*service_, url, true);
  EXPECT_EQ(Field(done, "progress"), 100);
  EXPECT_EQ(Field(done, "errorCode"), 0);
  EXPECT_EQ(Field(done, "totalBytes"), 600000);
  EXPECT_EQ(J::AsText(J::Member(done, "filePath")), path);
  EXPECT_EQ(ReadFileText(path), payload_);
  // The part file is gone once the job has ended well.
  EXPECT_FALSE(fs::exists(service_->PartPath(url)));
  // An unknown address is answered with a failure in both forms of the query.
  EXPECT_FALSE(Status(*service_, Url("/other.zip")));
  EXPECT_FALSE(Status(*service_, Url("/other.zip"), true));

  // A start after the job ended starts anew.
  Start(*service_, url, path);
  ASSERT_TRUE(EndsWith(*service_, url, 5));
  // One GET for each of the two jobs: the second start did not reuse the finished one.
  EXPECT_EQ(Gets("/slow/pkg/a.zip").size(), 2u);
}

TEST_F(HostDownloadsTest, ACancelledJobKeepsItsBytesForTheNextStartUnlessRestarted) {
  const std::string url = Url("/slow/pkg/a.zip"), path = (tmp_.Path() / "dl" / "a.zip").string();
  Start(*service_, url, path);
  Start(*service_, url, path);  // while it runs: the same job
  ASSERT_TRUE(Pump([&] {
    auto st = Status(*service_, url);
    // Leaves a good part both kept and still to fetch, so the resumed request can be told from a
    // full one.
    return st && Field(st, "soFarBytes") > 150000;
  }));
  auto cancel = [&](bool deleteFile) {
    return service_->Cancel(J::Write(J::Object({{"filePath", J::String(path)}, {"deleteFile", J::Bool(deleteFile)}})),
                            false);
  };
  EXPECT_NE(cancel(false).find("\"status\":1"), std::string::npos);
  // A cancelled job has no status record, although its bytes stay on disk.
  EXPECT_FALSE(Status(*service_, url));
  EXPECT_EQ(cancel(false).find("\"status\":1"), std::string::npos);  // nothing left to cancel
  // Measured after the cancel, since the size is the offset the next request has to start from.
  auto kept = static_cast<long>(fs::file_size(service_->PartPath(url)));
  EXPECT_GT(kept, 150000);

  // A new service (the next run) resumes from the kept bytes.
  service_ = HostDownloads::Create((tmp_.Path() / "host").string());
  // The new service shares only the folder with the old one, so the offset has to come from what
  // is on disk.
  Start(*service_, url, path);
  ASSERT_TRUE(EndsWith(*service_, url, 5));
  EXPECT_EQ(ReadFileText(path), payload_);
  auto gets = Gets("/slow/pkg/a.zip");
  // One GET for the cancelled job and one for the resumed one; the repeated start at the top added
  // none.
  ASSERT_EQ(gets.size(), 2u);
  // rfind with position 0 tests only the beginning. With 200000 bytes kept, the header must begin
  // with bytes=200000- and the server sends the other 400000.
  EXPECT_EQ(gets[1].first.rfind("bytes=" + std::to_string(kept) + "-", 0), 0u) << gets[1].first;
  EXPECT_EQ(gets[1].second, 600000 - kept);

  // restart drops what was kept.
  fs::remove(path);
  Start(*service_, url, path);
  // Bytes must be there again before the cancel, or the restart would have nothing to drop.
  ASSERT_TRUE(Pump([&] {
    auto st = Status(*service_, url);
    return st && Field(st, "soFarBytes") > 100000;
  }));
  cancel(false);
  Start(*service_, url, path, true);
  ASSERT_TRUE(EndsWith(*service_, url, 5));
  auto last = Gets("/slow/pkg/a.zip").back().first;
  // nginx logs a missing Range header as "-"; a range from 0 is just as much a fresh start.
  EXPECT_TRUE(last == "-" || last.rfind("bytes=0-", 0) == 0) << last;
  EXPECT_EQ(ReadFileText(path), payload_);
}

TEST_F(HostDownloadsTest, FailuresReadAsThePhonesHostReportsThem) {
  Lumeko::Tests::PythonHttpServer stalling;
  stalling.WriteFile("s.zip", payload_);
  // Kept low so that the stalled body gives up well within the time EndsWith waits.
  Lumeko::DownLoad::DL::defaultRequestTimeout = 1;
  // An HTTP error keeps its status and a stalled body reads as 408. A failed connection and a body
  // that closes early both read as -999.
  struct Case {
    std::string url;
    long errorCode;
  } cases[] = {
      {Url("/missing.zip"), 404},
      {"http://127.0.0.1:1/nothing.zip", -999},
      {stalling.BaseUrl() + "/stall-body/s.zip", 408},  // no ranges either: fetched as one stream
      {stalling.BaseUrl() + "/short/s.zip", -999},      // closed before the announced length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The cases share one destination, which works because a failed job leaves no file there; the
    // job is looked up by its address.
    Start(*service_, c.url, (tmp_.Path() / "dl" / "x.zip").string());
    ASSERT_TRUE(EndsWith(*service_, c.url, 4));
    EXPECT_EQ(Field(Status(*service_, c.url), "errorCode"), c.errorCode) << J::Write(Status(*service_, c.url));
    EXPECT_FALSE(fs::exists(tmp_.Path() / "dl" / "x.zip"));
  }
}

// A server that cannot resume is still downloaded, whole, as the phone's host does.
TEST_F(HostDownloadsTest, AServerWithoutRangesIsFetchedAsOneStream) {
  Lumeko::Tests::PythonHttpServer plain;
  plain.WriteFile("p.zip", payload_);
  const std::string url = plain.BaseUrl() + "/p.zip", path = (tmp_.Path() / "dl" / "p.zip").string();
  Start(*service_, url, path);
  // A failure prints the status record, so its error code is visible.
  ASSERT_TRUE(EndsWith(*service_, url, 5)) << J::Write(Status(*service_, url));
  EXPECT_EQ(ReadFileText(path), payload_);
  EXPECT_FALSE(fs::exists(service_->PartPath(url)));
}

TEST_F(HostDownloadsTest, APlannedNetworkChangeReportsItAndEndsThatTransfer) {
  const std::string url = Url("/slow/pkg/a.zip"), path = (tmp_.Path() / "dl" / "a.zip").string();
  // Replaces the service from SetUp with one that has a change planned for this address at 100000
  // bytes.
  service_ = HostDownloads::Create((tmp_.Path() / "host").string(), HostDownloads::NetChange{url, 100000, "4G", true});
  std::vector<std::string> changes;
  // Set before the start, so the report cannot come too early to be seen.
  service_->onNetworkChange = [&](const std::string& t) { changes.push_back(t); };
  Start(*service_, url, path);
  ASSERT_TRUE(EndsWith(*service_, url, 4));
  EXPECT_EQ(Field(Status(*service_, url), "errorCode"), -999);
  // Reported exactly once.
  EXPECT_EQ(changes, std::vector<std::string>{"4G"});
  // The bytes stay in the part file after the failure. The size may exceed the planned point, as
  // data arrives in pieces.
  EXPECT_GE(fs::file_size(service_->PartPath(url)), 100000u);
}

// Through the desktop host: the runtime's own calls, the profile's network change and a failing
// free-space route.
TEST_F(HostDownloadsTest, TheDesktopHostServesTheRuntimesCalls) {
  fs::path data = tmp_.Path() / "data";
  const std::string url = Url("/slow/pkg/a.zip"), path = (tmp_.Path() / "dl" / "a.zip").string();
  // The address is joined in between two raw strings, so the profile names the very file this test
  // downloads.
  Lumeko::Tests::WriteFile(data / "profile.json", R"({"freeSpaceFails":true,"netChange":{"url":")" + url +
                                                      R"(","atBytes":50000,"networkType":"无网络"}})");
  std::vector<std::string> netStates;
  Lumeko::Modules::EventListener::CustomEventListener::AddEventListener(
      "CommonCallback", "NetState",
      Lumeko::Modules::EventListener::EventHandler::Make([&](const Lumeko::Modules::EventListener::EventArg& a) {
        // The event carries JSON text, with the new network type as text under "params".
        netStates.push_back(*J::AsText(J::Member(J::Parse(*a), "params")));
      }));
  {
    Player::Host::HostSession::Options o;
    o.dataFolder = data.string();
    o.profilePath = (data / "profile.json").string();
    o.handshake = false;
    auto session = Player::Host::HostSession::Start(o);
    // The profile makes the free-space call fail, and the runtime reports that as -1.
    EXPECT_EQ(Lumeko::SubAppSys::SubAppSysUtility::GetSDAvailableSizeByte(), -1);
    EXPECT_TRUE(NativeUtility::StartDownload(url, "", path, "", false));
    // The job still finishes here: this profile's change only reports the new type, unlike the one
    // in the test above.
    ASSERT_TRUE(
        Pump([&] { return NativeUtility::GetDownloadInfo(url).find("\"downloadState\":5") != std::string::npos; }));
    EXPECT_EQ(ReadFileText(path), payload_);
    // The new type stays in force after the event for later queries.
    EXPECT_EQ(NativeUtility::GetNetworkType(), "无网络");
    EXPECT_EQ(netStates, std::vector<std::string>{"无网络"});
    EXPECT_TRUE(fs::is_directory(data / "host_downloads"));
    EXPECT_TRUE(NativeUtility::CancelDownload(path, false));  // forgets the ended job, keeps its file
    // A forgotten job gives an empty string, not a failure record.
    EXPECT_EQ(NativeUtility::GetDownloadInfo(url), "");
    EXPECT_EQ(ReadFileText(path), payload_);
  }
  // The listener refers to netStates, which ends with this test, and this fixture's own TearDown
  // does not clear listeners.
  Lumeko::Modules::EventListener::CustomEventListener::ClearAll();
  Lumeko::App::Info::ResetForTests();
  Lumeko::Modules::Native::NativeAndroid::SupportEngineProtocol = false;
}

}  // namespace
