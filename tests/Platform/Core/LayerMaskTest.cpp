// Layer names: the built-in ones, and names for the unnamed layers with every refusal logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Core/LayerMask.h"
#include "Platform/Log/Debug.h"

namespace {

using Engine::LayerMask;

TEST(LayerMask, NamesForTheUnnamedLayers) {
  std::vector<std::string> log;
  Engine::Debug::SetSink([&](const Engine::LogEntry& e) { log.push_back(e.message); });
  const int set = LayerMask::SetLayerNames({
      {8, "Sliceable"},
      {31, "Top"},
      {3, "Three"},
      {0, "Floor"},       // built in
      {32, "Beyond"},     // out of range
      {-1, "Below"},
      {9, ""},            // empty
      {10, "Sliceable"},  // taken
      {11, "UI"},         // a built-in name
      {8, "Again"},       // second name for one layer
  });
  Engine::Debug::SetSink({});
  EXPECT_EQ(set, 3);
  EXPECT_EQ(log.size(), 7u);
  EXPECT_EQ(LayerMask::NameToLayer("Sliceable"), 8);
  EXPECT_EQ(LayerMask::LayerToName(31), "Top");
  EXPECT_EQ(LayerMask::LayerToName(3), "Three");
  EXPECT_EQ(LayerMask::LayerToName(0), "Default");
  EXPECT_EQ(LayerMask::LayerToName(10), "");
  EXPECT_EQ(LayerMask::GetMask({"Sliceable", "UI", "Nothing"}), (1 << 8) | (1 << 5));

  // Each call replaces the names set before.
  EXPECT_EQ(LayerMask::SetLayerNames({{9, "Other"}}), 1);
  EXPECT_EQ(LayerMask::NameToLayer("Sliceable"), -1);
  EXPECT_EQ(LayerMask::LayerToName(9), "Other");
  LayerMask::SetLayerNames({});
  EXPECT_EQ(LayerMask::LayerToName(9), "");
  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
}

}  // namespace
