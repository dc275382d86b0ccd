/*
 * Turns a reflected host object into display rows of name, type and text. The object's type picks
 * the path: a list is walked through its container operations, while other types are walked
 * through their property and field metadata. Both paths build rows with Row, which falls back to
 * NullRow for null values. A getter that throws costs at most its own row, not the whole listing.
 */
#include "GameEngine/Framework/Scripts/XLua/LuaDebug/LuaDebugTool.h"

#include <exception>
#include <stdexcept>

namespace Lumeko::Framework::LuaDebug {

namespace R = Engine::Reflection;

// Only types without a builtin kind, or of the Object kind, give true; an empty type and
// enumerations are turned away before the switch.
bool LuaDebugTool::IsValue(R::Type type) {
  if (!type || type.IsEnum()) return false;
  switch (type.GetBuiltin()) {
    case R::Builtin::None:
    case R::Builtin::Object:
      return true;
    default:
      return false;
  }
}

namespace {

LuaValueInfo NullRow(std::string name) { return {std::move(name), " ", "Null", false}; }

LuaValueInfo Row(std::string name, const R::Value& v) {
  // Tested first so that a null value's type and text are never asked for.
  if (v.IsNull()) return NullRow(std::move(name));
  return {std::move(name), v.GetType().FullName(), v.ToString(), LuaDebugTool::IsValue(v.GetType())};
}

}  // namespace

std::vector<LuaValueInfo> LuaDebugTool::getUserDataInfo(const R::Value& obj) {
  std::vector<LuaValueInfo> rows;
  if (obj.IsNull()) throw std::invalid_argument("getUserDataInfo of a null object");
  R::Type type = obj.GetType();
  const R::TypeInfo* info = type.Info();
  if (type.Container() == R::ContainerKind::List) {
    const auto& ops = info->containerOps;
    std::size_t n = ops.size(obj.Data());
    for (std::size_t i = 0; i < n; ++i) rows.push_back(Row("[" + std::to_string(i) + "]", ops.at(obj.Data(), i)));
    return rows;
  }
  // Must follow the list branch, since a list type may be generic itself; here it would throw
  // instead of being listed.
  if (type.IsGeneric())
    throw std::invalid_argument("getUserDataInfo: " + type.FullName() + " has no Count and integer Item");
  for (const R::PropertyInfo* p : type.GetProperties(R::Binding::Default)) {
    if (!p->CanRead()) {
      rows.push_back(NullRow(p->Name()));
      continue;
    }
    // The guard covers the getter as well as the conversion to text inside Row.
    try {
      rows.push_back(Row(p->Name(), p->GetValue(obj)));
    } catch (const std::exception&) {
      rows.push_back(NullRow(p->Name()));
    }
  }
  for (const R::FieldInfo* f : type.GetFields(R::Binding::Default)) {
    try {
      rows.push_back(Row(f->Name(), f->GetValue(obj)));
    } catch (const std::exception&) {
      // an unreadable field is left out
    }
  }
  return rows;
}

}  // namespace Lumeko::Framework::LuaDebug
