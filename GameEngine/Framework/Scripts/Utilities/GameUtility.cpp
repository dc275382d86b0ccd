// Path forms, platform facts, pointer tests, the child search, canvas ordering and the guarded files.
#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "GameEngine/Framework/Packages/App/Info/AppUtil.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Input/Input.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/Format.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"

namespace fs = std::filesystem;

namespace Lumeko::Framework::Utilities {

namespace {

std::string Replace(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// The length test comes first because the loop indexes `text` up to the prefix's length. The casts
// to unsigned char are needed since std::tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The system's text for a failure ("Permission denied"), else the failure's own message.
std::string ErrorText(const std::exception& e) {
  if (auto* s = dynamic_cast<const std::system_error*>(&e)) return s->code().message();
  return e.what();
}

// Zero means that the exception carries no system code. SafeWriteAllBytes compares the result with
// ENOSPC.
int ErrorNumber(const std::exception& e) {
  auto* s = dynamic_cast<const std::system_error*>(&e);
  return s ? s->code().value() : 0;
}

void LogFailure(const char* format, const std::string& path, const std::exception& e) {
  Engine::Debug::LogError(Engine::Text::Format(format, path, ErrorText(e)));
}

// Runs `body`; a failure is one error line (`format` with the path and the system's text) and R{}
// (false, or null).
template <class F, class R = std::invoke_result_t<F>>
R Guarded(const char* format, const std::string& path, F body) {
  try {
    // The body's return type decides what a failure looks like: a lambda returning bool gives
    // false, one returning an optional gives nullopt. Only exceptions derived from std::exception
    // are caught.
    return body();
  } catch (const std::exception& e) {
    LogFailure(format, path, e);
    return R{};
  }
}

// "*" any run, "?" one character, over the whole name.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
  // Greedy match with one point to go back to: `star` is the last "*" seen and `mark` the place in
  // the name up to which it has swallowed text. For "a.b.txt" against "*.txt", the first dot
  // matches, "b" fails against "t", and the star grows until the rest is ".txt".
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++, mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes just after it.
      // Earlier stars need no second try.
      p = star + 1, n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end match an empty run, but any other leftover pattern character means that
  // the name was too short.
  return p == pattern.size();
}

// `base` + "/" + the entry's path below it, one separator between.
std::string Below(const std::string& base, const fs::path& root, const fs::path& entry) {
  // The result starts with the caller's own spelling of `base`, so a relative folder gives
  // relative entries: "data" and "data/x/a.txt" give "data/x/a.txt".
  std::string rel = entry.lexically_relative(root).generic_string();
  if (!base.empty() && base.back() == '/') return base + rel;
  return base + "/" + rel;
}

// Files (or folders) below `path` at any depth, a folder's own entries before those of its sub-folders,
// each level in name order. Links to folders are listed, not entered.
std::vector<std::string> Walk(const std::string& path, bool folders) {
  // The pending folders are worked from the front. With sub-folders a and b, and a/c inside a, the
  // order is the root's entries, then those of a, a/c and b. A folder that is missing or can't be
  // opened throws from the iterator, and the exception passes on to the caller.
  std::vector<std::string> out;
  const fs::path root(path);
  std::vector<fs::path> pending{root};
  while (!pending.empty()) {
    fs::path dir = pending.front();
    pending.erase(pending.begin());
    std::vector<fs::directory_entry> entries;
    // Collected before sorting, because a directory iterator returns entries in no defined order.
    for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    std::vector<fs::path> subs;
    for (const auto& e : entries) {
      // is_directory follows links, so a link to a folder is listed among the folders. The
      // separate symlink test is what keeps the walk from entering it, and so from looping through
      // a link that points back up.
      bool isDir = e.is_directory();
      if (isDir && !e.is_symlink()) subs.push_back(e.path());
      if (isDir == folders) out.push_back(Below(path, root, e.path()));
    }
    // Inserting at the front, in sorted order, finishes one sub-folder's whole tree before its
    // next sibling starts.
    pending.insert(pending.begin(), subs.begin(), subs.end());
  }
  return out;
}

void CreateParentOf(const std::string& file) {
  fs::path parent = fs::path(file).parent_path();
  // A bare name such as "a.txt" has an empty parent and needs no folder. Failure to create one
  // throws, which the writers below turn into false.
  if (!parent.empty() && !fs::is_directory(parent)) fs::create_directories(parent);
}

// The last line gets its break too: {"a", "b"} becomes "a\nb\n", so lines appended later start on
// a line of their own. An empty list gives empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The error_code overload reports a failed lookup as false instead of throwing; Exists and
// IsFolder do the same. All three follow links, so a link to a file counts as a file.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string WithoutByteOrderMark(std::string text) {
  // Searching backwards from position 0 can match at the very start only, so the same three bytes
  // further on stay in the text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

}  // namespace

std::string GameUtility::FormatToUnityPath(const std::string& path) { return Replace(path, '\\', '/'); }

std::string GameUtility::FormatToSysFilePath(const std::string& path) { return Replace(path, '/', '\\'); }

std::string GameUtility::Normalize(const std::string& path) {
  if (path.empty()) return path;
  std::string out = Replace(path, WinSeparator, UnixSeparator);
  for (std::size_t i = out.find("\\\\"); i != std::string::npos; i = out.find("\\\\", i + 1)) out.erase(i, 1);
  return out;
}

std::string GameUtility::GetPlatform() { return Engine::Application::platformName(); }

bool GameUtility::IsMobile() { return Engine::Application::isMobilePlatform(); }

// 0 is no network, 2 is WIFI and 1 is any other text the host reports, an empty or unknown one
// included. The comparison is exact, letter case too.
int GameUtility::GetInternet() {
  std::string type = Lumeko::App::AppUtil::GetNetworkType();
  if (type == "无网络") return 0;
  if (type == "WIFI") return 2;
  return 1;
}

void GameUtility::NeverSleep() { Engine::Screen::SetSleepTimeout(Engine::SleepTimeout::NeverSleep); }

// Whole seconds as decimal text; the fraction of a second is dropped.
std::string GameUtility::GetTimeStamp() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::optional<std::string> GameUtility::FullPathToAssetPath(const std::string& full_path) {
  // Backslashes are turned first, so that a path in Windows form can match the data path.
  std::string path = FormatToUnityPath(full_path);
  const std::string& data = Engine::Application::dataPath();
  // The empty test also protects the loop below: an empty data path would match at each position
  // without moving `i`, and the loop would never end.
  if (data.empty() || path.rfind(data, 0) != 0) return std::nullopt;
  std::string rest;
  for (std::size_t i = 0; i < path.size();) {
    if (path.compare(i, data.size(), data) == 0) {
      i += data.size();
    } else {
      rest += path[i++];
    }
  }
  // With a data path of "/p/Assets", "/p/Assets/ui/a.png" leaves "/ui/a.png", which is put after
  // the assets folder name. The slash comes from the remaining text.
  return std::string(AssetsFolderName) + rest;
}

// The result keeps its dot and is in lower case: "ui/A.PNG" gives ".png". A dot before the last
// slash belongs to a folder, so "v1.2/readme" gives empty text, as does a name ending in a dot.
// Only "/" counts as a separator.
std::string GameUtility::GetFileExtension(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// With touches present the first finger decides. A touch device with no finger down answers false
// rather than asking about the mouse; the mouse pointer is tested only where touch is not
// supported.
bool GameUtility::IsPointerOverGameObject() {
  auto* system = Engine::EventSystems::EventSystem::current();
  if (!system) return false;
  if (Engine::Input::touchCount() > 0) return system->IsPointerOverGameObject(Engine::Input::GetTouch(0).fingerId);
  if (!Engine::Input::touchSupported()) return system->IsPointerOverGameObject();
  return false;
}

bool GameUtility::GetPointerOverGameObject(Engine::GameObject*& pressObject) {
  // Cleared first, so the caller sees null whenever the answer is false.
  pressObject = nullptr;
  if (!IsPointerOverGameObject()) return false;
  auto* system = Engine::EventSystems::EventSystem::current();
  Engine::EventSystems::PointerEventData data(system);
  // The position must come from the same source that IsPointerOverGameObject has just tested:
  // first touch if there is one, else the mouse.
  if (Engine::Input::touchCount() > 0) {
    data.position = Engine::Input::GetTouch(0).position;
  } else {
    Engine::Vector3 mouse = Engine::Input::mousePosition();
    data.position = Engine::Vector2(mouse.x, mouse.y);
  }
  std::vector<Engine::EventSystems::RaycastResult> hits;
  system->RaycastAll(data, hits);
  if (hits.empty()) return false;
  // The first hit is taken as it comes, so the choice rests on the order RaycastAll gives. The
  // handle may yield null, which counts as no hit.
  pressObject = hits.front().gameObject.Get();
  return pressObject != nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deeper match
// under the first child wins over a direct second child of the same name. The parent itself is not
// tested. Null means no match or no parent.
Engine::Transform* GameUtility::FindChildRecursion(Engine::Transform* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (std::size_t i = 0; i < parent->childCount(); ++i) {
    Engine::Transform* child = parent->GetChild(i);
    if (!child) continue;
    if (child->gameObject()->name() == name) return child;
    if (Engine::Transform* found = FindChildRecursion(child, name)) return found;
  }
  return nullptr;
}

// Only enabled canvases without a parent compete. An overlay canvas beats those shown through a
// camera, whatever the camera's depth. Within each kind the highest value wins, and on a tie the
// one met first stays. Null when neither kind is found.
Engine::Canvas* GameUtility::GetRootCanvas() {
  Engine::Canvas* overlay = nullptr;
  Engine::Canvas* byCamera = nullptr;
  for (Engine::Canvas* c : Engine::Canvas::AllCanvases()) {
    if (!c->enabled() || c->transform()->parent()) continue;
    if (c->renderMode == Engine::RenderMode::ScreenSpaceOverlay) {
      if (!overlay || c->sortingOrder > overlay->sortingOrder) overlay = c;
      continue;
    }
    Engine::Camera* cam = c->worldCamera.Get();
    // `byCamera` is set only to a canvas whose camera was found, so its camera can be read here
    // without another test.
    if (cam && (!byCamera || cam->depth > byCamera->worldCamera.Get()->depth)) byCamera = c;
  }
  return overlay ? overlay : byCamera;
}

int GameUtility::GetMaxCanvasSortingOrder() {
  // INT_MIN is returned when no canvas is enabled, which is not a usable order. Nested canvases
  // count as well, unlike in GetRootCanvas.
  int best = INT_MIN;
  for (Engine::Canvas* c : Engine::Canvas::AllCanvases())
    if (c->enabled()) best = std::max(best, c->sortingOrder);
  return best;
}

void GameUtility::AddMaxSortingOrderCanvas(Engine::GameObject* gameObject) {
  if (!gameObject) return;
  auto& canvas = gameObject->AddComponent<Engine::Canvas>();
  canvas.overrideSorting = true;
  // One above the highest enabled canvas: with 7 as the highest, this one gets 8. The value is
  // taken once, so a canvas raised later can still cover it.
  canvas.sortingOrder = GetMaxCanvasSortingOrder() + 1;
  gameObject->AddComponent<Engine::EventSystems::GraphicRaycaster>();
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(
    const std::string& path, const std::optional<std::vector<std::string>>& extensions, bool exclude) {
  // An empty path gives nullopt, which is distinct from an empty list for a folder without files.
  if (path.empty()) return std::nullopt;
  std::vector<std::string> files = Walk(path, false);
  // Without an extension list there is no filter, and `exclude` has no effect.
  if (!extensions) return files;
  std::vector<std::string> kept;
  for (auto& f : files) {
    // GetFileExtension returns lower case with the dot, so the list has to hold entries such as
    // ".png"; "png" or ".PNG" would never match.
    bool listed = std::find(extensions->begin(), extensions->end(), GetFileExtension(f)) != extensions->end();
    // With `exclude` false the listed files stay, with true the unlisted ones: for {".png"}, a.png
    // and b.txt give a.png or b.txt.
    if (listed != exclude) kept.push_back(std::move(f));
  }
  return kept;
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                                             const std::string& pattern) {
  if (path.empty()) return std::nullopt;
  std::vector<std::string> files = Walk(path, false);
  // "*.*" stands for all files here. Sent through WildcardMatch it would demand a dot and drop a
  // name such as "README".
  if (pattern == "*.*" || pattern == "*" || pattern.empty()) return files;
  std::vector<std::string> kept;
  for (auto& f : files)
    if (WildcardMatch(fs::path(f).filename().string(), pattern)) kept.push_back(std::move(f));
  return kept;
}

std::optional<std::vector<std::string>> GameUtility::GetAllFilesInFolder(const std::string& path) {
  return GetSpecifyFilesInFolder(path);
}

// Links to folders appear in the list, but nothing below them does.
std::vector<std::string> GameUtility::GetAllDirsInFolder(const std::string& path) { return Walk(path, true); }

void GameUtility::CheckFileAndCreateDirWhenNeeded(const std::string& filePath) {
  if (filePath.empty()) return;
  CreateParentOf(filePath);
}

// Missing folders above it are created too. Unlike the Safe... methods this one lets a filesystem
// exception reach the caller, as does CheckFileAndCreateDirWhenNeeded.
void GameUtility::CheckDirAndCreateWhenNeeded(const std::string& folderPath) {
  if (folderPath.empty() || IsFolder(folderPath)) return;
  fs::create_directories(folderPath);
}

bool GameUtility::SafeWriteAllBytes(const std::string& outFile, const std::vector<std::uint8_t>& outBytes) {
  if (outFile.empty()) return false;
  // Handled here instead of through Guarded because a full disk is logged differently from other
  // failures.
  try {
    CreateParentOf(outFile);
    Engine::Files::ReplaceFile(outFile,
                               std::string_view(reinterpret_cast<const char*>(outBytes.data()), outBytes.size()));
    return true;
  } catch (const std::exception& e) {
    std::string message = ErrorText(e);
    // The prefix gives full disks one recognisable message: ENOSPC text such as "No space left on
    // device" becomes "Disk Full: No space left on device". The next test looks for that prefix
    // and logs a warning with the call stack in place of an error.
    if (ErrorNumber(e) == ENOSPC && !StartsWithNoCase(message, "Disk Full")) message = "Disk Full: " + message;
    if (StartsWithNoCase(message, "Disk Full")) Engine::Debug::LogWarning(message + "\n" + Engine::Debug::StackTrace());
    else LogFailure("SafeWriteAllBytes failed! path = {0} with err = {1}", outFile, e);
    return false;
  }
}

bool GameUtility::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines) {
  if (outFile.empty()) return false;
  return Guarded("SafeWriteAllLines failed! path = {0} with err = {1}", outFile, [&]() -> bool {
    CreateParentOf(outFile);
    Engine::Files::ReplaceFile(outFile, JoinLines(outLines));
    return true;
  });
}

bool GameUtility::AppendAllLines(const std::string& outFile, const std::vector<std::string>& outLines) {
  if (outFile.empty()) return false;
  return Guarded("AppendAllLines failed! path = {0} with err = {1}", outFile, [&]() -> bool {
    CreateParentOf(outFile);
    // O_APPEND places each write at the current end of the file, even if another writer has
    // extended it meanwhile. Existing content is kept, and a missing file is created.
    int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw Engine::Files::FileError(errno, "open", outFile);
    const std::string text = JoinLines(outLines);
    std::size_t done = 0;
    // write may take fewer bytes than asked: if 4 of 10 go out, `done` becomes 4 and the next
    // round sends the other 6. EINTR only means that a signal came in first, so that round is
    // repeated.
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Saved before closing, because close may overwrite errno and the log would then show the
        // wrong cause. Bytes already written stay in the file.
        int err = errno;
        ::close(fd);
        throw Engine::Files::FileError(err, "write", outFile);
      }
      done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so success is claimed after it.
    if (::close(fd) != 0) throw Engine::Files::FileError(errno, "close", outFile);
    return true;
  });
}

bool GameUtility::SafeWriteAllText(const std::string& outFile, const std::string& text) {
  if (outFile.empty()) return false;
  return Guarded("SafeWriteAllText failed! path = {0} with err = {1}", outFile, [&]() -> bool {
    CreateParentOf(outFile);
    Engine::Files::ReplaceFile(outFile, text);
    return true;
  });
}

// A missing file gives nullopt without a log line, while a file that exists but can't be read
// gives nullopt with one. An empty file is a success and gives an empty vector.
std::optional<std::vector<std::uint8_t>> GameUtility::SafeReadAllBytes(const std::string& inFile) {
  if (inFile.empty() || !Exists(inFile)) return std::nullopt;
  return Guarded("SafeReadAllBytes failed! path = {0} with err = {1}", inFile,
                 [&]() -> std::optional<std::vector<std::uint8_t>> {
                   std::string bytes = Engine::Files::ReadWholeFile(inFile);
                   return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
                 });
}

std::optional<std::vector<std::string>> GameUtility::SafeReadAllLines(const std::string& inFile) {
  if (inFile.empty() || !Exists(inFile)) return std::nullopt;
  return Guarded("SafeReadAllLines failed! path = {0} with err = {1}", inFile,
                 [&]() -> std::optional<std::vector<std::string>> {
                   std::string text = WithoutByteOrderMark(Engine::Files::ReadWholeFile(inFile));
                   std::vector<std::string> lines;
                   std::size_t start = 0;
                   // "\n", "\r" and "\r\n" each end a line. For "a\r\nb\n", the "\r" closes "a"
                   // and the "\n" after it is skipped, so no empty line appears between them; then
                   // "b" is closed. Two breaks in a row do give an empty line.
                   for (std::size_t i = 0; i < text.size(); ++i) {
                     if (text[i] != '\n' && text[i] != '\r') continue;
                     lines.push_back(text.substr(start, i - start));
                     if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                     start = i + 1;
                   }
                   // Keeps a last line that has no break. Text ending in a break has `start` at
                   // its size, so no extra empty line is added.
                   if (start < text.size()) lines.push_back(text.substr(start));
                   return lines;
                 });
}

std::optional<std::string> GameUtility::SafeReadAllText(const std::string& inFile) {
  if (inFile.empty() || !Exists(inFile)) return std::nullopt;
  return Guarded("SafeReadAllText failed! path = {0} with err = {1}", inFile, [&]() -> std::optional<std::string> {
    // The byte order mark is dropped here and in SafeReadAllLines, whereas SafeReadAllBytes
    // returns it with the rest.
    return WithoutByteOrderMark(Engine::Files::ReadWholeFile(inFile));
  });
}

// Errors throw and may leave the tree partly deleted; SafeClearDir and SafeDeleteDir turn them
// into a log line and false.
void GameUtility::DeleteDirectory(const std::string& dirPath) {
  const fs::path dir(dirPath);
  // A link in the tree (or given as the folder) goes itself: following it would empty a folder
  // outside the tree.
  if (fs::is_symlink(dir)) {
    fs::remove(dir);
    return;
  }
  std::vector<fs::path> subs;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_directory() && !e.is_symlink()) subs.push_back(e.path());
    else fs::remove(e.path());
  }
  // Sub-folders go before the folder itself, because fs::remove refuses a folder that still has
  // entries.
  for (const auto& sub : subs) DeleteDirectory(sub.string());
  fs::remove(dir);
}

