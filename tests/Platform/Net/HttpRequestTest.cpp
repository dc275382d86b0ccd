// Request building, header field checks, address checks and the header parsers downloads rely on.
#include <gtest/gtest.h>

#include "Platform/Net/HttpRequest.h"
#include "Platform/Net/Uri.h"

using namespace Engine::Net;

// Checks that AddHeader validates before it stores. Values may be empty or contain quotes but not
// CR, LF or NUL; names must not be empty or contain a space, a colon or non-ASCII bytes. The NUL
// case is built with an explicit length of 3, since a plain literal would end at "a" and pass.
TEST(HttpRequestHeaders, RefusesFieldsThatWouldInjectHeaders) {
  struct Case { std::string name, value; bool ok; };
  const Case cases[] = {
      {"X-Token", "abc 123", true},
      {"If-Range", "\"etag\"", true},
      {"X-Empty", "", true},
      {"X-Bad", "a\r\nInjected: 1", false},
      {"X-Bad", "a\nb", false},
      {"X-Bad", std::string("a\0b", 3), false},
      {"Bad Name", "v", false},
      {"Bad:Name", "v", false},
      {"", "v", false},
      {"X-\xC3\xA9", "v", false},
  };
  for (const auto& c : cases) {
    // A new request per case, so that the Empty() check below proves the refused field left
    // nothing behind.
    HttpRequest r(HttpMethod::Get, "http://127.0.0.1/");
    if (c.ok) {
      EXPECT_NO_THROW(r.AddHeader(c.name, c.value)) << c.name;
      EXPECT_EQ(r.Headers().Get(c.name), c.value);
    } else {
      EXPECT_THROW(r.AddHeader(c.name, c.value), InvalidHeaderError) << c.name;
      EXPECT_TRUE(r.Headers().Empty());
    }
  }
}

TEST(HttpRequestHeaders, RangeAndBodies) {
  HttpRequest r(HttpMethod::Post, "http://127.0.0.1/");
  // Both ends are inclusive, so 100 to 199 asks for 100 bytes. The lookups below use other letter
  // cases than the setters' usual spelling because field names compare without regard to case.
  r.SetRange(100, 199).SetIfRange("\"abc\"");
  EXPECT_EQ(r.Headers().Get("range"), "bytes=100-199");
  EXPECT_EQ(r.Headers().Get("IF-RANGE"), "\"abc\"");
  HttpRequest open(HttpMethod::Get, "http://127.0.0.1/");
  // Without an end the range runs to the end of the resource, which is written with nothing after
  // the dash.
  open.SetRange(5);
  EXPECT_EQ(open.Headers().Get("Range"), "bytes=5-");

  const std::uint8_t bytes[] = {0, 255, 10};
  r.SetBytesBody(bytes);
  // The byte 10 is '\n'. The length is given because the first byte is NUL.
  EXPECT_EQ(r.Body(), std::string("\0\xFF\n", 3));
  EXPECT_EQ(r.MediaType(), "");
  // Reuses the request that held raw bytes with no media type, so the new body setter must replace
  // the type along with the body.
  r.SetFormBody("a=1&b=2");
  EXPECT_EQ(r.MediaType(), "application/x-www-form-urlencoded");
}

