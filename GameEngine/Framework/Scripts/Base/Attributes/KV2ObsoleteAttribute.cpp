// The obsolete marker's dated form.
#include "GameEngine/Framework/Scripts/Base/Attributes/KV2ObsoleteAttribute.h"

#include "Platform/Text/FormatException.h"

namespace Lumeko::Framework::Attributes {

// Message and flag are set first, then the date is parsed straight into obsoleteTime_. A throw
// here leaves no marker object behind; the other constructors parse nothing and keep the default
// date.
KV2ObsoleteAttribute::KV2ObsoleteAttribute(std::string message, bool error, std::string_view date,
                                           std::string_view format)
    : message_(std::move(message)), error_(error) {
  if (!Engine::DateTime::TryParseExact(date, format, obsoleteTime_))
    throw Engine::Text::FormatException("String was not recognized as a valid DateTime.");
}

}  // namespace Lumeko::Framework::Attributes
