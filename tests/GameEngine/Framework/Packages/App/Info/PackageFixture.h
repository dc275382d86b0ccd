// A real package archive (a ZIP made by the zip tool) holding the app's configuration texts, with the
// package asset reader initialised on it and the app configuration rebuilt from it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "Platform/Core/Application.h"
#include "tests/Support/Files/Files.h"

class PackageFixture {
 public:
  // Path below "assets/" -> content.
  using Files = std::map<std::string, std::string>;
  explicit PackageFixture(const Files& files) {
    namespace fs = std::filesystem;
    const fs::path& root = root_.Path();
    fs::create_directories(root / "src" / "assets" / "Kv2App");
    fs::create_directories(root / "pkg");
    fs::create_directories(root / "data");
    for (const auto& [path, content] : files) Lumeko::Tests::WriteFile(root / "src" / "assets" / path, content);
    std::string cmd =
        "cd '" + (root / "src").string() + "' && zip -qr '" + (root / "pkg" / "base.apk").string() + "' assets";
    EXPECT_EQ(Lumeko::Tests::RunCommand(cmd).exitCode, 0);
    Engine::Application::SetDataPath((root / "pkg" / "base.apk").string());
    Engine::Application::SetPersistentDataPath((root / "data").string());
    Lumeko::Union::UnionUtils::SetAppConfig(std::make_shared<const Lumeko::Union::AppConfig>());
    Lumeko::Union::QMR::QuillmereLoader::ResetForTests();
    Lumeko::Union::QMR::QuillmereLoader::Initialize();
    Lumeko::App::AppConfig::ReSet();
  }
  ~PackageFixture() { Lumeko::Union::QMR::QuillmereLoader::ResetForTests(); }

 private:
  Lumeko::Tests::TempDir root_{"lumeko-pkg"};
};
