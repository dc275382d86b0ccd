// The WebDAV and FTP client against real peers: nginx with its dav modules and basic auth, a python3
// peer of our own for the statuses nginx never sends, pyftpdlib for FTP.
#include "GameEngine/Modules/Internal/WebDav/WebDavClient.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Files/FileError.h"
#include "Platform/Net/HttpClient.h"
#include "Platform/Net/Uri.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"
#include "tests/Support/Nginx/NginxServer.h"
#include "tests/Support/ScriptPeer/ScriptPeer.h"

namespace fs = std::filesystem;
using Engine::Async::Task;
using Lumeko::Modules::WebDav::WebDavClient;
using Lumeko::Tests::FtpPeer;
using Lumeko::Tests::NginxServer;
using Lumeko::Tests::ScriptPeer;
using Lumeko::Tests::TempDir;

namespace {

// In a target such as /code/207/423/f the first number is the status a PROPFIND gets and the
// second the status of the request that follows it, so one path scripts both halves of a client
// call.
constexpr const char* kPeer = "tests/GameEngine/Modules/Internal/WebDav/webdav_peer.py";

// nginx as a WebDAV server: "/" needs user "dav" with password "secret"; "/ro/" answers PROPFIND but
// takes no PUT.
std::unique_ptr<NginxServer> DavServer() {
  // With create_full_put_path off, nginx refuses a PUT into a folder that does not exist, so an
  // upload passes only if the client has made each level itself. A client_max_body_size of 0 turns
  // the size check off.
  std::string dav =
      "dav_methods PUT DELETE MKCOL; dav_ext_methods PROPFIND OPTIONS LOCK UNLOCK; dav_ext_lock zone=lk;"
      " create_full_put_path off; client_max_body_size 0;";
  // The longer prefix /ro/ wins over "/" for paths below it. That block lists no dav_methods, so a
  // PUT there is answered 405 while PROPFIND still works.
  auto server = std::make_unique<NginxServer>(
      "location / { " + dav + " auth_basic dav; auth_basic_user_file htpasswd; }\n"
      "location /ro/ { dav_ext_methods PROPFIND; auth_basic dav; auth_basic_user_file htpasswd; }\n",
      "dav_ext_lock_zone zone=lk:1m;",
      "load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;");
  // Read per request, relative to the prefix (the fixture's folder).
  Lumeko::Tests::WriteFile(server->Dir() / "htpasswd", std::string("dav:{PLAIN}secret\n"));
  // The folder has to exist, or the upload would be stopped while its path is being made and never
  // get as far as the refused PUT.
  fs::create_directories(server->Root() / "ro");
  return server;
}

// Splits at newlines and drops empty lines, so a trailing newline adds no entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// Access-log lines "<status> <method> <path>" in order.
std::vector<std::string> Requests(const NginxServer& server) {
  std::vector<std::string> out;
  // A log line starts like 201 0 "PUT /a/b/file.txt, so the third word still carries its opening
  // quote. substr(1) drops it, giving "201 PUT /a/b/file.txt". Each line needs at least three
  // words, since substr(1) throws on an empty string.
  for (const auto& line : Lines(server.AccessLog())) {
    std::istringstream in(line);
    std::string status, bytes, method, path;
    in >> status >> bytes >> method >> path;
    out.push_back(status + " " + method.substr(1) + " " + path);
  }
  return out;
}

// The hrefs of a Depth-1 PROPFIND of `url` (the folder and its direct members), as the server sees them.
std::vector<std::string> ServerListing(const std::string& url) {
  Engine::Net::HttpRequest r(Engine::Net::HttpMethod::PropFind, url);
  r.AddHeader("Depth", "1").AddHeader("Authorization", WebDavClient::GetAuth("dav", "secret"));
  // Sent straight through HttpClient, so the listing is a view of the server that does not depend
  // on the client's own PROPFIND code. It blocks the test thread until the reply is in.
  auto reply = Engine::Net::HttpClient::Shared().SendAndWait(r);
  std::vector<std::string> hrefs;
  pugi::xml_document doc;
  // Any other status or unreadable XML gives an empty list, which no expected listing equals, so a
  // failed request shows up as a mismatch in the caller.
  if (reply.status != 207 || !doc.load_string(reply.body.c_str())) return hrefs;
  // local-name() finds the element whatever namespace prefix the server puts in front of href.
  for (auto node : doc.select_nodes("//*[local-name()='href']")) hrefs.push_back(node.node().text().get());
  // Sorted because the order of members in the reply is up to the server.
  std::sort(hrefs.begin(), hrefs.end());
  return hrefs;
}

// Shared ground for the HTTP and FTP tests: it sets the stored download credential and the
// client's timeout, and drives the main loop by hand, because the tests themselves run on the main
// thread and nothing else drains it while they wait.
class WebDavClientTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // libcurl (and with it OpenSSL) is set up before the first worker starts, so at exit the workers are
    // joined before OpenSSL cleans up, and the TLS case's per-thread error state is freed with them.
    Engine::Net::Uri::Parse("http://127.0.0.1/");
    Lumeko::Modules::Debug::DevToolsSettingsValues settings;
    // PostFetchesCarryTheDownloadCredential expects exactly this pair in the Authorization header
    // of a fetch that is given no user or password.
    settings.downloadUser = "fetcher";
    settings.downloadPassword = "pw";
    Lumeko::Modules::Debug::DevToolsSettings::Set(settings);
    // The timeout is static in the client and outlives a test, so each test starts by setting it
    // again. It is half of the 60 seconds that Await allows, so a stuck request fails by itself
    // before the wait gives up.
    WebDavClient::SetRequestTimeout(std::chrono::seconds(30));
  }
  void TearDown() override {
    // The settings are shared by the whole process, so they are cleared before the engine goes
    // down and the next test does not inherit a credential.
    Lumeko::Modules::Debug::DevToolsSettings::ResetForTests();
    EngineFixture::TearDown();
  }

  // Runs a task to its end from the test thread. Work queued for the main loop runs inside Drain,
  // so blocking on the task instead could wait forever for a step that only this thread can run.
  // An exception held by the task comes out of Result.
  template <class T>
  T Await(Task<T> task) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!task.IsDone() && std::chrono::steady_clock::now() < until) {
      Engine::Async::MainLoop::Instance().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(task.IsDone());
    return task.Result();
  }

  // Drains the main loop until `done` holds (or 60 s pass).
  template <class Pred>
  void DrainUntil(Pred done) {
    // Running out of time is not reported here. Callers for whom it matters test their condition
    // again afterwards, as the FTP tests do with ASSERT_TRUE(reports.Ended()).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until) {
      Engine::Async::MainLoop::Instance().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The peer's recorded requests: [method, target, Authorization, Depth, body length].
  std::vector<std::vector<std::string>> PeerLog(const ScriptPeer& peer) {
    // GetContentFromUrl hands back the body through ErrorMessage even on success, which is why the
    // log is read from there. The log keeps growing over a test, so callers pick out their own
    // requests by path.
    auto r = Await(WebDavClient::GetContentFromUrl(peer.Url("/_log")));
    std::vector<std::vector<std::string>> out;
    for (const auto& line : Lines(r.ErrorMessage())) {
      // ["M", "/p", "a", "d", 0]
      std::vector<std::string> fields;
      // Collects just the quoted strings, so the body length, a bare number, is left out:
      // ["DELETE", "/p", "a", "0", 12] gives four fields. Tests index them by position, so a
      // header that was not sent must still be there as "". Values must not contain quotes
      // themselves.
      std::size_t i = 0;
      while ((i = line.find('"', i)) != std::string::npos) {
        auto end = line.find('"', i + 1);
        fields.push_back(line.substr(i + 1, end - i - 1));
        i = end + 1;
      }
      out.push_back(fields);
    }
    return out;
  }

  // MakeCol takes a finished header value where the other calls take user and password.
  std::string auth_ = WebDavClient::GetAuth("dav", "secret");
};

