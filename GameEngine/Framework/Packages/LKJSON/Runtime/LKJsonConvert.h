// Conversions of a JSON value to scalars and to any registered target type (LKJsonObject::To).
#pragma once

#include <cstdint>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko::LKJsonConvert {

// The general conversions; failures are std::invalid_argument (no such form) or std::out_of_range.
bool ToBool(const LKJsonObject& v);
std::int64_t ToInteger(const LKJsonObject& v, std::int64_t min, std::int64_t max);
std::uint64_t ToUnsigned(const LKJsonObject& v, std::uint64_t max);
double ToDouble(const LKJsonObject& v);
char16_t ToChar(const LKJsonObject& v);

Engine::Reflection::Value To(const LKJsonObject& v, Engine::Reflection::Type target);

}  // namespace Lumeko::LKJsonConvert
