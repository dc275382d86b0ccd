/*
 * Describes the text component to the reflection system: its base class, then its public fields
 * under string names.
 */
#include "Platform/UI/TextMesh.h"

#include "Platform/Reflection/Reflect.h"

namespace Engine {

LUMEKO_REFLECT(TextMesh) {
  r.Name("Engine.TextMesh").Base<Component>();
  r.Field("text", &TextMesh::text);
  r.Field("color", &TextMesh::color);
  r.Field("fontSize", &TextMesh::fontSize);
  r.Field("characterSize", &TextMesh::characterSize);
}

}  // namespace Engine