bool GameUtility::SafeClearDir(const std::string& folderPath) {
  // An empty path counts as success with nothing done.
  if (folderPath.empty()) return true;
  return Guarded("SafeClearDir failed! path = {0} with err = {1}", folderPath, [&]() -> bool {
    // If the path is a link to a folder, the link alone is removed and a real, empty folder takes
    // its place; the link's target keeps its content.
    if (IsFolder(folderPath)) DeleteDirectory(folderPath);
    fs::create_directories(folderPath);
    // Confirms that a folder is really there, so a plain file occupying the name ends as a logged
    // failure and not as true.
    if (!IsFolder(folderPath))
      throw fs::filesystem_error("create_directories", folderPath, std::make_error_code(std::errc::file_exists));
    return true;
  });
}

bool GameUtility::SafeDeleteDir(const std::string& folderPath) {
  return Guarded("SafeDeleteDir failed! path = {0} with err: {1}", folderPath, [&]() -> bool {
    // A path that is empty, missing or not a folder is left alone and still reported as true, so
    // true means that no error occurred, not that something was deleted.
    if (!folderPath.empty() && IsFolder(folderPath)) DeleteDirectory(folderPath);
    return true;
  });
}

bool GameUtility::SafeDeleteFile(const std::string& filePath) {
  return Guarded("SafeDeleteFile failed! path = {0} with err: {1}", filePath, [&]() -> bool {
    // Folders are skipped without an error and the result is still true. For a link to a file, the
    // link is removed and not the file.
    if (!filePath.empty() && IsFile(filePath)) fs::remove(filePath);
    return true;
  });
}

