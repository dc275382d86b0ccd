// Ray casting, the input-module step and selection of the UI event system.
#include "Platform/UI/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Core/Application.h"
#include "Platform/Core/CopyMap.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/Renderer.h"
#include "Platform/Graphics/SortingLayer.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/ExecuteEvents.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::EventSystems {
namespace {

// Finds what lies under a screen point, steps the input modules and holds the selected object.
// Enabled event systems stand in one shared list of handles, and StepCurrent, put into the player
// loop at the first enable, steps the newest of them. Step updates the modules, chooses one and
// lets it process; the standalone module calls back into RaycastAll, which gathers the hits of the
// enabled raycasters and sorts the topmost first. Modules and the selection are held by handle,
// because the handlers called on the way may destroy them.
std::vector<Handle<EventSystem>>& Systems() {
  static std::vector<Handle<EventSystem>> list;
  return list;
}

// Numbers objects parent first through one shared counter: a root gets 0, its first child 1, that
// child's child 2, the second child 3. A higher number thus lies later in the hierarchy. An
// inactive object is skipped with its whole subtree and uses up no number.
void Walk(Transform* t, int& depth, const std::function<void(Transform*, int)>& visit) {
  if (!t || !t->gameObject()->activeInHierarchy()) return;
  visit(t, depth++);
  for (std::size_t i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), depth, visit);
}

// Where the screen point meets the plane of the rectangle, through `camera` (screen pixels without).
bool HitPoint(const RectTransform& rt, Camera* camera, Vector2 screen, Vector3& world, float& distance) {
  if (!camera) {
    // The world x and y of an overlay canvas are screen pixels, so no ray is needed.
    world = {screen.x, screen.y, rt.position().z};
    distance = 0;
    return true;
  }
  Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
  Vector3 n = rt.forward(), p = rt.position();
  float denom = Vector3::Dot(n, ray.direction);
  // The ray runs along the plane and has no single meeting point; dividing by this would blow up.
  if (std::fabs(denom) < 1e-9f) return false;
  float t = Vector3::Dot(p - ray.origin, n) / denom;
  // The plane lies behind the start of the ray.
  if (t < 0) return false;
  world = ray.GetPoint(t);
  // Depth along the camera's view, not length along the ray; the 2D raycaster measures the same
  // way, so the two can be compared.
  distance = camera->WorldToCameraSpace(world).z;
  return true;
}

bool Inside(const RectTransform& rt, Vector3 world) {
  // Testing in local space takes rotation and scale into account. Points on the edge count as
  // inside.
  Vector3 local = rt.InverseTransformPoint(world);
  Rect r = rt.rect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

// Layers are compared by this value, since an id says nothing about the order.
int LayerValue(int sortingLayerId) { return SortingLayer::GetLayerValueFromID(sortingLayerId); }

}  // namespace

GameObject* BaseEventData::selectedObject() const {
  return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

Camera* GraphicRaycaster::eventCamera() const {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || canvas->isOverlay()) return nullptr;
  // Canvas::eventCamera would give null here, and HitPoint would then read the screen point as a
  // world position.
  if (canvas->renderMode == RenderMode::WorldSpace && !canvas->worldCamera.Get()) return Camera::main();
  return canvas->eventCamera();
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  Camera* camera = eventCamera();
  // Fitted before the test, so the rectangles match the present screen size and scale factor.
  if (canvas->isRootCanvas()) canvas->FitToScreen();
  Canvas* root = canvas->rootCanvas();
  int depth = 0;
  Walk(transform(), depth, [&](Transform* t, int d) {
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt) return;
    for (Graphic* g : t->gameObject()->GetComponents<Graphic>()) {
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      Vector3 world;
      float distance = 0;
      if (!HitPoint(*rt, camera, data.position, world, distance) || !Inside(*rt, world)) continue;
      if (!RectMask2D::IsVisible(*rt, world)) continue;
      RaycastResult r;
      r.gameObject = t->gameObject();
      r.module = this;
      r.depth = d;
      r.distance = distance;
      // Sorting comes from the outermost canvas, also for a raycaster on a nested one.
      r.sortingLayer = root->sortingLayerID;
      r.sortingOrder = root->sortingOrder;
      r.screenPosition = data.position;
      r.worldPosition = world;
      out.push_back(r);
      // One hit per object is enough; further graphics on it would repeat the same target.
      break;
    }
  });
}

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = GetComponent<Canvas>();
  // Overlay canvases are ranked by their sorting order; the others keep the base priority and are
  // ordered by camera and sorting values.
  return c && c->isOverlay() ? c->rootCanvas()->sortingOrder : BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const { return sortOrderPriority(); }

