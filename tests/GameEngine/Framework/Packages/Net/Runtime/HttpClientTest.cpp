// The request facade's HTTP client against a real loopback server: the code table, bodies, query
// encoding, and on which thread responses complete.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "GameEngine/Framework/Packages/App/Util/GeneralAwaiter.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/HttpRequestManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/HttpRequestException.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Net/HttpRequest.h"
#include "Platform/Text/ArgumentException.h"
#include "tests/GameEngine/Framework/Packages/Net/Runtime/NetFixture.h"
#include "tests/Platform/Net/Peers/HttpPeer.h"

using namespace Lumeko::Net;
namespace Json = Lumeko::Modules::Native::HostJson;
using Lumeko::Tests::HttpPeer;
using Lumeko::Tests::RefusingPort;

namespace {

// Sends real HTTP requests to a loopback server and checks what the Request facade hands back. One
// server serves the whole suite, and its /echo path returns the request it received as JSON, so
// bodies, headers and queries are judged by what arrived. Plain forms return a response that a
// worker completes, and Async forms return a task; the Wait overloads keep the main loop running
// until either is done. Failures appear as codes in the response (997 time limit, 998 failed
// connection or refused redirect, 999 body that cannot be built), while bad arguments throw or
// fail the task.
class HttpTest : public Lumeko::Testing::NetFixture {
 protected:
  static void SetUpTestSuite() { peer_ = new HttpPeer(); }
  static void TearDownTestSuite() { delete peer_; }
  static std::string Url(const std::string& path) { return peer_->Url(path); }

  // Pumps the main loop while waiting instead of blocking on it. A null response is recorded as a
  // failure and returned as it is, so callers that go on to use it have to check.
  HttpResponsePtr Wait(HttpResponsePtr r) {
    EXPECT_TRUE(r);
    if (r) {
      EXPECT_TRUE(PumpUntil([&] { return r->IsDone(); }));
    }
    return r;
  }
  // Result is read after the pump because an Async form needs the main loop to run before it can
  // finish.
  HttpResponsePtr Wait(Engine::Async::Task<HttpResponsePtr> t) {
    EXPECT_TRUE(PumpUntil([&] { return t.IsDone(); }));
    return t.Result();
  }
  static Json::Data Echo(const HttpResponsePtr& r) { return Json::Parse(r->Result()); }
  // Walks the echoed list of name and value pairs and returns the first exact match, so case
  // matters. The marker <absent> tells a header that was not sent from one sent with an empty
  // value.
  static std::string Header(const Json::Data& echo, const std::string& name) {
    for (auto& pair : Json::Items(Json::Member(echo, "headers"))) {
      auto items = Json::Items(pair);
      if (Json::AsText(items[0]) == name) return Json::AsText(items[1]).value_or("");
    }
    return "<absent>";
  }
  // Owned by the suite's set-up and tear-down; static because Url is called from table rows
  // without a fixture object.
  static HttpPeer* peer_;
};
HttpPeer* HttpTest::peer_ = nullptr;

}  // namespace

