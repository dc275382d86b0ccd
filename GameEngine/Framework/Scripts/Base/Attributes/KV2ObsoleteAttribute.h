// Marks an API as obsolete, with an optional message, error flag and the date it became obsolete.
// Nothing reads it at run time; it documents intent beside the code it marks.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Types/DateTime.h"

namespace Lumeko::Framework::Attributes {

class KV2ObsoleteAttribute {
 public:
  KV2ObsoleteAttribute() = default;
  explicit KV2ObsoleteAttribute(std::string message) : message_(std::move(message)) {}
  KV2ObsoleteAttribute(std::string message, bool error) : message_(std::move(message)), error_(error) {}
  // The date is parsed exactly in `format`; a date that does not fit fails with FormatException.
  KV2ObsoleteAttribute(std::string message, bool error, std::string_view date, std::string_view format);

  const std::string& Message() const { return message_; }
  bool IsError() const { return error_; }
  Engine::DateTime ObsoleteTime() const { return obsoleteTime_; }

 private:
  std::string message_;
  bool error_ = false;
  Engine::DateTime obsoleteTime_;
};

}  // namespace Lumeko::Framework::Attributes
