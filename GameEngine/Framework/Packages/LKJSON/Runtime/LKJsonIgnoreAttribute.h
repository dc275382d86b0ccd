// The marker on a record member that the JSON writer skips and To does not fill:
//   r.Field("cache", &Rec::cache).Attr<Lumeko::LKJsonIgnoreAttribute>();
#pragma once

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko {

struct LKJsonIgnoreAttribute {};
LUMEKO_REFLECTABLE(LKJsonIgnoreAttribute);

}  // namespace Lumeko