TEST_F(HttpTest, CodeTableAgainstRealFailures) {
  // The request is held as a function so that it starts when its row is reached; sent while the
  // table is built, the time limits would overlap.
  struct Case { const char* label; std::function<HttpResponsePtr()> send; int code; std::string result, message; };
  // Stays in scope for the whole test, because its port is used again by the last Async check.
  const RefusingPort refusing;
  const int closed = refusing.Port();
  // A 2xx body goes into Result, while for other statuses Result stays empty and the body becomes
  // the exception's message. The limits are in seconds: 0.3f runs out well before the 3000 ms
  // answer, and 0.0f has passed before anything is sent. A redirect may not lead to a file address
  // and ends as 998.
  const std::vector<Case> cases = {
      {"success", [] { return Request::HttpGet(Url("/status/200")); }, 200, "status 200 body", ""},
      {"created", [] { return Request::HttpGet(Url("/status/201")); }, 201, "status 201 body", ""},
      {"not found", [] { return Request::HttpGet(Url("/status/404")); }, 404, "", "status 404 body"},
      {"server error", [] { return Request::HttpPost(Url("/status/500"), std::nullopt, RequestBody::Raw("x")); }, 500, "",
       "status 500 body"},
      {"time limit", [] { return Request::HttpGet(Url("/slow?ms=3000"), std::nullopt, std::nullopt, 0.3f); }, 997, "",
       "A task was canceled."},
      {"limit passed before the worker", [] { return Request::HttpGet(Url("/echo"), std::nullopt, std::nullopt, 0.0f); },
       997, "", "A task was canceled."},
      {"closed port", [closed] { return Request::HttpGet("http://127.0.0.1:" + std::to_string(closed) + "/"); }, 998, "",
       ""},
      {"redirect to a file", [] { return Request::HttpGet(Url("/redirect?to=file:///etc/hostname")); }, 998, "", ""},
  };
  for (const auto& c : cases) {
    auto r = Wait(c.send());
    ASSERT_TRUE(r && r->IsDone()) << c.label;
    EXPECT_EQ(r->Code(), c.code) << c.label;
    EXPECT_EQ(r->Result(), c.result) << c.label;
    if (c.code >= 200 && c.code < 300) {
      EXPECT_EQ(r->Exception(), nullptr) << c.label;
    } else {
      ASSERT_NE(r->Exception(), nullptr) << c.label;
      // An exception_ptr cannot be inspected directly, so it is rethrown to check its type.
      EXPECT_THROW(std::rethrow_exception(r->Exception()), HttpRequestException) << c.label;
      // Rows with an empty message, such as the closed port, leave the text open.
      if (!c.message.empty()) {
        EXPECT_EQ(ExceptionMessage(r->Exception()), c.message) << c.label;
      }
    }
  }
  // The Async forms give the same codes, on the main loop.
  EXPECT_EQ(Wait(Request::HttpGetAsync(Url("/status/404")))->Code(), 404);
  EXPECT_EQ(Wait(Request::HttpGetAsync(Url("/echo"), std::nullopt, std::nullopt, 0.0f))->Code(), 997);
  EXPECT_EQ(Wait(Request::HttpPostAsync(Url("/echo"), std::nullopt, RequestBody::Raw(""), std::nullopt, 0.0f))->Code(), 997);
  EXPECT_EQ(Wait(Request::HttpGetAsync("http://127.0.0.1:" + std::to_string(closed) + "/"))->Code(), 998);
}

TEST_F(HttpTest, BodiesThatCannotBeBuiltGive999WithoutSending) {
  struct Case { const char* label; std::shared_ptr<RequestBody> body; };
  // In these rows the body is missing, its value does not fit the declared type, or the type
  // itself is unknown, so there are no bytes to send.
  const std::vector<Case> cases = {
      {"missing body", nullptr},
      {"number as Raw", std::make_shared<RequestBody>(BodyType::Raw, Json::Int(5))},
      {"text as Binary", std::make_shared<RequestBody>(BodyType::Binary, std::string("x"))},
      {"text as form", std::make_shared<RequestBody>(BodyType::FormUrlEncode, std::string("a=1"))},
      {"unknown type", std::make_shared<RequestBody>(static_cast<BodyType>(7), std::string("x"))},
  };
  const RefusingPort refusing;
  for (const auto& c : cases) {
    // An address nothing listens on: were anything sent, the code would be 998.
    auto closed = refusing.Url();
    auto r = Request::HttpPost(closed, std::nullopt, c.body);
    // Checked without pumping: the failure has to be complete when the call returns.
    ASSERT_TRUE(r->IsDone()) << c.label;
    EXPECT_EQ(r->Code(), 999) << c.label;
    EXPECT_NE(r->Exception(), nullptr) << c.label;
    auto t = Request::HttpPostAsync(closed, std::nullopt, c.body);
    // The task is finished on return as well, and it carries the 999 in its result instead of
    // faulting.
    ASSERT_TRUE(t.IsDone()) << c.label;
    EXPECT_EQ(t.Result()->Code(), 999) << c.label;
  }
}

