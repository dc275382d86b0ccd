// The kinds of inspector values, numbered as scenes store them.
#pragma once

namespace Lumeko::Framework::XLuas {

enum class VariableType : int {
  Object = 0,
  GameObject = 1,
  Component = 2,
  Boolean = 3,
  Integer = 4,
  Float = 5,
  String = 6,
  Color = 7,
  Vector2 = 8,
  Vector3 = 9,
  Vector4 = 10,
  AssetReference = 11,
};

}  // namespace Lumeko::Framework::XLuas
