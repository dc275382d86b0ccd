// The registered members of the clip players, which scripts reach by full name.
#include "GameEngine/Modules/Internal/AnimationPlayable/MainAnimationPlayableController.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::AnimationPlayable {

namespace {
// Exposes the clip players to scripts through reflection, with the main controller registered on
// top of its base so that it inherits the base's members. Lookups that may find nothing pass
// through this helper, which turns an empty optional into an empty value.
Engine::Reflection::Value TextOrNull(const std::optional<std::string>& s) {
  return s ? Engine::Reflection::Value::From(*s) : Engine::Reflection::Value();
}
}  // namespace

LUMEKO_REFLECT(AnimationPlayableController) {
  using C = AnimationPlayableController;
  r.Name("Lumeko.Modules.AnimationPlayable.AnimationPlayableController").Base<Engine::ScriptBehaviour>();
  // The call goes through the virtual method, so a main controller reached by its base type still
  // builds its sub-controllers' graphs as well.
  r.Method("CreatePlayableGraph", [](C& c) { c.CreatePlayableGraph(); });
  r.Method("RemoveGraph", &C::RemoveGraph);
  r.Method("PlayClipAnimation", &C::PlayClipAnimation).Names("clipName");
  r.Method("getCurrentRunClip", &C::getCurrentRunClip);
  r.Property("animationClipsArray", &C::animationClipsArray);
}

LUMEKO_REFLECT(MainAnimationPlayableController) {
  using M = MainAnimationPlayableController;
  r.Name("Lumeko.Modules.AnimationPlayable.MainAnimationPlayableController").Base<AnimationPlayableController>();
  r.Method("Init", &M::Init);
  r.Method("CreatePlayableGraph", [](M& m) { m.CreatePlayableGraph(); });
  r.Method("Play", &M::Play).Names("layerName");
  // Registered directly: an unknown layer raises the method's exception, unlike the two lookups
  // below, which hand back an empty value.
  r.Method("GetClipNameByLayerName", &M::GetClipNameByLayerName).Names("layerName");
  r.Method("GetLayerNameByClipName", [](const M& m, const std::string& c) { return TextOrNull(m.GetLayerNameByClipName(c)); })
      .Names("clipName");
  r.Method("GetDefaultAnimationLayerName", [](const M& m) { return TextOrNull(m.GetDefaultAnimationLayerName()); });
  r.Method("InitAnimData", &M::InitAnimData);
  r.Method("InitSubPlayableControllers", &M::InitSubPlayableControllers);
  r.Method("InitAnimKeyDic", &M::InitAnimKeyDic);
  r.Method("ClearAnimKeyDic", &M::ClearAnimKeyDic);
  r.Method("ClearSubPlayableControllers", &M::ClearSubPlayableControllers);
}

}  // namespace Lumeko::Modules::AnimationPlayable
