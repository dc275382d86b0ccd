// Dear ImGui over the options registry: input from Platform/Input, lists drawn through ScreenOverlay.
#include "Platform/DebugConsole/View/ConsoleView.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_set>
#include <vector>

#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Time.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "Platform/Input/Input.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/ScreenOverlay.h"

namespace Engine::DebugConsole {

using Render::OverlayClip;
using Render::OverlayVertex;
using Render::ScreenOverlay;

// All state of one view and the steps of its frame. Frame runs them in a fixed order: note the
// texts, rebuild the font if needed, feed input, build the widgets, draw them, then run what was
// pressed.
struct ConsoleView::State {
  Options options;
  ImGuiContext* context = nullptr;
  std::shared_ptr<Assets::Texture2D> font;
  bool fontFile = false;
  bool fontWarned = false;
  // Characters the atlas holds beyond ASCII; a new one rebuilds it.
  ImFontGlyphRangesBuilder used;
  ImVector<ImWchar> ranges;
  std::unordered_set<std::string> seenTexts;
  // Starts true so that the first frame with options has an atlas before ImGui::NewFrame needs
  // one.
  bool rebuild = true;
  bool shown = false;
  double lastTime = -1;
  std::map<std::string, Rect> rects;  // first control of each title, last frame
  // Clicks and toggle changes are only collected while the widgets are built; RunPresses carries
  // them out.
  std::vector<std::shared_ptr<OptionDefinition>> pressed;
  std::vector<std::pair<std::shared_ptr<OptionDefinition>, bool>> flipped;

  // Scans each distinct string once, so titles that do not change cost one set lookup per frame. A
  // title with a new character such as U+0416 sets its bit and asks for a rebuild.
  void Note(const std::string& text) {
    if (!seenTexts.insert(text).second) return;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
      unsigned int c = 0;
      int n = ImTextCharFromUtf8(&c, p, end);
      if (n <= 0) break;
      p += n;
      // ASCII comes with the default ranges in BuildFont, and the upper bound keeps the code
      // within 16 bits.
      if (c >= 0x80 && c <= 0xFFFF && !used.GetBit(c)) {
        used.SetBit(c);
        rebuild = true;
      }
    }
  }

