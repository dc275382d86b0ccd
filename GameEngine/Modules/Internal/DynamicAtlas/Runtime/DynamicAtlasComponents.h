// Lets scene and prefab documents hold the atlas components:
//   {"type":"Orbitex.DynamicImage","sprite":"<address>","color":[r,g,b,a],"atlasGroup":1024}
//   {"type":"Orbitex.DynamicSprite","atlasGroup":2048}  (beside an "Engine.SpriteRenderer")
// An atlasGroup that is no page size keeps the default, with a warning.
#pragma once

namespace Orbitex {
// Once per process.
void RegisterDynamicAtlasComponents();
}  // namespace Orbitex
