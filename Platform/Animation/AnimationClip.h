// An animation clip asset: a length, loop or once, events, and curves over the animated object and its
// children.
//
// Curves name an object by its path below the animated object ("" for the object itself, "Arm/Hand"
// below it) and one property: "localPosition.x|y|z", "localEulerAngles.x|y|z" (degrees),
// "localScale.x|y|z" of its transform, or "color.r|g|b|a" of its sprite renderer; these are linear.
// Sprite curves set the sprite renderer's sprite, stepped: each key holds until the next. Sprites are
// named by asset address and loaded the first time the clip shows them.
//
// Invariants: events are kept sorted by time, events of one time in the order they were added; curve
// keys sorted by time; the length is never negative. Main-thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/AnimationCurve.h"
#include "Platform/Animation/AnimationEvent.h"
#include "Platform/Assets/Asset.h"

namespace Engine::Assets {
class Sprite;
}

namespace Engine {

enum class AnimatedProperty {
  PositionX, PositionY, PositionZ, EulerX, EulerY, EulerZ, ScaleX, ScaleY, ScaleZ, ColorR, ColorG, ColorB, ColorA
};
// The property named by its curve text ("localPosition.x", ...); false for any other text.
bool TryParseAnimatedProperty(std::string_view text, AnimatedProperty& out);
const char* AnimatedPropertyName(AnimatedProperty p);

struct CurveBinding {
  std::string path;
  AnimatedProperty property = AnimatedProperty::PositionX;
  AnimationCurve curve;
};

struct SpriteKey {
  float time = 0;
  std::string address;
};

struct SpriteCurve {
  std::string path;
  std::vector<SpriteKey> keys;  // sorted by time
};

class AnimationClip : public Assets::Asset {
 public:
  static constexpr Assets::AssetKind kKind = Assets::AssetKind::AnimationClip;
  explicit AnimationClip(std::string name) : Asset(kKind, std::move(name)) {}

  float length() const { return length_; }
  void SetLength(float seconds);  // negative or non-finite lengths become 0
  bool isLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }
  bool empty() const { return curves_.empty() && sprites_.empty(); }

  const std::vector<AnimationEvent>& events() const { return events_; }
  // Inserts after the events of the same or an earlier time.
  void AddEvent(AnimationEvent e);
  void SetEvents(std::vector<AnimationEvent> events);

  const std::vector<CurveBinding>& curves() const { return curves_; }
  void SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
  const std::vector<SpriteCurve>& spriteCurves() const { return sprites_; }
  void SetSpriteCurve(std::string path, std::vector<SpriteKey> keys);

  // The sprite of key `key` of sprite curve `curve`, loaded by address the first time (null, warned
  // once, when the address gives none).
  std::shared_ptr<Assets::Sprite> SpriteAt(std::size_t curve, std::size_t key) const;

 private:
  float length_ = 0;
  bool loop_ = false;
  std::vector<AnimationEvent> events_;
  std::vector<CurveBinding> curves_;
  std::vector<SpriteCurve> sprites_;
  struct Loaded {
    bool tried = false;
    std::shared_ptr<Assets::Sprite> sprite;
  };
  mutable std::vector<std::vector<Loaded>> loaded_;
};

}  // namespace Engine
