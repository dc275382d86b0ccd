// Back-end requests relayed by the (fake) host: the relayed message, the reply envelopes and their codes,
// bad replies, refusal, expiry, and a round trip whose host relays to a real loopback server.
#include <gtest/gtest.h>

#include <regex>

#include "GameEngine/Framework/Packages/App/Util/GeneralAwaiter.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Net/HttpClient.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/FormatException.h"
#include "tests/GameEngine/Framework/Packages/Net/Runtime/NetFixture.h"
#include "tests/Platform/Net/Peers/HttpPeer.h"

using namespace Lumeko::Net;
using Default::LKServerDataRequest;
using Engine::Android::Testing::FakeHost;
namespace Json = Lumeko::Modules::Native::HostJson;

namespace {

// Drives back-end requests through the request facade and checks what the fake host was asked to
// relay and how replies end a request. A test sends, reads the recorded message back as JSON,
// takes the callback_key out of it and answers with an envelope stored under that key. The pending
// table is static state shared by the whole process, so the fixture clears it around a test and
// PendingCount shows whether an entry leaked. The constant below is only the host's word that it
// took the relay; the server's answer comes separately through the call-in.
const char* kAccepted = R"({"status":1,"message":"","data":""})";

class RelayTest : public Lumeko::Testing::NetFixture {
 protected:
  // The base SetUp must run first because it creates host_. Both routes accept by default, and a
  // test that needs a refusal or a live relay replaces the answer for its route.
  void SetUp() override {
    NetFixture::SetUp();
    host_->Reply("base/getRequest", kAccepted);
    host_->Reply("base/postRequest", kAccepted);
  }
  // The relayed message of the last request to `route`.
  Json::Data Relayed(const std::string& route) {
    // Without a recorded request the result is null, so back() is not called on an empty list and
    // a test can assert on the pointer.
    auto requests = host_->RequestsTo(route);
    return requests.empty() ? nullptr : Json::Parse(requests.back().query);
  }
  // Reads the newest request on the route, so take the key before sending another one there.
  std::string KeyOf(const std::string& route) {
    return Json::AsText(Json::Member(Relayed(route), "callback_key")).value_or("");
  }
  // The "<null>" marker keeps an absent text apart from an empty one, which the check for omitted
  // headers depends on.
  static std::string Text(const Json::Data& d, const char* name) {
    return Json::AsText(Json::Member(d, name)).value_or("<null>");
  }
  // Pumps one frame after the call-in so that the checks that follow see its effect.
  void Reply(const std::string& text) {
    FakeHost::SendCallIn("SERVER_DATA_EXCHANGE_CALLBACK", text);
    Frames(1);
  }
};

}  // namespace

TEST_F(RelayTest, GetSendsTheRelayedMessageAndCompletesOnTheReply) {
  // The query value holds characters that would break an address: the space becomes %20, & becomes
  // %26, = becomes %3D, # becomes %23 and + becomes %2B.
  auto response = Request::LKServerGet("https://api.example.org/v1/list", StringMap{{"id", "7"}, {"q", "a b&c=d#e+f"}},
                                       StringMap{{"X-Token", "t"}});
  ASSERT_TRUE(response);
  // The host has accepted by now, yet acceptance alone must not complete the response.
  EXPECT_FALSE(response->IsDone());
  auto msg = Relayed("base/getRequest");
  ASSERT_TRUE(msg);
  // The member names go into a list, not a set, so the comparison fixes their order as well.
  std::vector<std::string> names;
  for (auto& [name, value] : Json::MembersOf(msg)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"url", "headers", "get_params", "callback_obj", "callback_method",
                                             "callback_key"}));
  EXPECT_EQ(Text(msg, "url"), "https://api.example.org/v1/list?id=7&q=a%20b%26c%3Dd%23e%2Bf");
  EXPECT_EQ(Text(msg, "headers"), R"({"X-Token":"t"})");
  // Stays empty although a query was given, because the query has already been merged into the
  // url.
  EXPECT_EQ(Text(msg, "get_params"), "{}");
  EXPECT_EQ(Text(msg, "callback_obj"), "NativePluginEventHandler");
  EXPECT_EQ(Text(msg, "callback_method"), "SERVER_DATA_EXCHANGE_CALLBACK");
  const std::string key = Text(msg, "callback_key");
  EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << key;
  EXPECT_NE(key, LKServerDataRequest::NewGuid());
  EXPECT_EQ(LKServerDataRequest::PendingCount(), 1u);

  Reply("{\"" + key + R"(":{"resultCode":0,"resultMessage":"ok","data":{"list":[1,2]}}})");
  ASSERT_TRUE(response->IsDone());
  EXPECT_EQ(response->Code(), 0);
  // A success carries no exception, so the "ok" message of the envelope is dropped.
  EXPECT_EQ(response->Exception(), nullptr);
  EXPECT_EQ(Json::Write(response->Result()), R"({"list":[1,2]})");
  EXPECT_EQ(LKServerDataRequest::PendingCount(), 0u);

  // A second reply for the same key changes nothing.
  Reply("{\"" + key + R"(":{"resultCode":5,"resultMessage":"late"}})");
  EXPECT_EQ(response->Code(), 0);
}

