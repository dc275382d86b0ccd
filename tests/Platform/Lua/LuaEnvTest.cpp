#include <gtest/gtest.h>
#include "Platform/Lua/LuaEnv.h"
TEST(LuaEnvSmoke, Runs) {
  Engine::Lua::LuaEnv env;
  auto r = env.DoString("return 1 + 2");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].As<int>(), 3);
}
