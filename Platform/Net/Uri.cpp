#include "Platform/Net/Uri.h"

#include "Platform/Net/CurlLibrary.h"

#include <memory>

namespace Engine::Net {

bool Uri::IsHttpUrl(std::string_view url) {
  if (url.empty() || url.find('\0') != std::string_view::npos) return false;
  const auto* curl = Detail::CurlLibrary::Get();
  if (!curl) return false;
  std::unique_ptr<CURLU, decltype(curl->url_cleanup)> u(curl->url(), curl->url_cleanup);
  if (!u) return false;
  std::string text(url);
  if (curl->url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  if (curl->url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
  std::string s(scheme);
  curl->free(scheme);
  if (s != "http" && s != "https") return false;  // libcurl lower-cases the scheme
  char* host = nullptr;
  if (curl->url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
  bool hasHost = host && host[0] != '\0';
  curl->free(host);
  return hasHost;
}

std::string Uri::EscapeDataString(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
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