TEST(Uri, OnlyAbsoluteHttpAndHttpsAddresses) {
  struct Case { const char* url; bool ok; };
  const Case cases[] = {
      {"http://127.0.0.1:8080/a?b=c", true},
      {"https://example.org/path", true},
      {"HTTPS://example.org/", true},
      {"file:///etc/passwd", false},
      {"ftp://example.org/x", false},
      {"gopher://example.org/", false},
      {"/relative/path", false},
      {"example.org/path", false},
      {"http://", false},
      {"http://exa mple.org/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Uri::IsHttpUrl(c.url), c.ok) << c.url;
}

// Relative references drop the last segment of the base path: "c/d" against /a/b gives /a/c/d, and
// "../x" climbs one level further to /x. A leading slash keeps only scheme, host and port, losing
// the base's query, and a leading double slash keeps only the scheme.
TEST(Uri, ResolveAndOrigins) {
  struct Case { std::string base, ref, out; };
  const Case cases[] = {
      {"http://h:81/a/b?q=1", "/c", "http://h:81/c"},
      {"http://h:81/a/b", "c/d", "http://h:81/a/c/d"},
      {"http://h/a/b", "../x", "http://h/x"},
      {"http://h/a", "https://other/z", "https://other/z"},
      {"http://h/a", "//other:9/z", "http://other:9/z"},
  };
  // The placeholder turns a failed resolve into a readable mismatch, where reading an empty
  // optional would not be valid.
  for (const auto& c : cases) EXPECT_EQ(Uri::Resolve(c.base, c.ref).value_or("<none>"), c.out) << c.ref;
  EXPECT_FALSE(Uri::Resolve("not a url", "/x").has_value());

  auto a = Uri::Parse("HTTP://Example.org/p");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->scheme, "http");
  EXPECT_EQ(a->port, "80");  // the default port is filled in
  // Origins are equal although one address writes the host as Example.org and leaves the port out.
  // Scheme, host and port count; the path does not.
  EXPECT_TRUE(a->SameOrigin(*Uri::Parse("http://example.org:80/q")));
  EXPECT_FALSE(a->SameOrigin(*Uri::Parse("https://example.org/p")));
  EXPECT_FALSE(a->SameOrigin(*Uri::Parse("http://example.org:8080/p")));
  EXPECT_FALSE(a->SameOrigin(*Uri::Parse("http://example.com/p")));
  EXPECT_TRUE(Uri::IsFtpUrl("ftps://h/x/"));
  EXPECT_FALSE(Uri::IsFtpUrl("http://h/x/"));
}

// Works on bytes, not characters: a two-byte UTF-8 letter becomes two escapes, with upper-case hex
// digits. A space turns into %20 and never '+', and a literal '+' is itself escaped.
TEST(Uri, EscapeDataStringKeepsOnlyUnreserved) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"a&b=c#d+e?f/g", "a%26b%3Dc%23d%2Be%3Ff%2Fg"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Uri::EscapeDataString(c.in), c.out) << c.in;
}

// The last position is inclusive, so 0-99 needs a total of at least 100, and 5-5/6 is the single
// byte at offset 5. An unknown total, written as *, is stored as -1. Trailing characters after the
// total make the whole value invalid.
TEST(HttpHeadersParse, ContentRange) {
  struct Case { const char* value; std::optional<ContentRange> want; };
  const Case cases[] = {
      {"bytes 0-99/1000", ContentRange{0, 99, 1000}},
      {"bytes 100-199/*", ContentRange{100, 199, -1}},
      {"BYTES 5-5/6", ContentRange{5, 5, 6}},
      {"bytes 0-99/99", std::nullopt},       // last past the total
      {"bytes 10-9/100", std::nullopt},      // inverted
      {"bytes */1000", std::nullopt},        // unsatisfied
      {"bytes -5-9/100", std::nullopt},
      {"items 0-9/10", std::nullopt},
      {"bytes 0-99/1000x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpHeaders::ParseContentRange(c.value), c.want) << c.value;
}

TEST(HttpHeadersParse, TypedFields) {
  HttpHeaders h;
  // The padding must be ignored when the number is parsed.
  h.Add("content-length", " 1234 ");
  h.Add("ETag", "W/\"weak\"");
  // The field is a list, so bytes has to be found even when it is not the first entry.
  h.Add("Accept-Ranges", "none, bytes");
  EXPECT_EQ(h.ContentLength(), 1234);
  EXPECT_EQ(h.ETag(), "W/\"weak\"");
  EXPECT_TRUE(HttpHeaders::IsWeakEntityTag(h.ETag()));
  EXPECT_TRUE(h.AcceptsByteRanges());

  HttpHeaders bad;
  bad.Add("Content-Length", "-1");
  bad.Add("Accept-Ranges", "none");
  EXPECT_EQ(bad.ContentLength(), std::nullopt);
  EXPECT_FALSE(bad.AcceptsByteRanges());
  // A missing tag is an empty string, unlike a missing or malformed length, which is nullopt.
  EXPECT_EQ(bad.ETag(), "");
}