// Covers two envelope forms: resultCode with resultMessage, where 0 is success, and status with
// message, where 1 is success and is turned into code 0. A code that is no integer gives 400, and
// an envelope with neither complete pair gives 999. A success without data keeps its raw code and
// message, so form B then reports 1, not 0.
TEST_F(RelayTest, EnvelopeCodes) {
  // A null data field means that the response must have no result at all, which differs from the
  // empty object "{}".
  struct Case { const char* label; const char* envelope; int code; const char* message; const char* data; };
  const Case cases[] = {
      {"A success, code as text, empty data", R"({"resultCode":"0","resultMessage":"m","data":{}})", 0, "", "{}"},
      {"A server failure", R"({"resultCode":5,"resultMessage":"busy"})", 5, "busy", nullptr},
      {"A code of letters", R"({"resultCode":"abc","resultMessage":"bad code"})", 400, "bad code", nullptr},
      {"A code of a float", R"({"resultCode":1.5,"resultMessage":"m"})", 400, "m", nullptr},
      {"A success without data", R"({"resultCode":0,"resultMessage":"no data"})", 0, "no data", nullptr},
      {"B success", R"({"status":1,"message":"m","data":[true]})", 0, "", "[true]"},
      {"B success without data", R"({"status":1,"message":"nothing"})", 1, "nothing", nullptr},
      {"B failure", R"({"status":"2","message":"denied","data":{}})", 2, "denied", nullptr},
      {"only data", R"({"data":{"a":1}})", 999, "无法获取状态及信息", nullptr},
      {"A without message", R"({"resultCode":0,"data":{}})", 999, "无法获取状态及信息", nullptr},
  };
  for (const auto& c : cases) {
    auto response = Request::LKServerGet("https://api.example.org/v1/x");
    ASSERT_TRUE(response) << c.label;
    // The key is looked up inside the loop because each request gets its own.
    Reply("{\"" + KeyOf("base/getRequest") + "\":" + c.envelope + "}");
    ASSERT_TRUE(response->IsDone()) << c.label;
    EXPECT_EQ(response->Code(), c.code) << c.label;
    EXPECT_EQ(ExceptionMessage(response->Exception()), c.message) << c.label;
    if (c.data)
      EXPECT_EQ(Json::Write(response->Result()), c.data) << c.label;
    else
      EXPECT_EQ(response->Result(), nullptr) << c.label;
  }
  // Failed envelopes must release their pending entries just as successful ones do.
  EXPECT_EQ(LKServerDataRequest::PendingCount(), 0u);
}

TEST_F(RelayTest, BadRepliesChangeNothingAndOneReplyMayAnswerTwo) {
  auto first = Request::LKServerGet("https://api.example.org/v1/a");
  // The two requests use different routes, so each key can be read from the last message of its
  // own route.
  const std::string k1 = KeyOf("base/getRequest");
  auto second = Request::LKServerPost("https://api.example.org/v1/b", std::nullopt, RequestBody::JsonString(R"({"n":1})"));
  const std::string k2 = KeyOf("base/postRequest");
  EXPECT_EQ(Text(Relayed("base/postRequest"), "post_params"), R"({"n":1})");
  EXPECT_EQ(Text(Relayed("base/postRequest"), "headers"), "<null>");

  for (const char* bad : {"not json", "[1,2]", "\"text\"", R"({"00000000-0000-4000-8000-000000000000":{"status":1,"message":"m","data":1}})",
                          R"({"KEY":"not an object"})"}) {
    // Only the last text contains KEY, so it alone addresses a live request, with a value of the
    // wrong type. The others pass through unchanged.
    std::string text = std::regex_replace(std::string(bad), std::regex("KEY"), k1);
    Reply(text);
    EXPECT_FALSE(first->IsDone()) << bad;
  }
  EXPECT_EQ(LKServerDataRequest::PendingCount(), 2u);
  // One reply object may hold several keys, and the two envelope forms may be mixed in it.
  Reply("{\"" + k1 + R"(":{"status":1,"message":"","data":"one"},")" + k2 + R"(":{"resultCode":0,"resultMessage":"","data":"two"}})");
  EXPECT_EQ(Json::AsText(first->Result()), "one");
  EXPECT_EQ(Json::AsText(second->Result()), "two");
  EXPECT_EQ(LKServerDataRequest::PendingCount(), 0u);
}

