// Lets scene and prefab documents hold particle systems and skinned meshes:
//   {"type":"Engine.ParticleSystem","randomSeed":7,
//    "main":{"duration":2,"loop":false,"playOnAwake":true,"startDelay":0,"startLifetime":[0.5,1],"startSpeed":3,
//            "startSize":0.2,"startRotation":0,"startColor":[1,1,1,1],"gravityModifier":1,"simulationSpace":0,
//            "simulationSpeed":1,"maxParticles":1000},
//    "emission":{"enabled":true,"rateOverTime":10,"bursts":[{"time":0,"count":30,"cycleCount":1,"repeatInterval":0.01,"probability":1}]},
//    "shape":{"enabled":true,"shapeType":10,"radius":1,"radiusThickness":1,"angle":25,"arc":360,
//             "position":[0,0,0],"rotation":[0,0,0],"scale":[1,1,1]},
//    "colorOverLifetime":{"enabled":true,"color":{"colorKeys":[[r,g,b,time],...],"alphaKeys":[[alpha,time],...]}},
//    "sizeOverLifetime":{"enabled":true,"size":{"curve":[[time,value],...],"multiplier":1}},
//    "textureSheetAnimation":{"enabled":true,"numTilesX":2,"numTilesY":2,"animation":0,"rowIndex":0,"cycleCount":1,
//                             "startFrame":0,"frameOverTime":{"curve":[[0,0],[1,1]]}},
//    "renderer":{"sortMode":0,"sortingOrder":0,"sortingLayerName":"Default","sprite":"<address of its texture>"}}
//   {"type":"Engine.SkinnedMeshRenderer","sprite":"<address>","sortingOrder":0,"bones":["<node id>",...],"rootBone":"<node id>",
//    "mesh":{"vertices":[[x,y,z],...],"uv":[[u,v],...],"colors":[[r,g,b,a],...],"triangles":[0,1,2,...],
//            "boneWeights":[[index0,weight0,index1,weight1,...],...],"bindposes":[[16 numbers, column by column],...]}}
// A curve is a number (constant), [min, max] (two constants), {"curve":[[t,v],...],"multiplier":m} or
// {"min":[[t,v],...],"max":[[t,v],...],"multiplier":m}; a colour is [r,g,b,a], {"min":[...],"max":[...]} or
// a gradient. Values of the wrong kind are skipped with a warning naming the object; the rest is read.
#pragma once

namespace Lumeko::Framework::App {

class EngineEffectComponents {
 public:
  // Once per process; later calls replace the same factories.
  static void Register();
};

}  // namespace Lumeko::Framework::App
