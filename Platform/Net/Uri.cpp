/*
 * Splits, resolves and classifies URLs by handing them to libcurl's URL parser, and
 * percent-encodes text by hand. Parse and Resolve both get a self-freeing handle from Load and
 * read components out of it with Part. The scheme tests are built on Parse, so they answer false
 * wherever it returns nothing. No state is kept between calls.
 */
#include "Platform/Net/Uri.h"

#include "Platform/Net/CurlLibrary.h"

#include <cctype>
#include <memory>
#include <optional>

namespace Engine::Net {
namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(Detail::CurlLibrary::url_cleanup)>;

std::optional<std::string> Part(const Detail::CurlLibrary& curl, CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  // libcurl allocates the string, so it is copied and then released with libcurl's own free; a
  // part the URL lacks becomes nullopt.
  if (curl.url_get(u, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string out(text);
  curl.free(text);
  return out;
}

// A parsed absolute URL, or null.
UrlHandle Load(const Detail::CurlLibrary& curl, std::string_view url) {
  UrlHandle u(curl.url(), curl.url_cleanup);
  // url_set takes a C string, so an embedded NUL would silently cut the text and a different URL
  // would be parsed.
  if (!u || url.empty() || url.find('\0') != std::string_view::npos) return UrlHandle(nullptr, curl.url_cleanup);
  std::string text(url);
  if (curl.url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return UrlHandle(nullptr, curl.url_cleanup);
  return u;
}

}  // namespace

std::optional<Uri::Parts> Uri::Parse(std::string_view url) {
  const auto* curl = Detail::CurlLibrary::Get();
  if (!curl) return std::nullopt;
  auto u = Load(*curl, url);
  if (!u) return std::nullopt;
  auto scheme = Part(*curl, u.get(), CURLUPART_SCHEME);  // libcurl lower-cases the scheme
  auto host = Part(*curl, u.get(), CURLUPART_HOST);
  // An https URL without a port yields "443", so SameOrigin matches it with one that spells the
  // port out.
  auto port = Part(*curl, u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto path = Part(*curl, u.get(), CURLUPART_PATH);
  if (!scheme || !host || host->empty()) return std::nullopt;
  // Lower-cased so that SameOrigin's plain comparison ignores case; the cast matters because
  // tolower is undefined for negative char values.
  for (char& c : *host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Parts{*scheme, *host, port.value_or(""), path.value_or("/")};
}

std::optional<std::string> Uri::Resolve(std::string_view base, std::string_view reference) {
  const auto* curl = Detail::CurlLibrary::Get();
  if (!curl || reference.find('\0') != std::string_view::npos) return std::nullopt;
  auto u = Load(*curl, base);
  if (!u) return std::nullopt;
  std::string ref(reference);
  // On a handle that holds a URL, libcurl resolves a relative one as a redirect would.
  if (curl->url_set(u.get(), CURLUPART_URL, ref.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return Part(*curl, u.get(), CURLUPART_URL);
}

bool Uri::IsHttpUrl(std::string_view url) {
  auto parts = Parse(url);
  return parts && (parts->scheme == "http" || parts->scheme == "https");
}

bool Uri::IsFtpUrl(std::string_view url) {
  auto parts = Parse(url);
  return parts && (parts->scheme == "ftp" || parts->scheme == "ftps");
}

std::string Uri::EscapeDataString(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Bytes are taken as unsigned so that c >> 4 stays within 0..15 as an index; UTF-8 bytes C3 A9
  // become "%C3%A9".
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace Engine::Net