TEST_F(HttpTest, PostBodiesReachTheServerAsBuilt) {
  struct Case { const char* label; std::shared_ptr<RequestBody> body; std::string sent, contentType; };
  StringMap form{{"name", "a b"}, {"sym", "&=é"}};
  const std::vector<Case> cases = {
      {"json text unchanged", RequestBody::JsonString("{ \"a\" : 1 }"), "{ \"a\" : 1 }", "application/json; charset=utf-8"},
      {"json of a map", std::make_shared<RequestBody>(BodyType::Json, form), R"({"name":"a b","sym":"&=\u00e9"})",
       "application/json; charset=utf-8"},
      {"form", RequestBody::FormUrlEncode(form), "name=a+b&sym=%26%3D%C3%A9", "application/x-www-form-urlencoded"},
      {"raw", RequestBody::Raw("plain é"), "plain é", "text/plain; charset=utf-8"},
      {"binary", RequestBody::Binary({0x00, 0x41, 0xFF}), std::string("\0A\xFF", 3), "<absent>"},
  };
  for (const auto& c : cases) {
    // The extra header shows that the caller's headers travel along with the Content-Type the body
    // sets.
    auto r = Wait(Request::HttpPost(Url("/echo"), std::nullopt, c.body, StringMap{{"X-Case", c.label}}));
    ASSERT_EQ(r->Code(), 200) << c.label;
    auto echo = Echo(r);
    std::string hex;
    // Turns each byte into two lowercase hex digits, high half first: 0x41 gives 41. The loop
    // variable is unsigned because a byte such as 0xFF could be negative as a plain char and index
    // before the digits.
    for (unsigned char ch : c.sent) hex += "0123456789abcdef"[ch >> 4], hex += "0123456789abcdef"[ch & 15];
    EXPECT_EQ(Json::AsText(Json::Member(echo, "bodyHex")), hex) << c.label;
    EXPECT_EQ(Header(echo, "Content-Type"), c.contentType) << c.label;
    EXPECT_EQ(Header(echo, "X-Case"), c.label) << c.label;
  }
}

