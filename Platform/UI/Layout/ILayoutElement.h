// The roles a component plays in a layout: an element reports the sizes it wants (min, preferred,
// flexible) per axis; a controller sets rectangles, a group those of its children, a self controller
// its own. Texts and images count as elements without implementing this (LayoutUtility reads them).
#pragma once

namespace Engine::UI {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  // Called children first, before the sizes are read; horizontal before vertical.
  virtual void CalculateLayoutInputHorizontal() = 0;
  virtual void CalculateLayoutInputVertical() = 0;
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  // Called parents first, after every element's input was calculated for that axis.
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Sets its children's rectangles; a layout's root is the topmost of a chain of groups.
class ILayoutGroup : public ILayoutController {};

// Sets its own rectangle; runs before the groups on the same object.
class ILayoutSelfController : public ILayoutController {};

}  // namespace Engine::UI
