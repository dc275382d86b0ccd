/*
 * Builds a request through setters that return the request itself, so calls can be chained. Header
 * setters go through AddHeader, which validates before it stores. Body setters fill either body_
 * or bodyFile_ and clear the other, so the last body set wins.
 */
#include "Platform/Net/HttpRequest.h"

#include <string>

namespace Engine::Net {

std::string_view HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Head: return "HEAD";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Delete: return "DELETE";
    case HttpMethod::PropFind: return "PROPFIND";
    case HttpMethod::MkCol: return "MKCOL";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "GET";
}

bool HttpRequest::IsValidHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (alnum) continue;
    // The punctuation HTTP allows in a token; space, colon, control characters and bytes above 127
    // are refused.
    if (std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) == std::string_view::npos) return false;
  }
  return true;
}

bool HttpRequest::IsValidHeaderValue(std::string_view value) {
  // The explicit length 3 keeps the NUL in the set; without it the view would end before the NUL.
  // A CR or LF in a value could start a header line of its own.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

HttpRequest& HttpRequest::AddHeader(std::string name, std::string value) {
  // Both checks come before the moves, so a throw leaves the stored headers unchanged.
  if (!IsValidHeaderName(name)) throw InvalidHeaderError("invalid header name \"" + name + "\"");
  if (!IsValidHeaderValue(value)) throw InvalidHeaderError("invalid value for header \"" + name + "\"");
  headers_.Add(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::SetRange(std::int64_t first, std::int64_t last) {
  // SetRange(0, 99) gives "bytes=0-99", which is 100 bytes as both ends count; SetRange(500) gives
  // "bytes=500-".
  std::string v = "bytes=" + std::to_string(first) + "-";
  if (last >= 0) v += std::to_string(last);
  return AddHeader("Range", std::move(v));
}

HttpRequest& HttpRequest::SetFileBody(std::filesystem::path file, std::string mediaType) {
  body_.clear();
  bodyFile_ = std::move(file);
  mediaType_ = std::move(mediaType);
  return *this;
}

HttpRequest& HttpRequest::SetTextBody(std::string text, std::string mediaType) {
  bodyFile_.clear();
  body_ = std::move(text);
  mediaType_ = std::move(mediaType);
  return *this;
}

HttpRequest& HttpRequest::SetBytesBody(std::span<const std::uint8_t> bytes, std::string mediaType) {
  bodyFile_.clear();
  // Copies the bytes, so the caller's memory need not outlive this call.
  body_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  mediaType_ = std::move(mediaType);
  return *this;
}

HttpRequest& HttpRequest::SetFormBody(std::string encoded) {
  bodyFile_.clear();
  body_ = std::move(encoded);
  mediaType_ = "application/x-www-form-urlencoded";
  return *this;
}

}  // namespace Engine::Net