  void BuildFont() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    ranges.clear();
    // A copy, so the default ranges do not end up in used. The built ranges go into a member
    // because ImGui keeps the pointer and reads it when the atlas is built.
    ImFontGlyphRangesBuilder builder = used;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    builder.BuildRanges(&ranges);
    fontFile = false;
    std::error_code ec;
    // ImGui asserts on a file it cannot read, so the file is checked first.
    if (std::filesystem::is_regular_file(options.fontPath, ec) && std::ifstream(options.fontPath).good()) {
      ImFontConfig config;
      config.OversampleH = 1;
      fontFile = io.Fonts->AddFontFromFileTTF(options.fontPath.c_str(), options.fontSize, &config, ranges.Data) != nullptr;
    }
    if (!fontFile) {
      // The flag limits the warning to once per view, though every rebuild tries the file again.
      if (!fontWarned) Debug::LogWarning("debug console: no font file at " + options.fontPath + "; titles show ASCII only");
      fontWarned = true;
      ImFontConfig config;
      config.SizePixels = options.fontSize;
      io.Fonts->AddFontDefault(&config);
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // The pixels belong to the atlas, so they are copied, four bytes each, before ClearTexData
    // frees them.
    font = std::make_shared<Assets::Texture2D>("DebugConsoleFont", w, h,
                                               std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 4));
    io.Fonts->SetTexID(font.get());
    io.Fonts->ClearTexData();
    rebuild = false;
  }

  void FeedInput(const ScreenOverlay& screen) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    double now = Time::realtimeSinceStartup();
    // ImGui needs a positive time step, so the first frame, or a clock that has not advanced,
    // counts as 1/60 s.
    io.DeltaTime = lastTime < 0 || now <= lastTime ? 1.0f / 60 : static_cast<float>(now - lastTime);
    lastTime = now;
    // The pointer: the mouse, or the first finger where one touches (engine y counts from the bottom).
    Vector2 p{Input::mousePosition().x, Input::mousePosition().y};
    bool down = Input::GetMouseButton(0);
    if (Input::touchCount() > 0) {
      const Touch& t = Input::touches().front();
      p = t.position;
      down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    }
    // ImGui counts y from the top: on a screen 720 high, an engine y of 700 becomes 20.
    io.MousePos = ImVec2(p.x, io.DisplaySize.y - p.y);
    io.MouseDown[0] = down;
    io.MouseWheel = Input::mouseScrollDelta().y;
    for (auto [key, code] : {std::pair{ImGuiKey_Space, KeyCode::Space}, std::pair{ImGuiKey_Enter, KeyCode::Return},
                             std::pair{ImGuiKey_Escape, KeyCode::Escape}, std::pair{ImGuiKey_Backspace, KeyCode::Backspace}}) {
      // Engine key codes index KeysDown directly, so any key added here needs a code that fits in
      // that array.
      io.KeyMap[key] = static_cast<int>(code);
      io.KeysDown[static_cast<int>(code)] = Input::GetKey(code);
    }
  }

  void Build(const std::vector<std::shared_ptr<OptionDefinition>>& options) {
    rects.clear();
    // Leaves 8 pixels on either side: a screen 300 wide gives 284, one 800 wide gives the full
    // 360. The minimum of 120 below takes over on screens narrower than 136.
    const float w = std::min(360.f, ImGui::GetIO().DisplaySize.x - 16);
    const float h = std::min(240.f, ImGui::GetIO().DisplaySize.y - 16);
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::max(w, 120.f), std::max(h, 80.f)), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Debug Console")) {
      const std::string* category = nullptr;
      bool open = false;
      for (const auto& option : options) {
        // One header per category relies on the registry returning the options of a category next
        // to each other. The pointer refers into a definition that the options vector keeps alive.
        if (!category || option->category != *category) {
          category = &option->category;
          // The "##" suffix keeps the header's id from being empty, which ImGui refuses.
          open = ImGui::CollapsingHeader((*category + "##category").c_str(), ImGuiTreeNodeFlags_DefaultOpen);
        }
        if (!open) continue;
        // The definition's address is the id, so two options with the same title stay separate
        // controls.
        ImGui::PushID(option.get());
        if (option->kind == OptionDefinition::Kind::Action) {
          auto control = option->Control();
          const std::string& title = control ? control->Title() : option->name;
          if (ImGui::Button(title.c_str())) pressed.push_back(option);
          Remember(title);
        } else {
          // Read afresh every frame, so a value changed elsewhere shows at once. The checkbox
          // edits this local copy, and the setter runs later with it.
          bool value = option->get && option->get();
          const bool readOnly = !option->set;
          if (readOnly) ImGui::BeginDisabled();
          if (ImGui::Checkbox(option->name.c_str(), &value)) flipped.emplace_back(option, value);
          if (readOnly) ImGui::EndDisabled();
          Remember(option->name);
        }
        ImGui::PopID();
      }
    }
    // ImGui requires End even when Begin returned false for a collapsed window.
    ImGui::End();
  }

  // Must directly follow the widget, since it reads the rectangle of the last item. emplace keeps
  // the first control when titles repeat. The coordinates are ImGui's, with y from the top.
  void Remember(const std::string& title) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    rects.emplace(title, Rect(a.x, a.y, b.x - a.x, b.y - a.y));
  }

  void Draw(ScreenOverlay& screen) {
    ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    std::vector<OverlayVertex> vertices;
    std::vector<int> indices;
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList* list = data->CmdLists[l];
      vertices.resize(static_cast<std::size_t>(list->VtxBuffer.Size));
      for (int i = 0; i < list->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list->VtxBuffer[i];
        vertices[static_cast<std::size_t>(i)] = {v.pos.x, v.pos.y, v.uv.x, v.uv.y,
                                                 static_cast<std::uint8_t>(v.col >> IM_COL32_R_SHIFT),
                                                 static_cast<std::uint8_t>(v.col >> IM_COL32_G_SHIFT),
                                                 static_cast<std::uint8_t>(v.col >> IM_COL32_B_SHIFT),
                                                 static_cast<std::uint8_t>(v.col >> IM_COL32_A_SHIFT)};
      }
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        // Callback commands and empty ones carry no triangles to draw.
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        indices.resize(cmd.ElemCount);
        for (unsigned i = 0; i < cmd.ElemCount; ++i)
          indices[i] = static_cast<int>(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)]);
        const ImVec4& c = cmd.ClipRect;
        // ImGui gives two corners and the overlay takes a size: (8, 8, 368, 248) becomes 360 by
        // 240 at (8, 8).
        OverlayClip clip{static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z - c.x), static_cast<int>(c.w - c.y)};
        // Only the font atlas is ever a texture of these lists.
        screen.Draw(font, vertices, indices, clip);
      }
    }
  }

  // Presses and flips of this frame, after it was drawn.
  void RunPresses() {
    // Both lists are emptied before any callback runs. The shared pointers keep each option alive
    // even if a callback removes it from the registry.
    auto presses = std::move(pressed);
    auto flips = std::move(flipped);
    pressed.clear();
    flipped.clear();
    for (auto& option : presses)
      if (auto control = option->Control()) control->Press();
    for (auto& [option, value] : flips) {
      // Press logs its own failures, but a setter is called directly and needs a handler here so
      // that the remaining flips still run.
      try {
        if (option->set) option->set(value);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      }
    }
  }

  void Frame(ScreenOverlay& screen) {
    auto options = OptionsRegistry::Instance().Options();
    shown = !options.empty();
    // With no options ImGui is not touched at all, and the old rectangles are dropped so that
    // ControlRect finds nothing.
    if (!shown) {
      rects.clear();
      return;
    }
    // Selected on every frame because the constructor puts the previous context back.
    ImGui::SetCurrentContext(context);
    Note("Debug Console");
    for (const auto& o : options) {
      Note(o->category);
      Note(o->name);
      if (auto control = o->Control()) Note(control->Title());
    }
    // Has to come after the notes, which may ask for it, and before NewFrame, because ImGui locks
    // the atlas during a frame.
    if (rebuild) BuildFont();
    FeedInput(screen);
    ImGui::NewFrame();
    Build(options);
    ImGui::Render();
    Draw(screen);
    RunPresses();
  }
};

