// The root object type scripts can make and compare (System.Object): a plain object with no members of
// its own, for keys and markers.
#pragma once

namespace Engine::BaseTypes {

class RootObject {};

}  // namespace Engine::BaseTypes
