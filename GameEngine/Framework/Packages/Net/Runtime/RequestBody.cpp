/*
 * Each factory pairs a body type with content of the matching kind, so readers such as
 * LKServerRequestManager can check the type and then fetch the content.
 */
#include "GameEngine/Framework/Packages/Net/Runtime/RequestBody.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"

namespace Lumeko::Net {

// The text is stored as given, without checking that it is JSON.
std::shared_ptr<RequestBody> RequestBody::JsonString(std::string text) {
  return std::make_shared<RequestBody>(BodyType::Json, std::move(text));
}

// Serialised at once, so later changes to value do not reach the body.
std::shared_ptr<RequestBody> RequestBody::Json(const std::shared_ptr<LKJsonObject>& value) {
  return std::make_shared<RequestBody>(BodyType::Json, Modules::Native::HostJson::Write(value));
}

std::shared_ptr<RequestBody> RequestBody::FormUrlEncode(StringMap form) {
  return std::make_shared<RequestBody>(BodyType::FormUrlEncode, std::move(form));
}

std::shared_ptr<RequestBody> RequestBody::Raw(std::string text) {
  return std::make_shared<RequestBody>(BodyType::Raw, std::move(text));
}

std::shared_ptr<RequestBody> RequestBody::Binary(std::vector<std::uint8_t> bytes) {
  return std::make_shared<RequestBody>(BodyType::Binary, std::move(bytes));
}

}  // namespace Lumeko::Net
