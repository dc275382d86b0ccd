// The tips registry, its canvas and label pool, nodes, labels and the canvas's camera.
#include <algorithm>
#include <memory>

#include "GameEngine/Framework/Scripts/Base/Factory/GameobjectFactory.h"
#include "GameEngine/Framework/Scripts/Base/Pool/GameobjectPool.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsManager.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsNode.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsText.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/Transform.h"
#include "Platform/Font/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Modules::TopTips {

namespace {

// What the static manager methods share. Nodes and canvas are held by handles that do not own them
// and read as null once the object is gone; the pool is owned here.
struct State {
  std::vector<Engine::Handle<TopTipsNode>> nodes;
  Engine::Handle<Engine::GameObject> canvas;
  std::unique_ptr<Pool::GameobjectPool> pool;
};
State& S() {
  static State s;
  return s;
}

// Returns the live canvas or builds one. A canvas that was destroyed reads as null through its
// handle, so the next call makes a new copy. Null means the template could not be loaded.
Engine::GameObject* Canvas() {
  auto& s = S();
  if (Engine::GameObject* c = s.canvas.Get()) return c;
  Engine::GameObject* boot = Engine::GameObject::Find("Boot");
  if (!boot) boot = &Engine::GameObject::Create("Boot");
  // The canvas hangs under this object, so keeping it across scene loads keeps the canvas too.
  Engine::Object::DontDestroyOnLoad(boot);
  auto prefab = Engine::Assets::BuiltinResources::LoadPrefab("Prefabs/TopTipCanvas");
  if (!prefab) return nullptr;
  Engine::GameObject& copy = prefab->Instantiate({}, boot);
  // Set here because TopTipsCanvas assigns the camera only when the active scene changes, which
  // may be much later.
  if (auto* canvas = copy.GetComponent<Engine::Canvas>()) canvas->worldCamera = Engine::Camera::main();
  copy.SetActive(true);
  s.canvas = &copy;
  return &copy;
}

// Returns the pool, building it on first use. When the canvas or the label template is missing it
// returns null and stores no pool, so the next call tries again.
Pool::GameobjectPool* LabelPool() {
  auto& s = S();
  if (s.pool) return s.pool.get();
  Engine::GameObject* canvas = Canvas();
  if (!canvas) return nullptr;
  auto prefab = Engine::Assets::BuiltinResources::LoadPrefab("Prefabs/TopTipText");
  if (!prefab) return nullptr;
  Engine::GameObject& labelTemplate = prefab->Instantiate({}, canvas);
  labelTemplate.transform()->SetLocalScale({1, 1, 1});
  // The copy serves only as the factory's model and stays inactive so that it does not show as a
  // label itself; AddTopTipsNode activates the labels it hands out.
  labelTemplate.SetActive(false);
  s.pool = std::make_unique<Pool::GameobjectPool>();
  s.pool->SetFactory(std::make_shared<Factory::GameobjectFactory>(&labelTemplate, canvas->transform()));
  s.pool->IsRest = true;
  return s.pool.get();
}

}  // namespace

// Registers the node and then asks the pool for a label. A node that gets none stays registered,
// and since a second call for it returns early, it asks again only after being removed and added
// anew.
void TopTipsManager::AddTopTipsNode(TopTipsNode* node) {
  if (!node) return;
  auto& s = S();
  Engine::Handle<TopTipsNode> h(node);
  std::erase_if(s.nodes, [](const auto& n) { return n.IsNull(); });
  // A node already registered leaves here, before it could take a second label.
  if (std::find(s.nodes.begin(), s.nodes.end(), h) != s.nodes.end()) return;
  s.nodes.push_back(h);
  Pool::GameobjectPool* pool = LabelPool();
  if (!pool) return;
  Engine::GameObject* label = pool->Request();
  if (!label) return;
  label->SetActive(true);
  node->Target = label->GetComponent<TopTipsText>();
}

// Only a registered node gives its label back, and it leaves the registry first, so a second call
// or one after ClearEverything returns nothing to the pool.
void TopTipsManager::RemoveTopTipsNode(TopTipsNode* node) {
  if (!node) return;
  auto& s = S();
  Engine::Handle<TopTipsNode> h(node);
  auto it = std::find(s.nodes.begin(), s.nodes.end(), h);
  if (it == s.nodes.end()) return;
  s.nodes.erase(it);
  if (TopTipsText* label = node->Target.Get()) {
    if (s.pool) s.pool->Return(label->gameObject());
    node->Target = nullptr;
  }
}

// Nodes that are still enabled end up unregistered and without a label; they get a new one the
// next time OnEnable adds them.
void TopTipsManager::ClearEverything() {
  auto& s = S();
  for (auto& n : s.nodes)
    if (TopTipsNode* node = n.Get()) node->Target = nullptr;
  s.nodes.clear();
  if (Engine::GameObject* canvas = s.canvas.Get()) Engine::Object::Destroy(canvas);
  s.canvas = nullptr;
  // The pool's template sits on the destroyed canvas, so the pool goes as well, and the next
  // request builds both afresh.
  s.pool.reset();
}