TEST_F(RelayTest, RefusedRelayIsDoneAtOnceWith999) {
  // Status 0 in the host's immediate answer means that the relay was refused, so no call-in will
  // follow.
  host_->Reply("base/getRequest", R"({"status":0,"message":"no","data":""})");
  auto response = Request::LKServerGet("https://api.example.org/v1/a");
  // No frame is pumped before this check: the response must already be done when the call returns.
  ASSERT_TRUE(response->IsDone());
  EXPECT_EQ(response->Code(), 999);
  EXPECT_EQ(ExceptionMessage(response->Exception()), "引用层访问错误！");
  EXPECT_EQ(LKServerDataRequest::PendingCount(), 0u);
}

TEST_F(RelayTest, UnansweredRequestExpiresAtTheCallersDeadline) {
  // Taken before the send, so the measured time cannot come out shorter than the request's own
  // wait.
  auto start = std::chrono::steady_clock::now();
  auto response = Request::LKServerGet("https://api.example.org/v1/a", std::nullopt, std::nullopt, 0.3f);
  const std::string key = KeyOf("base/getRequest");
  ASSERT_TRUE(PumpUntil([&] { return response->IsDone(); }));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(5));  // not the 10 s default
  EXPECT_EQ(response->Code(), 997);
  EXPECT_EQ(ExceptionMessage(response->Exception()), "request timed out");
  EXPECT_EQ(LKServerDataRequest::PendingCount(), 0u);
  // The expired key is answered late; the entry is gone, so the code must stay 997.
  Reply("{\"" + key + R"(":{"status":1,"message":"","data":1}})");
  EXPECT_EQ(response->Code(), 997);
}

TEST_F(RelayTest, ArgumentErrorsAndQueryForms) {
  // An empty address is an argument error, while a malformed one below is a format error.
  EXPECT_THROW(Request::LKServerGet(""), Engine::ArgumentNullException);
  try {
    Request::LKServerGet("/onlyslash");
    ADD_FAILURE() << "no error";
  } catch (const Engine::Text::FormatException& e) {
    EXPECT_STREQ(e.what(), "url格式不正确");
  }
  try {  // the address error comes first
    Request::LKServerPost("nourl", std::nullopt, RequestBody::Raw("x"));
    ADD_FAILURE() << "no error";
  } catch (const Engine::Text::FormatException& e) {
    EXPECT_STREQ(e.what(), "url格式不正确");
  }
  try {
    Request::LKServerPost("https://api.example.org/v1/a", std::nullopt, RequestBody::Raw("x"));
    ADD_FAILURE() << "no error";
  } catch (const Engine::Text::FormatException& e) {
    EXPECT_STREQ(e.what(), "RequestBody必须为Json内容");
  }
  // The async form reports the same bad argument through a faulted task instead of throwing at the
  // call.
  auto failed = Request::LKServerGetAsync("");
  EXPECT_TRUE(failed.IsFaulted());

  struct Case { std::string url; std::optional<StringMap> query; std::string sent; };
  // No query and an empty query leave the address alone, and an address that already has a query
  // is extended with &. Keys are escaped like values, é goes out as its two UTF-8 bytes %C3%A9,
  // and ~ stays as it is.
  const Case cases[] = {
      {"https://h.org/v1/a", std::nullopt, "https://h.org/v1/a"},
      {"https://h.org/v1/a", StringMap{}, "https://h.org/v1/a"},
      {"https://h.org/v1/a?x=1", StringMap{{"y", "2"}}, "https://h.org/v1/a?x=1&y=2"},
      {"https://h.org/v1/a", StringMap{{"k&=", "é~"}}, "https://h.org/v1/a?k%26%3D=%C3%A9~"},
  };
  for (const auto& c : cases) {
    Request::LKServerGet(c.url, c.query);
    EXPECT_EQ(Text(Relayed("base/getRequest"), "url"), c.sent);
  }
  Request::LKServerPost("https://h.org/v1/p");
  EXPECT_EQ(Text(Relayed("base/postRequest"), "post_params"), "{}");
}

