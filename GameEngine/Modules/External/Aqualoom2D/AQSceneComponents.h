// The physics components as scene-document components: each registered type is made from its JSON
// object member by member through the type registry. A value {"ref":"<id>"} names an object of the
// same document (for a component member: that object's component of the member's type; for a
// transform: its transform), {"asset":"<address>"} an asset (a prefab, a sprite, or a setting record).
// Members the type does not have are warned and skipped; a value that does not fit is logged and
// the member keeps its default.
#pragma once

#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Reflection/Type.h"

namespace Aqualoom2D {

// Registers the document factories of every physics component.
void RegisterSceneComponents();
// Fills `component` (of registered type `type`) from a document component's JSON object text.
void FillComponent(Engine::Component& component, Engine::Reflection::Type type, const std::string& json);

}  // namespace Aqualoom2D