namespace {
std::unique_ptr<ConsoleView>& Installed() {
  static std::unique_ptr<ConsoleView> view;
  return view;
}
}  // namespace

ConsoleView::ConsoleView(Options options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  state_->context = ImGui::CreateContext();
  // CreateContext selects the new context only when there was none, so it is selected explicitly
  // for the setup.
  ImGui::SetCurrentContext(state_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layout is not kept between runs
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ImGui::StyleColorsDark();
  ImGui::SetCurrentContext(previous);
}

ConsoleView::~ConsoleView() {
  if (state_->context) ImGui::DestroyContext(state_->context);
}

ConsoleView& ConsoleView::Install(Options options) {
  auto& view = Installed();
  // The pass holds a raw pointer to the view, so it is cleared before reset destroys the old one.
  // Uninstall keeps the same order.
  ScreenOverlay::SetPass(nullptr);
  view.reset(new ConsoleView(std::move(options)));
  ScreenOverlay::SetPass([v = view.get()](ScreenOverlay& screen) { v->state_->Frame(screen); });
  return *view;
}

void ConsoleView::Uninstall() {
  ScreenOverlay::SetPass(nullptr);
  Installed().reset();
}

ConsoleView* ConsoleView::Current() { return Installed().get(); }

bool ConsoleView::Shown() const { return state_->shown; }

// Empty for a title not drawn in the last frame, for instance under a closed category header.
std::optional<Rect> ConsoleView::ControlRect(const std::string& title) const {
  auto it = state_->rects.find(title);
  if (it == state_->rects.end()) return std::nullopt;
  return it->second;
}

// False until the first frame with options has built the font.
bool ConsoleView::HasFontFile() const { return state_->fontFile; }

}  // namespace Engine::DebugConsole
