// The body of a POST: its kind and its content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "GameEngine/Framework/Packages/Net/Runtime/StringMap.h"

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Net {

enum class BodyType : std::int32_t { Json = 0, FormUrlEncode = 1, Raw = 2, Binary = 3 };

class RequestBody {
 public:
  // Any value a body may carry; which kinds fit which BodyType is the HTTP client's check.
  using Content = std::variant<std::monostate, std::string, StringMap, std::vector<std::uint8_t>,
                               std::shared_ptr<LKJsonObject>>;

  RequestBody(BodyType type, Content content) : Type(type), ContentValue(std::move(content)) {}

  static std::shared_ptr<RequestBody> JsonString(std::string text);
  // The value written as JSON text now.
  static std::shared_ptr<RequestBody> Json(const std::shared_ptr<LKJsonObject>& value);
  static std::shared_ptr<RequestBody> FormUrlEncode(StringMap form);
  static std::shared_ptr<RequestBody> Raw(std::string text);
  static std::shared_ptr<RequestBody> Binary(std::vector<std::uint8_t> bytes);

  BodyType Type;
  Content ContentValue;
};

}  // namespace Lumeko::Net
