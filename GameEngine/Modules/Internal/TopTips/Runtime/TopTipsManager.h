// Floating text labels (top tips): the registry of enabled nodes, the one persistent canvas they show
// on (a copy of the built-in "Prefabs/TopTipCanvas" under "Boot") and the pool of labels (copies of
// "Prefabs/TopTipText"), all made on first use.
//
// A node holds a label exactly while it is enabled. Missing templates are logged and no label is given;
// ClearEverything destroys the canvas with every label, forgets the pool and empties the registry, and
// clears every registered node's label.
#pragma once

#include <vector>

namespace Lumeko::Modules::TopTips {

class TopTipsNode;

class TopTipsManager {
 public:
  static void AddTopTipsNode(TopTipsNode* topTipsNode);
  static void RemoveTopTipsNode(TopTipsNode* topTipsNode);
  static void ClearEverything();
  // Registered nodes (tests and tools).
  static std::size_t NodeCount();
  static std::size_t PooledLabelCount();
};

}  // namespace Lumeko::Modules::TopTips
