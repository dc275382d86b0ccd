// The package page's start: one container, kept in Current and registered with the console.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"
#include "Platform/DebugConsole/OptionsRegistry.h"

namespace {

using Engine::DebugConsole::OptionsRegistry;
using Lumeko::Modules::Debug::DebugConsoleOptions;

TEST(DebugConsoleOptionsTest, OnStartupRegistersTheNewContainerOnceAsCurrent) {
  OptionsRegistry::Instance().Clear();
  DebugConsoleOptions::Current.reset();

  DebugConsoleOptions::OnStartup();
  ASSERT_NE(DebugConsoleOptions::Current, nullptr);
  EXPECT_TRUE(DebugConsoleOptions::Current->_tempOptions.empty());
  EXPECT_FALSE(DebugConsoleOptions::Current->_ignoreMD5Check);
  const auto& registered = OptionsRegistry::Instance().Containers();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0], DebugConsoleOptions::Current);

  OptionsRegistry::Instance().Clear();
  DebugConsoleOptions::Current.reset();
}

}  // namespace
