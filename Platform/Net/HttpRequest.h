// One HTTP exchange as the client sends it: method, address, headers, body and limits.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Net/HttpHeaders.h"

namespace Engine::Net {

enum class HttpMethod { Get, Head, Post, Put, Delete, PropFind, MkCol };

// The method's name on the request line.
std::string_view HttpMethodName(HttpMethod method);

// Raised by AddHeader for a field that would change the message's framing.
class InvalidHeaderError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class HttpRequest {
 public:
  HttpRequest() = default;
  HttpRequest(HttpMethod m, std::string u) : method(m), url(std::move(u)) {}

  HttpMethod method = HttpMethod::Get;
  std::string url;
  // Limit on the whole exchange, body included; zero means none (streams usually want none and a
  // cancel signal instead).
  std::chrono::milliseconds timeout{0};
  // Limit on name resolution plus connect; zero keeps the library's default.
  std::chrono::milliseconds connectTimeout{0};
  // Off: a 3xx answer is the final response (its Location is the caller's to read).
  bool followRedirects = true;
  // Called on the transfer's thread with bytes received so far and the announced total (-1 unknown).
  std::function<void(std::int64_t received, std::int64_t total)> onProgress;

  // Throws InvalidHeaderError unless the name is an HTTP token and the value holds no CR, LF or NUL.
  HttpRequest& AddHeader(std::string name, std::string value);
  // "Range: bytes=first-last"; last < 0 asks for everything from first.
  HttpRequest& SetRange(std::int64_t first, std::int64_t last = -1);
  // "If-Range: <tag>": the server sends the whole entity instead of the range when the tag no longer matches.
  HttpRequest& SetIfRange(const std::string& entityTag) { return AddHeader("If-Range", entityTag); }

  // Bodies (POST, PUT, PROPFIND). The media type becomes Content-Type unless a header already names one; an empty
  // media type sends none.
  HttpRequest& SetTextBody(std::string text, std::string mediaType = "text/plain; charset=utf-8");
  HttpRequest& SetBytesBody(std::span<const std::uint8_t> bytes, std::string mediaType = {});
  // An already encoded "a=1&b=2" body, sent as application/x-www-form-urlencoded.
  HttpRequest& SetFormBody(std::string encoded);

  // A body read from the file while it is sent (PUT of large files); the file is opened when the
  // exchange starts, and one that cannot be read fails it with NetError::InvalidRequest.
  HttpRequest& SetFileBody(std::filesystem::path file, std::string mediaType = {});

  const HttpHeaders& Headers() const { return headers_; }
  const std::string& Body() const { return body_; }
  const std::string& MediaType() const { return mediaType_; }
  const std::filesystem::path& BodyFile() const { return bodyFile_; }

  static bool IsValidHeaderName(std::string_view name);
  static bool IsValidHeaderValue(std::string_view value);

 private:
  HttpHeaders headers_;
  std::string body_;
  std::string mediaType_;
  std::filesystem::path bodyFile_;
};

}  // namespace Engine::Net