TEST_F(WebDavClientTest, AuthorizationIsBasicOverUtf8) {
  // The text encoded is user, colon, password: "Aladdin:open sesame".
  EXPECT_EQ(WebDavClient::GetAuth("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  // The two characters are six bytes in UTF-8 and ":pw" adds three, so nine bytes become twelve
  // characters without padding. The plus sign shows that the standard Base64 alphabet is used, not
  // the URL-safe one.
  EXPECT_EQ(WebDavClient::GetAuth("测试", "pw"), "Basic 5rWL6K+VOnB3");
  Engine::Net::HttpRequest r;
  // Depth 0 limits a PROPFIND to the resource itself, which is enough to learn whether it exists.
  WebDavClient::AddDpeth(r);
  EXPECT_EQ(r.Headers().Get("Depth").value_or(""), "0");
}

TEST_F(WebDavClientTest, StatusNamesAndDigits) {
  // A code without a name comes back as its digits. The named codes have gaps, such as 418 and
  // 509, so a lookup cannot assume a full range. Later tests depend on the fallback when they
  // expect "301" or "308" as the message.
  const std::pair<long, const char*> cases[] = {
      {400, "BadRequest"},  {401, "Unauthorized"}, {404, "NotFound"},   {405, "MethodNotAllowed"},
      {409, "Conflict"},    {423, "Locked"},       {451, "UnavailableForLegalReasons"},
      {500, "InternalServerError"}, {511, "NetworkAuthenticationRequired"},
      {301, "301"},  // codes below 400 have no name here
      {204, "204"},  {418, "418"}, {509, "509"},
  };
  for (auto [code, name] : cases) EXPECT_EQ(WebDavClient::StatusName(code), name) << code;
}

TEST_F(WebDavClientTest, UploadFileMakesEachLevelAfterProbingIt) {
  auto server = DavServer();
  TempDir local;
  Lumeko::Tests::WriteFile(local.Path() / "file.txt", std::string("payload"));
  auto r = Await(WebDavClient::UploadFileAsync(local.Path() / "file.txt", server->BaseUrl() + "/a/b/file.txt", "dav", "secret"));
  ASSERT_TRUE(r.Success()) << r.ErrorMessage();
  EXPECT_EQ(Lumeko::Tests::ReadFileText(server->Root() / "a/b/file.txt"), "payload");
  // Each level is probed and, on 404, made before the next one is looked at. The order matters
  // because MKCOL below a missing parent is refused with 409, as the MakeCol test shows.
  const std::vector<std::string> expected = {"404 PROPFIND /a/", "201 MKCOL /a/", "404 PROPFIND /a/b/",
                                             "201 MKCOL /a/b/", "201 PUT /a/b/file.txt"};
  EXPECT_EQ(Requests(*server), expected);
}

TEST_F(WebDavClientTest, UploadFileTargets) {
  auto server = DavServer();
  TempDir local;
  Lumeko::Tests::WriteFile(local.Path() / "my file.txt", std::string("one"));
  // Both cases share one server, so the second finds /up/ already there and covers the path where
  // no folder has to be made.
  struct Case {
    const char* target;
    const char* stored;  // below the server root
  } cases[] = {
      {"/up/", "up/my file.txt"},         // a "/" target takes the file's own name, percent-encoded
      {"/up/renamed.txt", "up/renamed.txt"},  // otherwise the target is the file's full URL
  };
  for (const auto& c : cases) {
    auto r = Await(WebDavClient::UploadFileAsync(local.Path() / "my file.txt", server->BaseUrl() + c.target, "dav", "secret"));
    EXPECT_TRUE(r.Success()) << c.target << ": " << r.ErrorMessage();
    EXPECT_EQ(Lumeko::Tests::ReadFileText(server->Root() / c.stored), "one") << c.target;
  }
}

TEST_F(WebDavClientTest, UploadFileRefusals) {
  auto server = DavServer();
  TempDir local;
  Lumeko::Tests::WriteFile(local.Path() / "f.txt", std::string("x"));
  // A refused probe ends the upload before any MKCOL or PUT, and the message, which says the path
  // could not be created, names the full target URL. A refused PUT is reported by its status name
  // instead. Callers therefore see which half failed.
  struct Case {
    const char* why;
    std::string target, password, message;
  } cases[] = {
      {"wrong password: the first probe is refused", server->BaseUrl() + "/a/f.txt", "wrong",
       "无法创建路径：" + server->BaseUrl() + "/a/f.txt"},
      {"a folder that takes no PUT", server->BaseUrl() + "/ro/f.txt", "secret", "MethodNotAllowed"},
  };
  for (const auto& c : cases) {
    auto r = Await(WebDavClient::UploadFileAsync(local.Path() / "f.txt", c.target, "dav", c.password));
    EXPECT_FALSE(r.Success()) << c.why;
    EXPECT_EQ(r.ErrorMessage(), c.message) << c.why;
  }
  // A missing local file is found before any request goes out: the task is finished when the call
  // returns, and the error waits inside it until Result is read instead of being thrown by the
  // call.
  auto missing = WebDavClient::UploadFileAsync(local.Path() / "none.txt", server->BaseUrl() + "/a/", "dav", "secret");
  ASSERT_TRUE(missing.IsDone());
  EXPECT_THROW(missing.Result(), Engine::Files::FileError);
}

TEST_F(WebDavClientTest, MakeColLogsConflictAndRefusesWhenParentMissing) {
  auto server = DavServer();
  // With false as the last argument the missing parent /x/ is not made, so nginx answers 409 and
  // the client logs it by name. The same URL with true makes /x/ first and then /x/y/.
  EXPECT_FALSE(Await(WebDavClient::MakeCol(server->BaseUrl() + "/x/y/", auth_, false)));
  EXPECT_EQ(CountLog(Engine::LogType::Error, "Conflict"), 1u);
  EXPECT_TRUE(Await(WebDavClient::MakeCol(server->BaseUrl() + "/x/y/", auth_, true)));
  EXPECT_TRUE(fs::is_directory(server->Root() / "x/y"));
  // The server root has no path segments to make, and that counts as success.
  EXPECT_TRUE(Await(WebDavClient::MakeCol(server->BaseUrl() + "/", auth_, true)));  // no pieces
}

// A tree of `levels` nested folders "l1/l2/...", each holding "f<n>.txt".
void MakeTree(const fs::path& top, int levels) {
  fs::path dir = top;
  // Level 1 is `top` itself and adds no folder, so levels = 3 gives top/f1.txt, top/l2/f2.txt and
  // top/l2/l3/f3.txt. Each file holds its level number.
  for (int i = 1; i <= levels; ++i) {
    if (i > 1) dir /= "l" + std::to_string(i);
    fs::create_directories(dir);
    Lumeko::Tests::WriteFile(dir / ("f" + std::to_string(i) + ".txt"), std::to_string(i));
  }
}

TEST_F(WebDavClientTest, UploadDirectoryDepthLimit) {
  auto server = DavServer();
  TempDir local;
  MakeTree(local.Path() / "ten", 10);
  // The uploaded folder counts as the first level, so l10 is the tenth and the last one allowed.
  // Its own name is appended to the URL, with or without a trailing slash there: /pub becomes
  // /pub/ten here and /pub/ becomes /pub/eleven below.
  auto ok = Await(WebDavClient::UploadDirectoryAsync(local.Path() / "ten", server->BaseUrl() + "/pub", {}, "dav", "secret"));
  ASSERT_TRUE(ok.Success()) << ok.ErrorMessage();
  EXPECT_EQ(Lumeko::Tests::ReadFileText(server->Root() / "pub/ten/l2/l3/l4/l5/l6/l7/l8/l9/l10/f10.txt"), "10");

  MakeTree(local.Path() / "eleven", 11);
  // A file beside the deepest level's parent comes after it in no listing order: put it in a sibling.
  auto deep = Await(WebDavClient::UploadDirectoryAsync(local.Path() / "eleven", server->BaseUrl() + "/pub/", {}, "dav", "secret"));
  EXPECT_FALSE(deep.Success());
  // The dollar sign is part of the message text.
  EXPECT_EQ(deep.ErrorMessage(), "文件夹深度超过上限$10层！");
  const fs::path tenth = server->Root() / "pub/eleven/l2/l3/l4/l5/l6/l7/l8/l9/l10";
  // The limit is noticed during the walk and not beforehand, and nothing is rolled back, so what
  // was uploaded from the first ten levels stays on the server.
  EXPECT_TRUE(fs::exists(tenth / "f10.txt"));
  EXPECT_TRUE(fs::is_directory(tenth / "l11"));  // made just before the walk refused it
  EXPECT_FALSE(fs::exists(tenth / "l11/f11.txt"));
}

TEST_F(WebDavClientTest, UploadDirectoryPatternsSkipFilesNotFolders) {
  auto server = DavServer();
  TempDir local;
  // The sample tree has one file for the suffix pattern, two at different depths below cache for
  // the folder pattern, and one that neither matches.
  fs::path top = local.Path() / "site";
  Lumeko::Tests::WriteFile(top / "index.html", std::string("i"));
  Lumeko::Tests::WriteFile(top / "notes.bak", std::string("b"));
  Lumeko::Tests::WriteFile(top / "cache" / "c.txt", std::string("c"));
  Lumeko::Tests::WriteFile(top / "cache" / "deep" / "d.txt", std::string("d"));
  // The patterns are searched for anywhere in a file's path. "/cache/" therefore drops c.txt and
  // also deep/d.txt, while the folders cache and deep are still made and end up empty.
  auto r = Await(WebDavClient::UploadDirectoryAsync(top, server->BaseUrl() + "/", {"\\.bak$", "/cache/"}, "dav", "secret"));
  ASSERT_TRUE(r.Success()) << r.ErrorMessage();
  // A Depth 1 listing starts with the folder itself, so two members give three entries. notes.bak
  // must not be among them.
  EXPECT_EQ(ServerListing(server->BaseUrl() + "/site/"),
            (std::vector<std::string>{"/site/", "/site/cache/", "/site/index.html"}));
  EXPECT_EQ(ServerListing(server->BaseUrl() + "/site/cache/"),
            (std::vector<std::string>{"/site/cache/", "/site/cache/deep/"}));
  EXPECT_TRUE(fs::exists(server->Root() / "site/index.html"));
  EXPECT_FALSE(fs::exists(server->Root() / "site/notes.bak"));
  EXPECT_TRUE(fs::is_directory(server->Root() / "site/cache/deep"));
  EXPECT_FALSE(fs::exists(server->Root() / "site/cache/c.txt"));
  EXPECT_FALSE(fs::exists(server->Root() / "site/cache/deep/d.txt"));

  // A local path ending in "/" uploads under its last named segment.
  auto slash = Await(WebDavClient::UploadDirectoryAsync(top.string() + "/", server->BaseUrl() + "/again", {}, "dav", "secret"));
  ASSERT_TRUE(slash.Success()) << slash.ErrorMessage();
  EXPECT_TRUE(fs::exists(server->Root() / "again/site/notes.bak"));

  // The unbalanced parenthesis is no valid expression. It has to arrive through the task as
  // std::invalid_argument, a type std::regex_error does not derive from.
  auto bad = WebDavClient::UploadDirectoryAsync(top, server->BaseUrl() + "/third", {"("}, "dav", "secret");
  DrainUntil([&] { return bad.IsDone(); });
  EXPECT_THROW(bad.Result(), std::invalid_argument);
  // Read without draining first: a missing local folder is reported without any help from the main
  // loop.
  auto missing = WebDavClient::UploadDirectoryAsync(local.Path() / "none", server->BaseUrl() + "/", {}, "dav", "secret");
  EXPECT_THROW(missing.Result(), Engine::Files::FileError);
}

TEST_F(WebDavClientTest, DeleteAgainstNginx) {
  auto server = DavServer();
  server->WriteFile("gone.txt", "x");
  server->WriteFile("held.txt", "x");
  auto r = Await(WebDavClient::DeleteAsync(server->BaseUrl() + "/gone.txt", "dav", "secret"));
  EXPECT_TRUE(r.Success()) << r.ErrorMessage();
  EXPECT_FALSE(fs::exists(server->Root() / "gone.txt"));

  // Deleting something that is not there is a success, because the wanted state already holds.
  auto missing = Await(WebDavClient::DeleteAsync(server->BaseUrl() + "/never.txt", "dav", "secret"));
  EXPECT_TRUE(missing.Success());
  auto log = Requests(*server);
  EXPECT_EQ(log.back(), "404 PROPFIND /never.txt");  // no DELETE after a 404 probe

  // The lock is taken with curl, outside the client, so the client has no lock token to present
  // and nginx refuses its DELETE with 423. The output is reduced to the status code so that it can
  // be compared below.
  auto lock = Lumeko::Tests::RunCommand(
      "curl -s -o /dev/null -w '%{http_code}' -u dav:secret -X LOCK -H 'Content-Type: application/xml' --data "
      "'<?xml version=\"1.0\"?><lockinfo xmlns=\"DAV:\"><lockscope><exclusive/></lockscope><locktype><write/>"
      "</locktype></lockinfo>' " + server->BaseUrl() + "/held.txt");
  // A LOCK on a file that exists answers 200. Without the lock in place the DELETE below would
  // simply go through and the test would show nothing.
  ASSERT_EQ(lock.out, "200");
  auto locked = Await(WebDavClient::DeleteAsync(server->BaseUrl() + "/held.txt", "dav", "secret"));
  EXPECT_FALSE(locked.Success());
  EXPECT_EQ(locked.ErrorMessage(), "Locked");
  EXPECT_TRUE(fs::exists(server->Root() / "held.txt"));
}

TEST_F(WebDavClientTest, DeleteProbeAndDeleteStatuses) {
  ScriptPeer peer(kPeer);
  // DELETE is sent only after a probe that succeeded. A 404 probe is a success without DELETE, and
  // any other status fails with its name or digits. For example, /code/207/423/f passes the probe,
  // then the DELETE gets 423 and the message is "Locked".
  struct Case {
    const char* path;
    bool success;
    const char* message;
    bool deleteSent;
  } cases[] = {
      {"/code/404/204/f", true, "", false},
      {"/code/401/204/f", false, "Unauthorized", false},  // refused: nothing was checked
      {"/code/403/204/f", false, "Forbidden", false},
      {"/code/500/204/f", false, "InternalServerError", false},
      {"/code/503/204/f", false, "ServiceUnavailable", false},
      {"/code/308/204/f", false, "308", false},  // a redirect it does not follow
      {"/code/207/204/f", true, "", true},
      {"/code/200/200/f", true, "", true},
      {"/code/207/423/f", false, "Locked", true},
      {"/code/207/302/f", false, "302", true},
      {"/to?code=302", false, "", false},  // a redirect without a Location
  };
  for (const auto& c : cases) {
    auto r = Await(WebDavClient::DeleteAsync(peer.Url(c.path), "u", "p"));
    EXPECT_EQ(r.Success(), c.success) << c.path;
    // An empty message in a failing row means that the wording is left open, but some text must be
    // there.
    if (*c.message) {
      EXPECT_EQ(r.ErrorMessage(), c.message) << c.path;
    } else if (!c.success) {
      EXPECT_FALSE(r.ErrorMessage().empty()) << c.path;
    }
    // The peer's log still holds the requests of earlier cases, so the check works only because
    // each case has a path of its own.
    bool sent = false;
    for (const auto& req : PeerLog(peer))
      if (req[0] == "DELETE" && req[1] == c.path) sent = true;
    EXPECT_EQ(sent, c.deleteSent) << c.path;
  }
}

TEST_F(WebDavClientTest, DeleteRedirectsKeepTheCredentialOnItsServer) {
  ScriptPeer peer(kPeer);
  ScriptPeer other(kPeer);
  const std::string auth = WebDavClient::GetAuth("u", "p");
  const std::string port = std::to_string(peer.Port());
  // The credential may follow a redirect only to the same host name and port. The "another host"
  // row uses localhost with the peer's own port, so it reaches the same process and yet must
  // arrive without Authorization.
  struct Case {
    const char* why;
    std::string location;
    std::string landing;  // the path the DELETE reaches
    const ScriptPeer* at;
    bool authorized;
  } cases[] = {
      {"relative, same server", "/code/207/204/rel", "/code/207/204/rel", &peer, true},
      {"relative to the path", "code/207/204/rel2", "/code/207/204/rel2", &peer, true},
      {"absolute, same server", peer.Url("/code/207/204/abs"), "/code/207/204/abs", &peer, true},
      {"another host", "http://localhost:" + port + "/code/207/204/host", "/code/207/204/host", &peer, false},
      {"another port", other.Url("/code/207/204/port"), "/code/207/204/port", &other, false},
  };
  for (const auto& c : cases) {
    // The location is escaped because it travels as a query value of /to and contains slashes and
    // colons of its own.
    std::string start = "/to?code=307&loc=" + Engine::Net::Uri::EscapeDataString(c.location);
    auto r = Await(WebDavClient::DeleteAsync(peer.Url(start), "u", "p"));
    EXPECT_TRUE(r.Success()) << c.why << ": " << r.ErrorMessage();
    bool deleted = false;
    // All requests that reached the landing path are checked, the probe as well as the DELETE, so
    // a credential sent along with either of them fails the case.
    for (const auto& req : PeerLog(*c.at)) {
      if (req[1] != c.landing) continue;
      EXPECT_EQ(req[2], c.authorized ? auth : "") << c.why << " " << req[0];
      deleted = deleted || req[0] == "DELETE";
    }
    EXPECT_TRUE(deleted) << c.why;
  }
}

TEST_F(WebDavClientTest, DeleteGivesUpOnALoop) {
  ScriptPeer peer(kPeer);
  auto r = Await(WebDavClient::DeleteAsync(peer.Url("/loop"), "u", "p"));
  EXPECT_FALSE(r.Success());
  // Counts requests of any method to /loop, so a DELETE sent there would push the number past 11
  // as well.
  std::size_t probes = 0;
  for (const auto& req : PeerLog(peer)) probes += req[1] == "/loop" ? 1 : 0;
  EXPECT_EQ(probes, 11u);  // the first probe and 10 hops
}

TEST_F(WebDavClientTest, PutAndMkColRedirectsStoreNothing) {
  ScriptPeer peer(kPeer);
  TempDir local;
  Lumeko::Tests::WriteFile(local.Path() / "f.txt", std::string("x"));
  // The folder probes pass and the PUT itself is answered 301. Nothing was stored, so a redirect
  // must count as a failure and not as a finished upload.
  auto put = Await(WebDavClient::UploadFileAsync(local.Path() / "f.txt", peer.Url("/code/207/301/f.txt"), "u", "p"));
  EXPECT_FALSE(put.Success());
  EXPECT_EQ(put.ErrorMessage(), "301");

  // Here the redirect answers the creation of the folder, so the client reports the path as not
  // created and must stop before sending the file.
  auto col = Await(WebDavClient::UploadFileAsync(local.Path() / "f.txt", peer.Url("/mkcol/302/f.txt"), "u", "p"));
  EXPECT_FALSE(col.Success());
  EXPECT_EQ(col.ErrorMessage(), "无法创建路径：" + peer.Url("/mkcol/302/f.txt"));
  for (const auto& req : PeerLog(peer)) EXPECT_NE(req[1], "/mkcol/302/f.txt") << "no PUT after a failed MKCOL";
}

TEST_F(WebDavClientTest, PropertyFetch) {
  auto server = DavServer();
  server->WriteFile("docs/a.txt", "a");
  auto ok = Await(WebDavClient::GetFileFromUrl(server->BaseUrl() + "/docs/", "dav", "secret"));
  EXPECT_TRUE(ok.Success());
  EXPECT_EQ(ok.ErrorMessage(), "");  // the text is logged, not returned
  // The logged text lists the members of /docs/, so the file's path appears in exactly one log
  // entry.
  EXPECT_EQ(CountLog(Engine::LogType::Log, "/docs/a.txt"), 1u);
  auto missing = Await(WebDavClient::GetFileFromUrl(server->BaseUrl() + "/nothing/", "dav", "secret"));
  EXPECT_FALSE(missing.Success());
  // This call reports the bare digits, unlike DeleteAsync, which gives names such as
  // "Unauthorized".
  EXPECT_EQ(missing.ErrorMessage(), "404");
}

TEST_F(WebDavClientTest, PostFetchesCarryTheDownloadCredential) {
  ScriptPeer peer(kPeer);
  auto text = Await(WebDavClient::GetContentFromUrl(peer.Url("/content")));
  EXPECT_TRUE(text.Success());
  EXPECT_EQ(text.ErrorMessage(), "内容 content");
  auto log = PeerLog(peer);
  ASSERT_FALSE(log.empty());
  // The first entry is the /content request, because PeerLog sends its own fetches only
  // afterwards. Fields 2 and 3 are the Authorization and Depth headers.
  EXPECT_EQ(log[0][0], "POST");
  EXPECT_EQ(log[0][2], WebDavClient::GetAuth("fetcher", "pw"));
  EXPECT_EQ(log[0][3], "1");
  // The fetch is a POST and not a PROPFIND, so it gets the second number of the path, 404.
  EXPECT_FALSE(Await(WebDavClient::GetContentFromUrl(peer.Url("/code/207/404/x"))).Success());
}

TEST_F(WebDavClientTest, DownloadFileReplacesOnlyWithAWholeBody) {
  ScriptPeer peer(kPeer);
  TempDir local;
  const fs::path target = local.Path() / "out.txt";
  // The first row starts with a good reply and then loses the connection, so a good status alone
  // must not be enough to replace the target.
  struct Case {
    const char* path;
    bool success;
  } cases[] = {
      {"/cut", false},            // the body breaks off
      {"/code/207/404/x", false}, // refused
      {"/code/207/500/x", false},
      {"/content", true},
  };
  for (const auto& c : cases) {
    // Written anew for each case, so "old" after a failure proves that this very download left the
    // target alone.
    Lumeko::Tests::WriteFile(target, std::string("old"));
    auto r = Await(WebDavClient::DownloadFile(peer.Url(c.path), target));
    EXPECT_EQ(r.Success(), c.success) << c.path << ": " << r.ErrorMessage();
    EXPECT_EQ(Lumeko::Tests::ReadFileText(target), c.success ? "内容 content" : "old") << c.path;
    // The target is the only file that may remain, so a partial file left beside it would make the
    // count 2.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(local.Path())) ++files;
    EXPECT_EQ(files, 1u) << c.path << ": no temporary left";
  }
}

TEST_F(WebDavClientTest, SlowRepliesAndUntrustedServersFail) {
  ScriptPeer peer(kPeer);
  // The peer holds its answer back for 3000 ms, ten times this limit, so the request has to end by
  // timeout.
  WebDavClient::SetRequestTimeout(std::chrono::milliseconds(300));
  auto slow = Await(WebDavClient::GetFileFromUrl(peer.Url("/slow?ms=3000"), "u", "p"));
  EXPECT_FALSE(slow.Success());
  EXPECT_FALSE(slow.ErrorMessage().empty());
  // Back to the long limit, so that a failure in the TLS half cannot come from the clock.
  WebDavClient::SetRequestTimeout(std::chrono::seconds(30));

  TempDir certs;
  // The certificate is signed by its own key, so no authority in the system's trust store vouches
  // for it.
  auto made = Lumeko::Tests::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                                        certs / "key.pem" + " -out " + certs / "cert.pem" + " 2>&1");
  ASSERT_EQ(made.exitCode, 0) << made.out;
  ScriptPeer tls(kPeer, {certs / "cert.pem", certs / "key.pem"});
  // The path answers the probe with 404, which DeleteAsync counts as success. If the client
  // accepted the certificate the call would succeed, so the failure can only come from the TLS
  // check.
  auto r = Await(WebDavClient::DeleteAsync(tls.Url("/code/404/204/x", "https"), "u", "p"));
  EXPECT_FALSE(r.Success());
  EXPECT_GE(CountLog(Engine::LogType::Exception), 1u);
}

// --- FTP ---

class FtpTest : public WebDavClientTest {
 protected:
  void SetUp() override {
    WebDavClientTest::SetUp();
    fs::create_directories(root_.Path() / "pkgs" / "alpha");
    fs::create_directories(root_.Path() / "pkgs" / "Beta");
    Lumeko::Tests::WriteFile(root_.Path() / "pkgs" / "notes.txt", std::string("n"));
    // Random bytes make lost or shifted blocks visible when the whole file is compared. The size
    // is large enough to watch a throttled transfer while it runs.
    Lumeko::Tests::WriteFile(root_.Path() / "big.bin", Lumeko::Tests::RandomPayload(400000));
    Lumeko::Tests::WriteFile(root_.Path() / "empty.bin", std::string());
  }
  TempDir root_{"lumeko-ftp"};
};

TEST_F(FtpTest, Listings) {
  FtpPeer ftp(root_.Str());
  auto bare = WebDavClient::GetFtpListDirectory(ftp.Url("/pkgs"), false);
  // The comparison is by bytes, so capitals come first: Beta, alpha, notes.txt. That is also why
  // alpha is at index 1 of the full list below.
  std::sort(bare.begin(), bare.end());
  EXPECT_EQ(bare, (std::vector<std::string>{"Beta", "alpha", "notes.txt"}));  // no CR left
  // Without the second argument each entry is a complete URL. The folder may be given with or
  // without its trailing slash, and no double slash may appear in the result.
  auto full = WebDavClient::GetFtpListDirectory(ftp.Url("/pkgs/"));
  std::sort(full.begin(), full.end());
  EXPECT_EQ(full.at(1), ftp.Url("/pkgs/alpha"));
}

TEST_F(FtpTest, RefusalsReachTheCaller) {
  FtpPeer ftp(root_.Str());
  struct Case {
    const char* why;
    std::string user, password, path;
    long reply;
  } cases[] = {
      {"login refused", "tester", "wrong", "/pkgs/", 530},
      {"no such folder", "", "", "/missing/", 550},
  };
  for (const auto& c : cases) {
    Lumeko::Modules::Debug::DevToolsSettingsValues s;
    s.ftpUser = c.user;
    s.ftpPassword = c.password;
    Lumeko::Modules::Debug::DevToolsSettings::Set(s);
    try {
      WebDavClient::GetFtpListDirectory(ftp.Url(c.path));
      ADD_FAILURE() << c.why;
    } catch (const Engine::Net::FtpError& e) {
      EXPECT_EQ(e.ReplyCode(), c.reply) << c.why << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find(c.password.empty() ? "\x01" : c.password), std::string::npos);
    }
  }
  // The server's refusal is thrown by the call itself, so the caller learns of a missing file even
  // with an empty callback.
  EXPECT_THROW(WebDavClient::DownloadFtpFile(ftp.Url("/none.zip"), root_.Path() / "x" / "none.zip", {}),
               Engine::Net::FtpError);
  // A URL of another scheme ends in the same error type, so callers need only one handler.
  EXPECT_THROW(WebDavClient::GetFtpListDirectory("http://127.0.0.1/"), Engine::Net::FtpError);
}