TEST_F(HttpTest, QueryValuesCannotAddParameters) {
  struct Case { std::string path; std::optional<StringMap> query; std::string target; std::string pairs; };
  // No map leaves the address alone, while an empty map still adds the question mark. An address
  // that already has a query is continued with &. Keys are encoded like values, and a space
  // becomes %20 here, not the + of a form body.
  const std::vector<Case> cases = {
      {"/echo", std::nullopt, "/echo", "[]"},
      {"/echo", StringMap{}, "/echo?", "[]"},
      {"/echo?x=1", StringMap{{"y", "2"}}, "/echo?x=1&y=2", R"([["x","1"],["y","2"]])"},
      {"/echo", StringMap{{"v", "a&b=c#d+e f"}}, "/echo?v=a%26b%3Dc%23d%2Be%20f", R"([["v","a&b=c#d+e f"]])"},
      {"/echo", StringMap{{"k=", "\xC3\xA9"}}, "/echo?k%3D=%C3%A9", R"([["k=","\u00e9"]])"},
  };
  for (const auto& c : cases) {
    auto r = Wait(Request::HttpGet(Url(c.path), c.query));
    ASSERT_EQ(r->Code(), 200) << c.target;
    auto echo = Echo(r);
    // The raw target shows the encoding on the wire; the decoded pairs below show that a&b=c still
    // arrives as part of one value.
    EXPECT_EQ(Json::AsText(Json::Member(echo, "target")), c.target);
    EXPECT_EQ(Json::Write(Json::Member(echo, "query")), c.pairs) << c.target;
  }
}

TEST_F(HttpTest, ArgumentErrorsAreRaisedOrFailTheTask) {
  struct Case { const char* label; std::string url; StringMap header; float timeout; };
  // The first row hides a second header behind a line break, and the addresses are of the wrong
  // scheme, relative or empty. NaN needs a row of its own because it compares false with
  // everything, so a plain test for less than zero would let it pass.
  const std::vector<Case> cases = {
      {"header injection", Url("/echo"), {{"X-A", "1\r\nX-B: 2"}}, 10.0f},
      {"header name", Url("/echo"), {{"Bad Name", "1"}}, 10.0f},
      {"file address", "file:///etc/hostname", {}, 10.0f},
      {"relative address", "/echo", {}, 10.0f},
      {"empty address", "", {}, 10.0f},
      {"negative limit", Url("/echo"), {}, -1.0f},
      {"NaN limit", Url("/echo"), {}, std::nanf("")},
  };
  for (const auto& c : cases) {
    EXPECT_ANY_THROW(Request::HttpGet(c.url, std::nullopt, c.header, c.timeout)) << c.label;
    EXPECT_ANY_THROW(Request::HttpPost(c.url, std::nullopt, RequestBody::Raw("x"), c.header, c.timeout)) << c.label;
    // The Async form must not throw at the call; the error is already in the task when it returns.
    auto t = Request::HttpGetAsync(c.url, std::nullopt, c.header, c.timeout);
    EXPECT_TRUE(t.IsFaulted()) << c.label;
  }
  // The length is given because the literal would otherwise end at the NUL and leave the valid
  // value a.
  EXPECT_THROW(Request::HttpGet(Url("/echo"), std::nullopt, StringMap{{"X", std::string("a\0b", 3)}}),
               Engine::Net::InvalidHeaderError);
  EXPECT_THROW(Request::HttpGet("", std::nullopt), Engine::ArgumentNullException);
}

TEST_F(HttpTest, PlainFormsCompleteOnAWorkerAsyncFormsOnTheMainLoop) {
  // Starts at -1 for not yet run, so that 0 can mean a worker thread. Atomic because the handler
  // writes it there while the test reads it here.
  std::atomic<int> handlerOnMain{-1};
  // The 100 ms delay leaves time to attach the handler before the response completes.
  auto r = Request::HttpGet(Url("/slow?ms=100"));
  r->AddComplete([&] { handlerOnMain = Engine::Async::MainLoop::Instance().IsMainThread() ? 1 : 0; });
  Wait(r);
  // A second wait is needed because the response can be seen as done before its handler has run.
  ASSERT_TRUE(PumpUntil([&] { return handlerOnMain != -1; }));
  EXPECT_EQ(handlerOnMain, 0);

  // Awaiting a worker-completed response resumes on the main loop, inside a frame's drain.
  struct Out { bool done = false, onMain = false; int code = 0; } out;
  // The lambda captures nothing and takes its inputs as parameters, which are copied into the
  // coroutine and stay valid after it suspends; captures would live only as long as the lambda
  // object.
  auto awaitPlain = [](HttpResponsePtr resp, Out* o) -> Engine::Async::Task<> {
    auto done = co_await resp;
    o->onMain = Engine::Async::MainLoop::Instance().IsMainThread();
    o->code = done->Code();
    o->done = true;
  };
  auto t1 = awaitPlain(Request::HttpGet(Url("/slow?ms=100")), &out);
  ASSERT_TRUE(PumpUntil([&] { return out.done; }));
  EXPECT_TRUE(out.onMain);
  EXPECT_EQ(out.code, 200);

  Out out2;
  // Same check for a task: the coroutine has to continue on the main loop here too.
  auto awaitAsync = [](Out* o) -> Engine::Async::Task<> {
    auto task = Request::HttpGetAsync(Url("/slow?ms=100"));
    auto resp = co_await task;
    o->onMain = Engine::Async::MainLoop::Instance().IsMainThread();
    o->code = resp->Code();
    o->done = true;
  };
  auto t2 = awaitAsync(&out2);
  ASSERT_TRUE(PumpUntil([&] { return out2.done; }));
  EXPECT_TRUE(out2.onMain);
  EXPECT_EQ(out2.code, 200);
}

TEST_F(HttpTest, AThrowingCompleteHandlerDoesNotCompleteTheResponseAgain) {
  std::atomic<int> later{0};
  auto r = Request::HttpGet(Url("/slow?ms=100"));
  // Added first, so the counting handler below runs only if the exception does not stop the rest.
  r->AddComplete([] { throw std::runtime_error("handler failed"); });
  r->AddComplete([&] { ++later; });
  Wait(r);
  ASSERT_TRUE(PumpUntil([&] { return later == 1; }));
  // Code, text and missing exception must be those of the successful request; if the handler's
  // exception were taken for a failed request, they would have been overwritten.
  EXPECT_EQ(r->Code(), 200);
  EXPECT_EQ(r->Result(), "slow");
  EXPECT_EQ(r->Exception(), nullptr);
  // The exception is not lost but ends up in the error log; the pump allows for the entry arriving
  // after the handlers have run.
  ASSERT_TRUE(PumpUntil([&] { return CountLog(Engine::LogType::Error, "handler failed") > 0; }));
}
