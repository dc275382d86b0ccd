// A fresh engine and a fresh asset layer per test, with module folders in a temporary directory and
// catalogs built by tools/catalog the way the demo builds them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesIdTransformer.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogKit.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Core/Application.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {

namespace fs = std::filesystem;
namespace AA = Engine::Addressables;
using Modules::Addressable::CatalogKit;

using Tests::WriteFile;

// Gives each test an asset layer with no state left over from the one before. The layer lives in
// statics and singletons, so it is reset both before and after the test. A derived SetUp calls
// this one first, then builds a folder with MakeModule and registers its catalog with LoadModule.
class AssetFixture : public EngineFixture {
 protected:
  // gtest creates a new fixture object per test, so each test has its own directory, and it
  // outlives TearDown.
  Tests::TempDir tmp{"lumeko-assets"};

  void SetUp() override {
    EngineFixture::SetUp();
    ResetAssetLayer();
    Log::LogManager::Default().SetLevel(Log::Level::ALL);
    Engine::Application::SetPersistentDataPath((tmp.Path() / "data").string());
    Engine::Application::SetDataPath((tmp.Path() / "pkg" / "base.apk").string());
    fs::create_directories(tmp.Path() / "data");
    CatalogKit::Initialize();
    // The flag is static, so it is set again for each test, whatever the last one left in it.
    CatalogKit::allowLegacyCode = false;  // the legacy tests switch it on
  }
  void TearDown() override {
    // The asset layer is taken down while the engine is still up.
    ResetAssetLayer();
    EngineFixture::TearDown();
  }
  static void ResetAssetLayer() {
    using namespace Modules::Addressable;
    // Instance() would create the service just to dispose of it, hence the check.
    if (AysncLoaderManger::HasInstance()) AysncLoaderManger::Instance().Dispose();
    AysncLoaderManger::Release();
    // This list is static and survives the service. Left filled, it would change what
    // ClearCahingPre removes in the next test.
    AysncLoaderManger::ignoreClearModules.clear();
    AddressablesManager::ResetForTests();
    CatalogKit::ResetForTests();
    AddressablesIdTransformer::ResetForTests();
    AA::Addressables::Reset();
    // Loaders wait in a pool between uses; without this, a test could be handed one from an
    // earlier test.
    AddressablesAsyncLoader::ResetPoolForTests();
    ResourceWebRequester::ResetPoolForTests();
    Union::QMR::QuillmereLoader::ResetForTests();
    Union::UnionUtils::SetAppConfig(nullptr);
  }

  // A module folder <tmp>/<name> with the given files (paths relative to the module), its catalog built
  // by the project's catalog tool.
  fs::path MakeModule(const std::string& name, const std::map<std::string, std::string>& files) {
    // The first folder of a relative path names the bundle and is not part of the address:
    // "m.bundle/a.txt" is loaded as "a.txt". The files must be written before the catalog is built
    // from them.
    fs::path dir = tmp.Path() / "modules" / name;
    for (auto& [rel, content] : files) WriteFile(dir / rel, content);
    BuildCatalog(dir, name);
    return dir;
  }
  static void BuildCatalog(const fs::path& dir, const std::string& id) {
    // The single quotes keep a path with spaces together as one shell argument.
    std::string cmd = "python3 '" + Tests::SourcePath("tools/catalog/build_catalog.py").string() + "' '" + dir.string() +
                      "' '" + id + "'";
    ASSERT_EQ(Tests::RunCommand(cmd).exitCode, 0) << cmd;
  }
  // Writes a ZIP with python's zipfile (entries name -> content).
  static void MakeZip(const fs::path& zip, const std::map<std::string, std::string>& entries, const fs::path& scratch) {
    fs::create_directories(zip.parent_path());
    // Named after the archive, so that two archives can share a scratch folder without mixing
    // their entries. At least one entry is needed, because only writing the files creates this
    // folder.
    fs::path src = scratch / ("zipsrc-" + zip.filename().string());
    for (auto& [name, content] : entries) WriteFile(src / name, content);
    // relpath strips the leading "./" that os.walk adds, so entries are stored under the names
    // given in the map.
    std::string cmd = "cd '" + src.string() + "' && python3 -c \"import os,zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                      "for r,d,f in os.walk('.'):\n  for n in f: z.write(os.path.join(r,n), os.path.relpath(os.path.join(r,n),'.'))\nz.close()\" '" +
                      zip.string() + "'";
    ASSERT_EQ(Tests::RunCommand(cmd).exitCode, 0) << cmd;
  }

  // Runs frames until the task is done, at most maxFrames; a finished task costs none. The check
  // is not fatal because gtest's ASSERT macros work only in functions returning void.
  template <class T>
  T Run(Engine::Async::Task<T> task, int maxFrames = 20) {
    for (int i = 0; i < maxFrames && !task.IsDone(); ++i) Frames(1);
    EXPECT_TRUE(task.IsDone());
    return task.Result();
  }
  CatalogKit::LocatorPtr LoadModule(const fs::path& dir, const std::string& id) {
    return Run(CatalogKit::LoadCatalog((dir / "catalog_ab.json").string(), id, false));
  }
};

}  // namespace Lumeko::Testing