// Collects the (state, percent) pairs a download reports: 1 while it runs, 5 at a good end and -1
// after a failure. The vector has no lock, so reports must arrive on the thread that drains the
// main loop.
struct Reports {
  std::vector<std::pair<int, float>> calls;
  bool Ended() const { return !calls.empty() && (calls.back().first == 5 || calls.back().first == -1); }
};

TEST_F(FtpTest, DownloadReportsProgressThenTheEnd) {
  FtpPeer ftp(root_.Str(), 200000);
  TempDir local;
  // The folder "sub" does not exist yet, so the download has to create it.
  const fs::path target = local.Path() / "sub" / "big.bin";
  Reports reports;
  // The callback holds a reference to `reports`, so the test must not return while reports can
  // still arrive. Waiting for the closing one takes care of that.
  WebDavClient::DownloadFtpFile(ftp.Url("/big.bin"), target, [&](int s, float p) { reports.calls.push_back({s, p}); });
  DrainUntil([&] { return reports.Ended(); });
  ASSERT_TRUE(reports.Ended());
  EXPECT_EQ(reports.calls.back(), (std::pair<int, float>{5, 100.0f}));
  ASSERT_GE(reports.calls.size(), 3u);  // throttled: several progress reports first
  // Starts below zero so that a first report of 0 percent passes. The loop leaves out the last
  // entry, which is the closing report, and checks that the others never go backwards.
  float last = -1;
  for (std::size_t i = 0; i + 1 < reports.calls.size(); ++i) {
    EXPECT_EQ(reports.calls[i].first, 1);
    EXPECT_GE(reports.calls[i].second, last);
    EXPECT_LE(reports.calls[i].second, 100.0f);
    last = reports.calls[i].second;
  }
  EXPECT_EQ(Lumeko::Tests::ReadFile(target), Lumeko::Tests::ReadFile(root_.Path() / "big.bin"));
}