TEST_F(RelayTest, FacadeBeforeStartUpAndWithoutProtocolManager) {
  // Undoes the registration made by the fixture, so that the facade has no module to start.
  Lumeko::App::Util::Bootstrapper::ClearForTests();
  EXPECT_EQ(Request::LKServerGet("https://h.org/v1/a"), nullptr);
  EXPECT_EQ(Request::HttpGet("http://127.0.0.1/"), nullptr);
  // Where the plain calls return null, the async ones return a finished task holding a 999
  // response, so awaiting code gets an object to inspect.
  for (auto task : {Request::LKServerGetAsync("https://h.org/v1/a"), Request::LKServerPostAsync("https://h.org/v1/a")}) {
    ASSERT_TRUE(task.IsDone());
    auto r = task.Result();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Code(), 999);
    EXPECT_EQ(ExceptionMessage(r->Exception()), Request::NOT_INITIALIZED_MESSAGE);
  }
  auto http = Request::HttpGetAsync("http://127.0.0.1/");
  ASSERT_TRUE(http.IsDone());
  EXPECT_EQ(http.Result()->Code(), 999);
  EXPECT_TRUE(host_->RequestsTo("base/getRequest").empty());

  // Registered later: the next call starts the module.
  Lumeko::App::Util::Bootstrapper::AddBootstrapper("Request", std::make_shared<Lumeko::Net::Bootstrapper>());
  EXPECT_NE(Request::LKServerGet("https://h.org/v1/a"), nullptr);
  EXPECT_EQ(Request::OpenProtocol("util/getNetworkType"), (std::pair<bool, std::shared_ptr<Lumeko::LKJsonObject>>{false, nullptr}));

  // Returns the protocol name as its data, which proves that the call reached the installed
  // manager with its argument intact.
  struct Echo : IOpenProtocolRequestManager {
    std::pair<bool, std::shared_ptr<Lumeko::LKJsonObject>> Invoke(const std::string& p,
                                                                  const std::shared_ptr<Lumeko::LKJsonObject>&) override {
      return {true, Json::String(p)};
    }
  };
  Request::SetInstance(std::shared_ptr<IOpenProtocolRequestManager>(std::make_shared<Echo>()));
  auto [ok, data] = Request::OpenProtocol("util/x");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Json::AsText(data), "util/x");
}

// The host relays to a real server and answers in a later frame, as both hosts do; the awaiting coroutine
// resumes on the main loop.
TEST_F(RelayTest, AsyncRoundTripThroughAHostThatRelaysToALoopbackServer) {
  Lumeko::Tests::HttpPeer peer;
  Engine::Net::HttpClient client;
  // The handler holds client by reference and stays on host_ until TearDown, so nothing may use
  // this route once the test body has ended.
  host_->OnRoute("base/getRequest", [&client](const FakeHost::Request& req) -> std::optional<std::string> {
    auto msg = Json::Parse(req.query);
    std::string url = Json::AsText(Json::Member(msg, "url")).value_or("");
    std::string key = Json::AsText(Json::Member(msg, "callback_key")).value_or("");
    // The key is captured by value because the handler has returned by the time the server
    // answers.
    client.Send(Engine::Net::HttpRequest(Engine::Net::HttpMethod::Get, url), [key](Engine::Net::HttpResponse r) {
      auto envelope = Json::Object({{"status", Json::Int(r.status == 200 ? 1 : 0)},
                                    {"message", Json::String("relayed")},
                                    {"data", Json::Parse(r.body)}});
      FakeHost::SendCallIn("SERVER_DATA_EXCHANGE_CALLBACK", Json::Write(Json::Object({{key, envelope}})));
    });
    return kAccepted;
  });

  struct Outcome {
    bool done = false, onMain = false;
    ServerResponsePtr response;
  } out;
  // The url is taken by value so that it lives in the coroutine's own frame; the caller passes a
  // temporary that is gone before the task resumes.
  auto run = [](std::string url, Outcome* o) -> Engine::Async::Task<> {
    StringMap query;
    query.emplace_back("v", "a&b");
    o->response = co_await Request::LKServerGetAsync(url, query);
    o->onMain = Engine::Async::MainLoop::Instance().IsMainThread();
    // Set last, so a true done implies that the response and onMain are already filled in.
    o->done = true;
  };
  auto task = run(peer.Url("/echo"), &out);
  EXPECT_FALSE(out.done);  // the reply cannot arrive inside the send
  ASSERT_TRUE(PumpUntil([&] { return out.done; }));
  EXPECT_TRUE(out.onMain);
  ASSERT_EQ(out.response->Code(), 0) << ExceptionMessage(out.response->Exception());
  auto echo = out.response->Result();
  // The & in the value travels as %26 and the server decodes it back into a single pair.
  EXPECT_EQ(Json::AsText(Json::Member(echo, "target")), "/echo?v=a%26b");
  EXPECT_EQ(Json::Write(Json::Member(echo, "query")), R"([["v","a&b"]])");
}