bool GameUtility::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName) {
  if (sourceFileName.empty()) return false;
  return Guarded("SafeRenameFile failed! path = {0} with err: {1}", sourceFileName, [&]() -> bool {
    // A missing source counts as success, and the destination is then left untouched.
    if (!IsFile(sourceFileName)) return true;
    // The result is not needed: RENAME_NOREPLACE makes the rename below fail with EEXIST if
    // something is still there.
    SafeDeleteFile(destFileName);
    // A destination still there (it could not be deleted, or it is a folder) is never replaced.
    if (::renameat2(AT_FDCWD, sourceFileName.c_str(), AT_FDCWD, destFileName.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    // EXDEV means that the two paths lie on different file systems, where a rename is impossible,
    // so the file is copied and the source deleted. Any other error ends the move.
    if (errno != EXDEV) throw Engine::Files::FileError(errno, "rename", sourceFileName);
    std::error_code ec;
    // The copy has no RENAME_NOREPLACE, so the destination is tested by hand. symlink_status looks
    // at the link itself, so even a link that leads nowhere counts as present.
    if (fs::exists(fs::symlink_status(destFileName, ec)))
      throw Engine::Files::FileError(EEXIST, "rename", destFileName);
    Engine::Files::ReplaceFileWithCopy(destFileName, sourceFileName);
    // Only after the copy has succeeded, so a failed copy leaves the source in place. If this
    // removal fails, both files exist and the result is false.
    fs::remove(sourceFileName);
    return true;
  });
}

bool GameUtility::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
  // A missing source gives false without a log line, unlike SafeRenameFile, which reports true for
  // it.
  if (fromFile.empty() || !IsFile(fromFile)) return false;
  try {
    CreateParentOf(toFile);
    // Replacing through a temporary: a copy that fails keeps the old destination instead of none.
    Engine::Files::ReplaceFileWithCopy(toFile, fromFile);
    return true;
  } catch (const std::exception& e) {
    // Guarded passes a single path to its message, and this one names both, hence the separate
    // catch.
    Engine::Debug::LogError(Engine::Text::Format("SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}",
                                                 fromFile, toFile, ErrorText(e)));
    return false;
  }
}

}  // namespace Lumeko::Framework::Utilities
