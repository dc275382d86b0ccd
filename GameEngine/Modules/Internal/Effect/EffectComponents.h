// Lets scene and prefab documents hold the grid and drawing components, their fields by name:
//   {"type":"Lumeko.Modules.MeshSprite","texture":{"asset":"<address>"},"meshSpriteType":0,"row":2,"col":2,
//    "width":-1,"height":-1,"anchor":[0.5,0.5],"vertices":[[x,y,z],...],"uvs":[[u,v],...],"triangles":[...]}
//   {"type":"Lumeko.Modules.Effect.DrawTexture","size":[w,h],"anchor":[0.5,0.5]}  (beside an
//    "Engine.SpriteRenderer" with "shader":"Lumeko/RenderTexture")
//   {"type":"Lumeko.Modules.Effect.EffectRipple","texture":{"asset":"<address>"},"textureScale":1,
//    "gridSize":8,"rippleStrength":8,"anchor":[0.5,0.5]}
// A texture may also be named by its address as a plain text; one that loads nothing is warned.
#pragma once

namespace Lumeko::Modules::Effect {

// Once per process.
void RegisterEffectComponents();

}  // namespace Lumeko::Modules::Effect