bool GraphicRaycaster::CopyTo(GameObject& target, const CopyMap&) const {
  target.AddComponent<GraphicRaycaster>().SetEnabled(enabled());
  return true;
}

Camera* Physics2DRaycaster::eventCamera() const {
  if (Camera* own = GetComponent<Camera>()) return own;
  return Camera::main();
}

void Physics2DRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) {
  Camera* camera = eventCamera();
  if (!camera) return;
  Ray ray = camera->ScreenPointToRay({data.position.x, data.position.y, 0});
  for (Collider2D* c : Object::FindObjectsOfType<Collider2D>()) {
    if (!c->isActiveAndEnabled()) continue;
    int layer = c->gameObject()->layer();
    // The layer must be set in both masks: layer 5 tests bit 32. The range check comes first
    // because shifting a 32-bit value by a negative or larger amount is undefined.
    if (layer < 0 || layer > 31 || !((static_cast<unsigned>(eventMask) & static_cast<unsigned>(camera->cullingMask)) & (1u << layer))) continue;
    float z = c->transform()->position().z;
    Vector3 point = ray.origin;
    // Moves along the ray to the collider's z plane: from z -10 with direction z 1 to a collider
    // at z 0 is 10 steps. A ray parallel to that plane keeps its origin.
    if (std::fabs(ray.direction.z) > 1e-9f) point = ray.GetPoint((z - ray.origin.z) / ray.direction.z);
    if (!c->OverlapPoint({point.x, point.y})) continue;
    RaycastResult r;
    r.gameObject = c->gameObject();
    r.module = this;
    r.distance = camera->WorldToCameraSpace({point.x, point.y, z}).z;
    // Without a renderer the hit keeps layer id 0 and order 0.
    if (auto* renderer = c->GetComponent<Renderer>()) {
      r.sortingLayer = renderer->sortingLayerID;
      r.sortingOrder = renderer->sortingOrder;
    }
    r.screenPosition = data.position;
    r.worldPosition = {point.x, point.y, z};
    out.push_back(r);
  }
}

EventSystem* EventSystem::current() {
  auto& list = Systems();
  // Searched from the back, so the system enabled last wins; when it is disabled, the one before
  // it takes over again.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (EventSystem* e = it->Get()) return e;
  return nullptr;
}