TEST_F(FtpTest, DownloadWithoutCallbackAndOfAnEmptyFile) {
  FtpPeer ftp(root_.Str());
  TempDir local;
  // With no callback the file's name is the only sign of the end. Checking the size right after it
  // appears works only if the file shows up under that name complete.
  WebDavClient::DownloadFtpFile(ftp.Url("/big.bin"), local.Path() / "big.bin");
  DrainUntil([&] { return fs::exists(local.Path() / "big.bin"); });
  EXPECT_EQ(Lumeko::Tests::ReadFile(local.Path() / "big.bin").size(), 400000u);

  Reports reports;
  WebDavClient::DownloadFtpFile(ftp.Url("/empty.bin"), local.Path() / "empty.bin",
                                [&](int s, float p) { reports.calls.push_back({s, p}); });
  DrainUntil([&] { return reports.Ended(); });
  ASSERT_TRUE(reports.Ended());
  EXPECT_EQ(reports.calls.back(), (std::pair<int, float>{5, 100.0f}));
  // With a total size of 0 a plain division would give NaN, which equals nothing. Progress must
  // stay at 0 until the closing report says 100.
  for (std::size_t i = 0; i + 1 < reports.calls.size(); ++i) EXPECT_EQ(reports.calls[i].second, 0.0f);
  EXPECT_TRUE(fs::exists(local.Path() / "empty.bin"));
}

