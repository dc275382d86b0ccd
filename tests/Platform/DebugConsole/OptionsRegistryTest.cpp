// The console's registry of option containers: each once, in registration order.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/DebugConsole/OptionsRegistry.h"

namespace {

using Engine::DebugConsole::OptionContainer;
using Engine::DebugConsole::OptionsRegistry;

struct Page : OptionContainer {};

TEST(OptionsRegistryTest, ContainersAreHeldOnceInOrderUntilRemoved) {
  auto& registry = OptionsRegistry::Instance();
  registry.Clear();
  auto a = std::make_shared<Page>(), b = std::make_shared<Page>();
  registry.AddOptionContainer(a);
  registry.AddOptionContainer(b);
  registry.AddOptionContainer(a);
  registry.AddOptionContainer(nullptr);
  ASSERT_EQ(registry.Containers().size(), 2u);
  EXPECT_EQ(registry.Containers()[0], a);
  EXPECT_EQ(registry.Containers()[1], b);

  EXPECT_TRUE(registry.RemoveOptionContainer(a.get()));
  EXPECT_FALSE(registry.RemoveOptionContainer(a.get()));
  ASSERT_EQ(registry.Containers().size(), 1u);
  EXPECT_EQ(registry.Containers()[0], b);
  registry.Clear();
}

}  // namespace
