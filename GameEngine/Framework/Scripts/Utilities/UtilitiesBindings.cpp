// The script-visible members of GameUtility (every member but AppendAllLines); TimeUtilities is reached
// through the type registry by its full name.
#include "GameEngine/Framework/Scripts/Utilities/UtilitiesBindings.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"
#include "GameEngine/Framework/Scripts/Utilities/TimeUtilities.h"
#include "Platform/Core/Transform.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Reflection/TypeOf.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/UIBindings.h"

namespace Lumeko::Framework::Utilities {

// Fills two separate registries: the reflection one for TimeUtilities and the Lua class table for
// GameUtility. A new GameUtility member stays invisible to scripts until it gets a line in the
// chain below, while a new TimeUtilities member is added in that class's own reflection block.
void RegisterUtilitiesBindings() {
  static std::once_flag once;
  // Later calls return without registering again, and a caller arriving during the first run waits
  // until it has finished. If the body throws, the flag stays unset and the next call runs the
  // whole body again from the top.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using Files = std::optional<std::vector<std::string>>;
    // Runs ahead of the GameUtility table, whose GetRootCanvas hands scripts a Canvas, a type from
    // the UI module.
    Engine::RegisterUIBindings();
    // Called for its effect alone; the result is dropped. Without this reference nothing in this
    // function would touch the reflected type, as it has no Bind chain of its own.
    Engine::Reflection::TypeOf<TimeUtilities>();
    // The strings are the names scripts call, so renaming a C++ member does not rename it for
    // them. GetSpecifyFilesInFolder is overloaded, and each static_cast picks one signature, since
    // a bare address would be ambiguous. A function pointer carries no default arguments, so the
    // trailing Files{} and false restate those of the header for the list overload; change both
    // places together. A call with just a path can therefore be served by that overload alone, as
    // the pattern one needs two arguments.
    Bind<GameUtility>("Lumeko.Framework.Utilities.GameUtility")
        .StaticMethod("FormatToUnityPath", &GameUtility::FormatToUnityPath)
        .StaticMethod("FormatToSysFilePath", &GameUtility::FormatToSysFilePath)
        .StaticMethod("Normalize", &GameUtility::Normalize)
        .StaticMethod("GetPlatform", &GameUtility::GetPlatform)
        .StaticMethod("IsMobile", &GameUtility::IsMobile)
        .StaticMethod("GetInternet", &GameUtility::GetInternet)
        .StaticMethod("NeverSleep", &GameUtility::NeverSleep)
        .StaticMethod("GetTimeStamp", &GameUtility::GetTimeStamp)
        .StaticMethod("IsPointerOverGameObject", &GameUtility::IsPointerOverGameObject)
        .StaticMethod("GetPointerOverGameObject", &GameUtility::GetPointerOverGameObject)
        .StaticMethod("FindChildRecursion", &GameUtility::FindChildRecursion)
        .StaticMethod("FullPathToAssetPath", &GameUtility::FullPathToAssetPath)
        .StaticMethod("GetFileExtension", &GameUtility::GetFileExtension)
        .StaticMethod("GetSpecifyFilesInFolder", static_cast<Files (*)(const std::string&, const std::string&)>(
                                                     &GameUtility::GetSpecifyFilesInFolder))
        .StaticMethod(
            "GetSpecifyFilesInFolder",
            static_cast<Files (*)(const std::string&, const Files&, bool)>(&GameUtility::GetSpecifyFilesInFolder),
            Files{}, false)
        .StaticMethod("GetAllFilesInFolder", &GameUtility::GetAllFilesInFolder)
        .StaticMethod("GetAllDirsInFolder", &GameUtility::GetAllDirsInFolder)
        .StaticMethod("CheckFileAndCreateDirWhenNeeded", &GameUtility::CheckFileAndCreateDirWhenNeeded)
        .StaticMethod("CheckDirAndCreateWhenNeeded", &GameUtility::CheckDirAndCreateWhenNeeded)
        .StaticMethod("SafeWriteAllBytes", &GameUtility::SafeWriteAllBytes)
        .StaticMethod("SafeWriteAllLines", &GameUtility::SafeWriteAllLines)
        .StaticMethod("SafeWriteAllText", &GameUtility::SafeWriteAllText)
        .StaticMethod("SafeReadAllBytes", &GameUtility::SafeReadAllBytes)
        .StaticMethod("SafeReadAllLines", &GameUtility::SafeReadAllLines)
        .StaticMethod("SafeReadAllText", &GameUtility::SafeReadAllText)
        .StaticMethod("DeleteDirectory", &GameUtility::DeleteDirectory)
        .StaticMethod("SafeClearDir", &GameUtility::SafeClearDir)
        .StaticMethod("SafeDeleteDir", &GameUtility::SafeDeleteDir)
        .StaticMethod("SafeDeleteFile", &GameUtility::SafeDeleteFile)
        .StaticMethod("SafeRenameFile", &GameUtility::SafeRenameFile)
        .StaticMethod("SafeCopyFile", &GameUtility::SafeCopyFile)
        .StaticMethod("GetRootCanvas", &GameUtility::GetRootCanvas)
        .StaticMethod("GetMaxCanvasSortingOrder", &GameUtility::GetMaxCanvasSortingOrder)
        .StaticMethod("AddMaxSortingOrderCanvas", &GameUtility::AddMaxSortingOrderCanvas);
  });
}

}  // namespace Lumeko::Framework::Utilities
