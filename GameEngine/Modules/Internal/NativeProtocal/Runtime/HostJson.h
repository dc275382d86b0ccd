// The few JSON operations the host-bridge code needs, over the JSON library: parse, write, typed views
// and small builders for argument objects. Keeps the host code to one vocabulary.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Lumeko {
class LKJsonObject;
}

namespace Lumeko::Modules::Native::HostJson {

using Data = std::shared_ptr<LKJsonObject>;
using Members = std::vector<std::pair<std::string, Data>>;

// Null for a text with no value; the reader's failure propagates.
Data Parse(const std::string& text);
// Compact JSON text; the writer's failure propagates. A null value writes "null".
std::string Write(const Data& value);

Data String(std::string text);
Data Bool(bool value);
Data Int(std::int64_t value);
Data Object(Members members);  // members in this order
Data List(std::vector<Data> items);

bool IsObject(const Data& value);
bool IsList(const Data& value);
bool IsString(const Data& value);
// The member of an object; null when absent or when the value is no object.
Data Member(const Data& object, const std::string& name);
Members MembersOf(const Data& object);
std::vector<Data> Items(const Data& list);

// Typed views: a string converts from its text; null gives the default.
bool AsBool(const Data& value);
// The general integer conversion: text "12" gives 12, 1.5 and 2.5 give 2 (ties to even), null gives 0.
// nullopt for a value with no integer form or outside [min, max], so no caller narrows a wrapped value.
std::optional<std::int64_t> AsLong(const Data& value, std::int64_t min = INT64_MIN, std::int64_t max = INT64_MAX);
double AsDouble(const Data& value);
// The string itself; a number or boolean as its text form; null gives nullopt.
std::optional<std::string> AsText(const Data& value);

}  // namespace Lumeko::Modules::Native::HostJson
