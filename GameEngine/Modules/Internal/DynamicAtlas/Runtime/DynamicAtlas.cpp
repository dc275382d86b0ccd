#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlas.h"

#include <exception>
#include <utility>

#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasMgr.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Log/Debug.h"

namespace Orbitex {

namespace {

using Engine::Assets::Texture2D;

// A callback's failure is its own: it is logged and the other answers still go out.
void Call(const OnCallBackTexRect& callback, const std::shared_ptr<Texture2D>& tex, Engine::Rect rect) {
  if (!callback) return;
  try {
    callback(tex, rect);
  } catch (const std::exception& e) {
    Engine::Debug::LogException(e);
  }
}

void Fail(const OnCallBackTexRect& callback) { Call(callback, nullptr, Engine::Rect{}); }

}  // namespace

DynamicAtlas::DynamicAtlas(DynamicAtlasGroup group)
    : m_Width(static_cast<int>(group)),
      m_Height(static_cast<int>(group)),
      m_TempColor(static_cast<std::size_t>(m_Width) * m_Height, Engine::Color32(0, 0, 0, 0)) {
  NewPage();
}

// Records die with the atlas: the manager may itself be going away at exit.
DynamicAtlas::~DynamicAtlas() = default;

DynamicAtlasPage& DynamicAtlas::NewPage() {
  m_PageList.push_back(
      std::make_unique<DynamicAtlasPage>(static_cast<int>(m_PageList.size()), m_Width, m_Height, m_TempColor));
  return *m_PageList.back();
}

const SaveTextureData* DynamicAtlas::FindTexture(const std::string& name) const {
  auto it = m_UsingTexture.find(name);
  return it == m_UsingTexture.end() ? nullptr : it->second.get();
}

bool DynamicAtlas::Fits(const Texture2D& texture, const OnCallBackTexRect& callback) const {
  if (texture.width() <= m_Width && texture.height() <= m_Height) return true;
  Engine::Debug::LogError("Texture is too big");
  Fail(callback);
  return false;
}

void DynamicAtlas::SetTexture(const std::shared_ptr<Texture2D>& texture, const OnCallBackTexRect& callBack) {
  if (!texture) {
    Engine::Debug::LogError("Texture is Null");
    Fail(callBack);
    return;
  }
  if (!Fits(*texture, callBack)) return;
  Answer(texture, texture->name(), callBack);
}

void DynamicAtlas::GetTeture(const std::string& name, const OnCallBackTexRect& callback) {
  if (m_UsingTexture.count(name)) {
    Answer(nullptr, name, callback);
    return;
  }
  std::shared_ptr<Texture2D> texture = Engine::Assets::BuiltinResources::LoadTexture(name);
  if (!texture) {
    Engine::Debug::LogError("Failed To load Texture:" + name);
    Fail(callback);
    return;
  }
  // A loaded texture is refused like a given one: it would not fit even a new page.
  if (!Fits(*texture, callback)) return;
  Answer(texture, name, callback);
}

// Counts a known name, or queues the request and places the texture under `name`.
void DynamicAtlas::Answer(const std::shared_ptr<Texture2D>& texture, const std::string& name,
                          const OnCallBackTexRect& callBack) {
  DynamicAtlasMgr& mgr = DynamicAtlasMgr::S();
  if (auto it = m_UsingTexture.find(name); it != m_UsingTexture.end()) {
    if (!callBack) return;
    SaveTextureData& data = *it->second;
    ++data.referenceCount;
    Call(callBack, m_PageList[data.texIndex]->texture(), data.rect);
    return;
  }
  auto request = mgr.AllocateGetTextureData();
  request->name = name;
  request->callback = callBack;
  m_GetTextureTaskList.push_back(std::move(request));
  Place(*texture, name);

  // The list is taken whole before anyone is answered: a callback may place another texture, which
  // then queues and answers its own request on the fresh list.
  std::vector<std::unique_ptr<GetTextureData>> waiting;
  waiting.swap(m_GetTextureTaskList);
  auto it = m_UsingTexture.find(name);
  SaveTextureData& data = *it->second;
  std::shared_ptr<Texture2D> page = m_PageList[data.texIndex]->texture();
  Engine::Rect rect = data.rect;
  // Every answer is counted before the first callback runs, so a callback that removes the texture
  // meets the count the others will hold.
  data.referenceCount += static_cast<int>(waiting.size());
  for (auto r = waiting.rbegin(); r != waiting.rend(); ++r) {
    Call((*r)->callback, page, rect);
    mgr.ReleaseGetTextureData(std::move(*r));
  }
}

void DynamicAtlas::Place(const Texture2D& texture, const std::string& name) {
  DynamicAtlasMgr& mgr = DynamicAtlasMgr::S();
  int w = texture.width(), h = texture.height();
  DynamicAtlasPage* page = nullptr;
  int area = -1;
  for (auto& candidate : m_PageList) {
    area = candidate->GetFreeAreaIndex(w, h, m_Padding);
    if (area >= 0) {
      page = candidate.get();
      break;
    }
  }
  if (!page) {
    Engine::Debug::Log("width:" + std::to_string(w) + ", height:" + std::to_string(h));
    Engine::Debug::Log("No Free Area----Create New Page");
    page = &NewPage();
    area = 0;
  }
  const IntegerRectangle& chosen = *page->freeAreasList()[area];
  auto target = mgr.AllocateIntegerRectangle(chosen.x, chosen.y, w, h);
  UpdateFreeAreas(*page, *target);
  page->AddTexture(target->x, target->y, texture);

  auto data = mgr.AllocateSaveTextureData();
  data->rect = target->rect();
  data->texIndex = page->index();
  data->referenceCount = 0;
  m_UsingTexture[name] = std::move(data);
  mgr.ReleaseIntegerRectangle(std::move(target));
}

// Every free area the padded target touches is cut into the up to four pieces outside it; pieces inside
// another piece go, the rest join the free list. Areas that were not cut are not compared with them.
void DynamicAtlas::UpdateFreeAreas(DynamicAtlasPage& page, const IntegerRectangle& target) {
  DynamicAtlasMgr& mgr = DynamicAtlasMgr::S();
  const int p = m_Padding;
  auto divider = mgr.AllocateIntegerRectangle(target.x, target.y, target.width + p, target.height + p);
  const IntegerRectangle& d = *divider;
  auto& pieces = m_WaitAddNewAreaList;
  const auto& free = page.freeAreasList();
  for (int i = static_cast<int>(free.size()) - 1; i >= 0; --i) {
    const IntegerRectangle f = *free[i];
    // The divider's right and upper edges count: an area that merely touches them is cut too.
    if (!(d.x < f.right() && f.x <= d.right() && d.y < f.top() && f.y <= d.top())) continue;
    if (d.right() < f.right())
      pieces.push_back(mgr.AllocateIntegerRectangle(d.right(), f.y, f.right() - d.right(), f.height));
    if (d.x > f.x) pieces.push_back(mgr.AllocateIntegerRectangle(f.x, f.y, d.x - f.x, f.height));
    if (d.top() < f.top()) pieces.push_back(mgr.AllocateIntegerRectangle(f.x, d.top(), f.width, f.top() - d.top()));
    if (d.y > f.y) pieces.push_back(mgr.AllocateIntegerRectangle(f.x, f.y, f.width, d.y - f.y));
    page.RemoveFreeArea(static_cast<std::size_t>(i));
  }
  for (int i = static_cast<int>(pieces.size()) - 1; i >= 0; --i) {
    for (int j = static_cast<int>(pieces.size()) - 1; j >= 0; --j) {
      if (j == i || !pieces[j]->Contains(*pieces[i])) continue;
      std::unique_ptr<IntegerRectangle> inner = std::move(pieces[i]);
      if (i + 1 != static_cast<int>(pieces.size())) pieces[i] = std::move(pieces.back());
      pieces.pop_back();
      mgr.ReleaseIntegerRectangle(std::move(inner));
      break;
    }
  }
  while (!pieces.empty()) {
    page.AddFreeArea(std::move(pieces.back()));
    pieces.pop_back();
  }
  mgr.ReleaseIntegerRectangle(std::move(divider));
}

void DynamicAtlas::RemoveTexture(const std::string& name, bool clearRange) {
  auto it = m_UsingTexture.find(name);
  if (it == m_UsingTexture.end()) return;
  SaveTextureData& data = *it->second;
  if (--data.referenceCount > 0) return;
  if (clearRange) {
    Engine::Debug::Log("Remove Texture:" + name);
    m_PageList[data.texIndex]->RemoveTexture(data.rect, m_TempColor);
  }
  std::unique_ptr<SaveTextureData> record = std::move(it->second);
  m_UsingTexture.erase(it);
  DynamicAtlasMgr::S().ReleaseSaveTextureData(std::move(record));
}

void DynamicAtlas::Clear() {
  DynamicAtlasMgr& mgr = DynamicAtlasMgr::S();
  for (auto& [name, data] : m_UsingTexture) mgr.ReleaseSaveTextureData(std::move(data));
  m_UsingTexture.clear();
}

}  // namespace Orbitex
