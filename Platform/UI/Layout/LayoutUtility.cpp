// The sizes of a rectangle's layout elements, texts and images included.
#include "Platform/UI/Layout/LayoutUtility.h"

#include <functional>

#include "Platform/Core/GameObject.h"
#include "Platform/Font/Text.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Layout/ILayoutElement.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

namespace {

// Answers how large a rectangle wants to be by asking the live components of its object and
// keeping one winning value per axis and kind of size. Layout elements answer for themselves,
// while texts and images are measured here and take part at priority 0. InputKey is the cheap
// companion: LayoutRebuilder mixes it into its digests to notice that texts or images changed.
enum class Size { Min, Preferred, Flexible };

bool Live(Component* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  // A component that is no Behaviour has no enabled state, so it counts as live.
  return !b || b->isActiveAndEnabled();
}

// An image's size in canvas units: the sprite's pixels scaled by the canvas's pixels per unit.
float ImageSize(const Image& image, int axis, Size which) {
  const auto& sprite = image.sprite();
  // Without a sprite the preferred size is 0, which still takes part as an offer; only the
  // flexible -1 is skipped.
  if (!sprite || which != Size::Preferred) return which == Size::Flexible ? -1.f : 0.f;
  float ppu = sprite->pixelsPerUnit();
  // A 200-pixel sprite at 200 pixels per unit on a canvas with 100 gets ppu 2, so it prefers 100
  // canvas units.
  if (Canvas* c = image.canvas()) ppu /= c->referencePixelsPerUnit > 0 ? c->referencePixelsPerUnit : 100;
  // Written as a negation so that NaN is caught along with zero and negative values before the
  // divisions below.
  if (!(ppu > 0)) ppu = 1;
  if (image.type == ImageType::Sliced || image.type == ImageType::Tiled) {
    const Vector4& b = sprite->border();  // left, bottom, right, top
    return (axis == 0 ? b.x + b.z : b.y + b.w) / ppu;
  }
  return (axis == 0 ? sprite->rect().width : sprite->rect().height) / ppu;
}

float TextSize(const Text& text, int axis, Size which) {
  if (which == Size::Flexible) return -1;
  if (which == Size::Min) return 0;
  return axis == 0 ? text.preferredWidth() : text.preferredHeight();
}

// The highest priority wins; among equals the largest; values below 0 are not given.
float Property(const RectTransform& rect, int axis, Size which, float fallback) {
  float best = fallback;
  int bestPriority = INT32_MIN;
  auto offer = [&](float value, int priority) {
    // Skipped before priorities are compared, so an element that gives no value cannot hide a
    // lower one. Offers of 80 and 120 at priority 0 and -1 at priority 1 give 120; were the last
    // one 50, the result would be 50.
    if (value < 0) return;
    if (priority > bestPriority) {
      best = value;
      bestPriority = priority;
    } else if (priority == bestPriority && value > best) {
      best = value;
    }
  };
  for (Component* c : rect.gameObject()->GetAllComponents()) {
    if (!Live(c)) continue;
    // Tested first, so a text or image that is also a layout element is offered once, with its own
    // priority.
    if (auto* e = dynamic_cast<ILayoutElement*>(c)) {
      float v = which == Size::Min ? (axis == 0 ? e->minWidth() : e->minHeight())
                : which == Size::Preferred ? (axis == 0 ? e->preferredWidth() : e->preferredHeight())
                                           : (axis == 0 ? e->flexibleWidth() : e->flexibleHeight());
      offer(v, e->layoutPriority());
    } else if (auto* t = dynamic_cast<Text*>(c)) {
      offer(TextSize(*t, axis, which), 0);
    } else if (auto* i = dynamic_cast<Image*>(c)) {
      offer(ImageSize(*i, axis, which), 0);
    }
  }
  return best;
}

void Mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) { return Property(rect, axis, Size::Min, 0); }

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  float min = GetMinSize(rect, axis);
  float preferred = Property(rect, axis, Size::Preferred, 0);
  // A min of 60 with a preferred size of 40 gives 60, even when the two come from different
  // components.
  return preferred > min ? preferred : min;
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) { return Property(rect, axis, Size::Flexible, 0); }

std::size_t LayoutUtility::InputKey(const RectTransform& rect) {
  std::size_t h = 0;
  for (Component* c : rect.gameObject()->GetAllComponents()) {
    if (auto* t = dynamic_cast<Text*>(c)) {
      // Whatever else comes to affect TextSize must be mixed in too, or the frame step will not
      // notice it changing.
      Mix(h, std::hash<std::string>{}(t->text()));
      Mix(h, std::hash<const void*>{}(t->font().get()));
      Mix(h, static_cast<std::size_t>(t->fontSize));
      Mix(h, std::hash<float>{}(t->lineSpacing));
      Mix(h, static_cast<std::size_t>(t->horizontalOverflow));
      // Disabled components are hashed as well, so this flag is what makes switching one on or off
      // change the key.
      Mix(h, static_cast<std::size_t>(t->isActiveAndEnabled()));
    } else if (auto* i = dynamic_cast<Image*>(c)) {
      Mix(h, std::hash<const void*>{}(i->sprite().get()));
      Mix(h, static_cast<std::size_t>(i->type));
      Mix(h, static_cast<std::size_t>(i->isActiveAndEnabled()));
    }
  }
  return h;
}

}  // namespace Engine::UI
