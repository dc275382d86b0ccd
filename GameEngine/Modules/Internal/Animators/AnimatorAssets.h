// The animation kit's asset formats and scene components.
//
// The clip and controller readers are in AnimationReaders.h.
// Scene components: {"type":"Engine.Animator","controller":"<address>","speed":1},
//   {"type":"Engine.SpriteRenderer","sprite":"<address>","color":[1,1,1,1]} and
//   {"type":"Lumeko.Modules.AnimationPlayable.MainAnimationPlayableController"}; assets load with the
//   scene's lifetime.
#pragma once

namespace Lumeko::Modules::Animators {

// Installs the readers, the scene component factories (with the sync data's) and the loader animation
// assets use for what they name by address (the tracked asset manager); registers the kits' types.
// Once per process.
void RegisterAnimatorAssets();
// The animation kits' registered types, found by full name (the clip players, the listeners, the sync
// data); scripts reach the ones without generated bindings through them.
void RegisterAnimationTypes();

}  // namespace Lumeko::Modules::Animators
