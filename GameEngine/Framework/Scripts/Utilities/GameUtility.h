// Static script utilities: path forms, platform facts, pointer-over-UI tests, a recursive child search,
// guarded file operations that log and answer a flag or null instead of failing, and canvas ordering.
//
// Invariants:
//  - No state: every member is static; the path, file and time members may run on any thread, the
//    scene, input and canvas members on the main thread only.
//  - The Safe members never throw: a failure of the file system is one error line in the engine log
//    and false (writers, deleters, copy, rename) or nullopt (readers). The unguarded members
//    (DeleteDirectory, the folder listings, the two folder creators) throw std::filesystem errors.
//  - Writers replace a file through a temporary beside it (Platform/Files), so a failed write keeps the
//    old file whole; only AppendAllLines writes in place.
//  - DeleteDirectory removes a symbolic link itself and never walks into its target.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/GameObject.h"

namespace Engine {
class Canvas;
class Transform;
}  // namespace Engine

namespace Lumeko::Framework::Utilities {

class GameUtility {
 public:
  static constexpr const char* AssetsFolderName = "Assets";
  static constexpr char WinSeparator = '\\';
  static constexpr char UnixSeparator = '/';

  // Paths, platform and screen.
  static std::string FormatToUnityPath(const std::string& path);    // every backslash to "/"
  static std::string FormatToSysFilePath(const std::string& path);  // every "/" to a backslash
  // Separators to this platform's ("/"), then each pair of backslashes to one; empty stays empty.
  static std::string Normalize(const std::string& path);
  static std::string GetPlatform();  // "Android": the phone is the platform this runtime plays
  static bool IsMobile();
  // 0 without network, 2 on a local-area network ("WIFI"), 1 otherwise (the carrier's), as the host says.
  static int GetInternet();
  static void NeverSleep();
  // The current Unix time (UTC) in whole seconds, as decimal text.
  static std::string GetTimeStamp();
  // "Assets" + the path without every occurrence of the data folder path, when the path ("/" form)
  // begins with it; else nullopt.
  static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
  // The extension with its dot, lower-cased; "" when the last name has none.
  static std::string GetFileExtension(const std::string& path);

  // Pointer and scene objects.
  // Whether the first touch's finger is over a UI element; with no touch and no touch support (a mouse
  // playing the finger), whether the mouse pointer is; false otherwise.
  static bool IsPointerOverGameObject();
  // The front-most UI object under that pointer (`pressObject`, null when none) and whether there is one.
  static bool GetPointerOverGameObject(Engine::GameObject*& pressObject);
  // Depth-first, pre-order, exact name; `parent` itself is not compared.
  static Engine::Transform* FindChildRecursion(Engine::Transform* parent, const std::string& name);
  // Among the loaded canvases (inactive objects included) whose component is enabled and whose
  // transform has no parent: the overlay one of highest sorting order when there is an overlay one
  // (the first found among equals), else the one whose world camera is set with the greatest depth
  // (the first found among equals); null when none qualifies.
  static Engine::Canvas* GetRootCanvas();
  // The highest sorting order among the enabled loaded canvases, inactive objects included; INT_MIN
  // when there is none.
  static int GetMaxCanvasSortingOrder();
  // A canvas with override sorting above every other (its order at least 1), then a graphic ray caster.
  static void AddMaxSortingOrderCanvas(Engine::GameObject* gameObject);

  // Folders. The listings give paths that begin with `path`; nullopt for an empty path.
  // Every file below `path` at any depth; with `extensions`, those whose GetFileExtension is one of them
  // (exact text), or with `exclude` those whose extension is none of them.
  static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
      const std::string& path, const std::optional<std::vector<std::string>>& extensions = std::nullopt,
      bool exclude = false);
  // Every file below `path` whose whole name matches `pattern` ("*" any run, "?" one character,
  // case-sensitive; "*.*" and "*" every file).
  static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                         const std::string& pattern);
  static std::optional<std::vector<std::string>> GetAllFilesInFolder(const std::string& path);
  // Every folder below `path` at any depth.
  static std::vector<std::string> GetAllDirsInFolder(const std::string& path);
  static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
  static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);

  // Guarded files. Writers: false for an empty path; create the folder; true when written.
  // A full disk (ENOSPC) is a warning with "Disk Full", the error text and the stack trace.
  static bool SafeWriteAllBytes(const std::string& outFile, const std::vector<std::uint8_t>& outBytes);
  static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
  static bool AppendAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
  static bool SafeWriteAllText(const std::string& outFile, const std::string& text);
  // Readers: nullopt for an empty path or a missing file (not logged) and for a failed read (logged).
  static std::optional<std::vector<std::uint8_t>> SafeReadAllBytes(const std::string& inFile);
  static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
  static std::optional<std::string> SafeReadAllText(const std::string& inFile);
  // Files directly inside, then each sub-folder by the same rule, then the folder; links are removed,
  // not followed. Throws on a missing folder or a denied removal.
  static void DeleteDirectory(const std::string& dirPath);
  static bool SafeClearDir(const std::string& folderPath);
  static bool SafeDeleteDir(const std::string& folderPath);
  static bool SafeDeleteFile(const std::string& filePath);
  // True also for a missing source. An existing destination is deleted first; one that cannot be
  // is never overwritten by the move.
  static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
  static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);
};

}  // namespace Lumeko::Framework::Utilities