void EventSystem::OnEnable() {
  auto& list = Systems();
  std::erase_if(list, [](const Handle<EventSystem>& h) { return h.IsNull(); });
  list.emplace_back(this);
  // Shared by all event systems: the step is installed once and finds the current system itself at
  // each call.
  static bool stepInstalled = false;
  if (!stepInstalled) {
    stepInstalled = true;
    PlayerLoop::SetStep(PlayerLoop::Step::EventSystem, &EventSystem::StepCurrent);
  }
  Input::InstallStep();
}
void EventSystem::OnDisable() {
  auto& list = Systems();
  Handle<EventSystem> me(this);
  std::erase_if(list, [&](const Handle<EventSystem>& h) { return h.IsNull() || h == me; });
  // The module is told to stop, which lets the standalone module drop its pointer records and
  // button state.
  if (BaseInputModule* m = current_.Get()) m->DeactivateModule();
  current_ = nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) {
  out.clear();
  std::vector<RaycastResult> part;
  for (BaseRaycaster* r : Object::FindObjectsOfType<BaseRaycaster>()) {
    if (!r->isActiveAndEnabled()) continue;
    part.clear();
    r->Raycast(data, part);
    out.insert(out.end(), part.begin(), part.end());
  }
  // Numbered before sorting, so that hits equal in all other respects keep the order in which they
  // were gathered.
  for (std::size_t i = 0; i < out.size(); ++i) out[i].index = static_cast<int>(i);
  std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
    // Hits of different raycasters are first ranked by camera depth, higher first, then by the two
    // priorities. An overlay canvas has no camera, so its hits go straight to the priorities.
    if (a.module != b.module && a.module && b.module) {
      Camera* ca = a.module->eventCamera();
      Camera* cb = b.module->eventCamera();
      if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
      if (a.module->sortOrderPriority() != b.module->sortOrderPriority())
        return a.module->sortOrderPriority() > b.module->sortOrderPriority();
      if (a.module->renderOrderPriority() != b.module->renderOrderPriority())
        return a.module->renderOrderPriority() > b.module->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer) return LayerValue(a.sortingLayer) > LayerValue(b.sortingLayer);
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth counts from 0 in each raycaster, so it can be compared only between hits of the same
    // one.
    if (a.module == b.module && a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  // Selecting the same object again, or null when nothing is selected, sends no events.
  if (selected_.Get() == go) return;
  BaseEventData data(this);
  if (GameObject* old = selected_.Get()) ExecuteEvents::Execute<IDeselectHandler>(old, data, ExecuteEvents::deselectHandler);
  // Changed between the two events: the deselect handler still finds the old object selected, the
  // select handler already the new one.
  selected_ = go;
  if (go) ExecuteEvents::Execute<ISelectHandler>(go, data, ExecuteEvents::selectHandler);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  BaseInputModule* m = current_.Get();
  return m && m->IsPointerOverGameObject(pointerId);
}

bool EventSystem::isFocused() const { return Application::isFocused(); }

void EventSystem::SendMove(MoveDirection dir) {
  AxisEventData data(this);
  data.moveDir = dir;
  // Indexed by MoveDirection, so the order must follow the enum: Up is 1 and gives (0, 1).
  static const Vector2 vectors[] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {0, 0}};
  data.moveVector = vectors[static_cast<int>(dir)];
  if (GameObject* s = selected_.Get()) ExecuteEvents::Execute<IMoveHandler>(s, data, ExecuteEvents::moveHandler);
}
void EventSystem::SendSubmit() {
  BaseEventData data(this);
  if (GameObject* s = selected_.Get()) ExecuteEvents::Execute<ISubmitHandler>(s, data, ExecuteEvents::submitHandler);
}
void EventSystem::SendCancel() {
  BaseEventData data(this);
  if (GameObject* s = selected_.Get()) ExecuteEvents::Execute<ICancelHandler>(s, data, ExecuteEvents::cancelHandler);
}

void EventSystem::ChangeEventModule(BaseInputModule* module) {
  BaseInputModule* old = current_.Get();
  // Calling again with the active module does not restart it, so its pointer state survives from
  // step to step.
  if (old == module) return;
  if (old) old->DeactivateModule();
  current_ = module;
  if (module) module->ActivateModule();
}

void EventSystem::Step() {
  std::vector<BaseInputModule*> modules = GetComponents<BaseInputModule>();
  // An object without a module gets a standalone one, which later steps then find as a component.
  if (modules.empty()) modules.push_back(&gameObject()->AddComponent<StandaloneInputModule>());
  // Handles, because an UpdateModule call may destroy a module that is still to come in the list.
  std::vector<Handle<BaseInputModule>> handles(modules.begin(), modules.end());
  for (auto& h : handles)
    if (BaseInputModule* m = h.Get(); m && m->isActiveAndEnabled()) m->UpdateModule();
  BaseInputModule* chosen = nullptr;
  // The first module in component order that is supported and wants to run is taken.
  for (auto& h : handles)
    if (BaseInputModule* m = h.Get(); m && m->IsModuleSupported() && m->ShouldActivateModule()) {
      chosen = m;
      break;
    }
  // With no candidate the current module stays as long as it is enabled; otherwise it is
  // deactivated and none takes its place.
  if (chosen) ChangeEventModule(chosen);
  else if (BaseInputModule* cur = current_.Get(); cur && !cur->isActiveAndEnabled()) ChangeEventModule(nullptr);
  if (BaseInputModule* m = current_.Get()) m->Process();
  // Read after Process, so an object selected by a press in this step already gets its update.
  if (GameObject* s = selected_.Get()) {
    BaseEventData data(this);
    ExecuteEvents::Execute<IUpdateSelectedHandler>(s, data, ExecuteEvents::updateSelectedHandler);
  }
}

void EventSystem::StepCurrent() {
  EventSystem* system = current();
  if (!system || !system->isActiveAndEnabled()) return;
  Handle<EventSystem> keep(system);
  // A standard exception thrown by a module or handler ends this step and is logged here instead
  // of reaching the player loop.
  try {
    system->Step();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

}  // namespace Engine::EventSystems