TEST_F(FtpTest, ATransferCutMidwayReportsFailureAndLeavesNoFile) {
  auto ftp = std::make_unique<FtpPeer>(root_.Str(), 50000);
  TempDir local;
  const fs::path target = local.Path() / "big.bin";
  Reports reports;
  WebDavClient::DownloadFtpFile(ftp->Url("/big.bin"), target, [&](int s, float p) { reports.calls.push_back({s, p}); });
  // Waits for the first report so that the peer is killed during the transfer and not before it.
  // The low rate leaves plenty of the file still to send.
  DrainUntil([&] { return !reports.calls.empty(); });
  ftp->Kill();
  DrainUntil([&] { return reports.Ended(); });
  ASSERT_TRUE(reports.Ended());
  EXPECT_EQ(reports.calls.back().first, -1);
  EXPECT_LT(reports.calls.back().second, 100.0f);
  // The percent reached: at least the last one reported (reports go out once per whole percent).
  EXPECT_GE(reports.calls.back().second, reports.calls[reports.calls.size() - 2].second);
  EXPECT_FALSE(fs::exists(target));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(local.Path())) ++files;
  // Counts everything in the folder, so a partial file under another name would be noticed too.
  EXPECT_EQ(files, 0u);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "big.bin"), 1u);
}

}  // namespace
