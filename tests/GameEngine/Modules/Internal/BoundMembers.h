// The member names scripts see on a bound type: methods, statics, properties and fields.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/Lua/detail/BindingRegistry.h"

namespace Lumeko::Testing {

inline std::set<std::string> BoundMembers(const char* type) {
  std::set<std::string> out;
  const auto* t = Engine::Lua::BindingRegistry::Instance().FindByName(type);
  EXPECT_TRUE(t) << type;
  if (!t) return out;
  for (auto* list : {&t->methods, &t->statics})
    for (auto& m : *list) out.insert(m->name);
  for (auto* list : {&t->properties, &t->staticProperties})
    for (auto& p : *list) out.insert(p->name);
  return out;
}

}  // namespace Lumeko::Testing
