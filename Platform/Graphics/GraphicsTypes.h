// The mesh components' entry for lookups by type ("Engine.MeshFilter", "Engine.MeshRenderer"), with
// their component constructors; idempotent.
#pragma once

namespace Engine {
void RegisterGraphicsTypes();
}
