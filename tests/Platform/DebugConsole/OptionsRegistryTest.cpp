// The console's options: containers turned into buttons and toggles, run-time options, display order,
// and controls whose titles pages rewrite.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/DebugConsole/OptionAttributes.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Sample {

class Panel : public Engine::DebugConsole::OptionContainer {
 public:
  void Refresh() { ++refreshed; }
  void Hidden() { ++refreshed; }          // not registered: the console cannot see it
  void WithArgument(int n) { refreshed += n; }
  bool Sound() const { return sound; }
  void SetSound(bool v) { sound = v; }
  bool ReadOnly() const { return true; }
  int Volume() const { return 3; }
  void Broken() { throw std::runtime_error("broken button"); }
  int refreshed = 0;
  bool sound = false;
};
LUMEKO_REFLECTABLE(Panel);
LUMEKO_REFLECT(Panel) {
  r.Name("Sample.Panel").Base<Engine::DebugConsole::OptionContainer>();
  r.Method("Refresh", &Panel::Refresh);
  r.Method("WithArgument", &Panel::WithArgument).Names("n");
  r.Method("Broken", &Panel::Broken);
  r.Property("Sound", &Panel::Sound, &Panel::SetSound);
  r.Property("ReadOnly", &Panel::ReadOnly);
  r.Property("Volume", &Panel::Volume);
}

}  // namespace Sample

namespace {

using Engine::DebugConsole::OptionAttributes;
using Engine::DebugConsole::OptionDefinition;
using Engine::DebugConsole::OptionsRegistry;

class OptionsRegistryTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    OptionsRegistry::Instance().Clear();
  }
  void TearDown() override {
    OptionsRegistry::Instance().Clear();
    EngineFixture::TearDown();
  }
  static std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (const auto& o : OptionsRegistry::Instance().Options())
      out.push_back(o->category + ":" + (o->Control() ? o->Control()->Title() : o->name));
    return out;
  }
  OptionsRegistry& console_ = OptionsRegistry::Instance();
};

TEST_F(OptionsRegistryTest, AContainersMethodsBecomeButtonsAndItsBoolPropertiesToggles) {
  const auto type = Engine::Reflection::TypeOf<Sample::Panel>();
  OptionAttributes::Describe(type, "Refresh", {"刷新", "面板", 2});
  OptionAttributes::Describe(type, "Sound", {"声音", "面板", 1});
  auto panel = std::make_shared<Sample::Panel>();
  console_.AddOptionContainer(panel);
  console_.AddOptionContainer(panel);  // once only
  // Parameterless methods and readable bools only; undescribed members keep their names in "Default".
  EXPECT_EQ(Titles(), (std::vector<std::string>{"面板:声音", "面板:刷新", "Default:Broken", "Default:ReadOnly"}));

  console_.Find("刷新")->Control()->Press();
  EXPECT_EQ(panel->refreshed, 1);
  auto sound = console_.Find("声音");
  ASSERT_EQ(sound->kind, OptionDefinition::Kind::Toggle);
  sound->set(true);
  EXPECT_TRUE(panel->sound);
  EXPECT_TRUE(sound->get());
  EXPECT_FALSE(console_.Find("ReadOnly")->set);  // no setter: a read-only toggle

  console_.Find("Broken")->Control()->Press();  // logged; the console goes on
  EXPECT_EQ(CountLog(Engine::LogType::Exception, "broken button"), 1u);

  EXPECT_TRUE(console_.RemoveOptionContainer(panel.get()));
  EXPECT_TRUE(Titles().empty());
  EXPECT_FALSE(console_.RemoveOptionContainer(panel.get()));
}

TEST_F(OptionsRegistryTest, RunTimeOptionsInCategoryAndPriorityOrder) {
  int pressed = 0;
  auto a = OptionDefinition::FromMethod("a", [&] { pressed += 1; }, "X", 5);
  auto b = OptionDefinition::FromMethod("b", [&] { pressed += 10; }, "Y", 0);
  auto c = OptionDefinition::FromMethod("c", [&] { pressed += 100; }, "X", 1);
  auto d = OptionDefinition::FromMethod("d", {}, "X", 1);
  EXPECT_EQ(a->Control(), nullptr);  // made when the console takes it
  for (auto& o : {a, b, c, d}) console_.AddOption(o);
  console_.AddOption(a);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"X:c", "X:d", "X:a", "Y:b"}));
  ASSERT_NE(a->Control(), nullptr);

  // A page rewrites a button's title through the definition it keeps.
  a->Control()->SetTitle("a 50%");
  EXPECT_EQ(console_.Find("a 50%"), a);
  console_.Find("a 50%")->Control()->Press();
  console_.Find("b")->Control()->Press();
  console_.Find("d")->Control()->Press();  // no callback: nothing happens
  EXPECT_EQ(pressed, 11);

  EXPECT_TRUE(console_.RemoveOption(a.get()));
  EXPECT_FALSE(console_.RemoveOption(a.get()));
  // Categories go in the order of their first shown option: "b" now comes first.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Y:b", "X:c", "X:d"}));
  EXPECT_EQ(a->Control()->Title(), "a 50%");  // the holder keeps its control
}

}  // namespace
