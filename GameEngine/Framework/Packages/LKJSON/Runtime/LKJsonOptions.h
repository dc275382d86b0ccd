// Options of the JSON reader and writer: date-time form, unescaped non-ASCII text, skipped field names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko {

class LKJsonOptions {
 public:
  enum class DateTimeFormat : std::int32_t { Unix = 0, UnixMilliseconds = 1, RFC1123 = 2, Sortable = 3, Universal = 4 };

  DateTimeFormat datetimeFormat = DateTimeFormat::Unix;
  // A pattern of yyyy MM dd HH mm ss fff; when non-empty it wins over datetimeFormat.
  std::string customDatetimeFromatString;
  // Write characters outside printable ASCII as they are instead of as "\u" escapes.
  bool disableUnicodeString = false;
  // Field names the writer leaves out (fields only, not properties).
  std::vector<std::string> ignoredNames;
};
LUMEKO_REFLECTABLE(LKJsonOptions);
LUMEKO_REFLECTABLE(LKJsonOptions::DateTimeFormat);

using LKJsonOptionsPtr = std::shared_ptr<const LKJsonOptions>;

}  // namespace Lumeko