// Drops handles of destroyed nodes before counting: three entries with one dead give 2, and the
// dead one leaves the registry.
std::size_t TopTipsManager::NodeCount() {
  std::erase_if(S().nodes, [](const auto& n) { return n.IsNull(); });
  return S().nodes.size();
}

// Counts labels waiting in the pool, not those held by nodes; 0 while there is no pool.
std::size_t TopTipsManager::PooledLabelCount() { return S().pool ? S().pool->Available.size() : 0; }

// The text goes straight to the label and is not kept in the node for a label it gets later.
void TopTipsNode::SetText(const std::string& value) {
  if (TopTipsText* label = Target.Get()) label->SetTextValue(value);
}

void TopTipsNode::OnEnable() { TopTipsManager::AddTopTipsNode(this); }
void TopTipsNode::OnDisable() { TopTipsManager::RemoveTopTipsNode(this); }

void TopTipsNode::LateUpdate() {
  timer += Engine::Time::deltaTime();
  if (timer < UpdateInterval) return;
  // Subtracting keeps the remainder, so the average pace holds: 0.09 plus a frame of 0.03 gives
  // 0.12, the label moves and 0.02 is left. After a long frame of 0.35, 0.25 remains and the
  // following frames each move the label until the timer is below the interval.
  timer -= UpdateInterval;
  if (TopTipsText* label = Target.Get()) label->transform()->SetPosition(transform()->position());
}

// Looks up only the references that are not set yet, inactive children included for the text. A
// "Background" without a RectTransform leaves its handle null.
void TopTipsText::Awake() {
  if (!labelText.Get()) labelText = GetComponentInChildren<TMPro::TextMeshProUGUI>(true);
  if (!backgroundRectTransform.Get())
    if (Engine::Transform* bg = transform()->Find("Background")) backgroundRectTransform = dynamic_cast<Engine::RectTransform*>(bg);
}

void TopTipsText::SetTextValue(const std::string& text) {
  TMPro::TextMeshProUGUI* label = labelText.Get();
  // Equal text returns early, so setting the same value every frame causes no resize.
  if (!label || label->text() == text) return;
  label->SetText(text);
  hasChanged = true;
}

std::string TopTipsText::GetTextValue() const {
  TMPro::TextMeshProUGUI* label = labelText.Get();
  return label ? label->text() : std::string();
}

// Resizes once per frame at most, however often the text changed before. A preferred size of 100
// by 20 makes the background 120 by 30.
void TopTipsText::Update() {
  if (!hasChanged) return;
  hasChanged = false;
  TMPro::TextMeshProUGUI* label = labelText.Get();
  Engine::RectTransform* bg = backgroundRectTransform.Get();
  if (label && bg) bg->SetSizeDelta({label->preferredWidth() + 20, label->preferredHeight() + 10});
}

// The copy's handles must point at the copy's own children, so both go through the map rather than
// being copied as they are. The flag is carried over, so a resize still pending here also happens
// on the copy.
bool TopTipsText::CopyTo(Engine::GameObject& target, const Engine::CopyMap& map) const {
  auto& c = target.AddComponent<TopTipsText>();
  c.SetEnabled(enabled());
  map.RemapLater(c.labelText, labelText.Get());
  if (Engine::RectTransform* bg = backgroundRectTransform.Get()) {
    Engine::GameObject* copy = map.Remap(bg->gameObject());
    c.backgroundRectTransform = copy ? dynamic_cast<Engine::RectTransform*>(copy->transform()) : nullptr;
  }
  c.hasChanged = hasChanged;
  return true;
}

void TopTipsCanvas::OnEnable() {
  // Drops an earlier subscription first, so the component never holds two; 0 stands for none.
  if (subscription_) Engine::SceneManagement::SceneManager::RemoveActiveSceneChanged(subscription_);
  // The callback holds a handle instead of the bare pointer, so it can tell when the component is
  // gone.
  Engine::Handle<TopTipsCanvas> self(this);
  subscription_ = Engine::SceneManagement::SceneManager::AddActiveSceneChanged([self](auto, auto) {
    TopTipsCanvas* me = self.Get();
    Engine::Camera* main = Engine::Camera::main();
    // Without a main camera the canvas keeps the one it had.
    if (!me || !main) return;
    if (auto* canvas = me->GetComponent<Engine::Canvas>()) canvas->worldCamera = main;
  });
}

void TopTipsCanvas::OnDisable() {
  if (subscription_) Engine::SceneManagement::SceneManager::RemoveActiveSceneChanged(subscription_);
  subscription_ = 0;
}

// The subscription is left out on purpose of ownership: its id belongs to this component, and the
// copy gets its own in OnEnable.
bool TopTipsCanvas::CopyTo(Engine::GameObject& target, const Engine::CopyMap&) const {
  target.AddComponent<TopTipsCanvas>().SetEnabled(enabled());
  return true;
}

}  // namespace Lumeko::Modules::TopTips
