// A real package archive (a ZIP made by the zip tool) holding the app's configuration texts, with the
// package asset reader initialised on it and the app configuration rebuilt from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/Info/AppConfig.h"
#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "Platform/Core/Application.h"

class PackageFixture {
 public:
  // Path below "assets/" -> content.
  using Files = std::map<std::string, std::string>;
  explicit PackageFixture(const Files& files) {
    namespace fs = std::filesystem;
    root_ = fs::temp_directory_path() / ("lumeko-pkg-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "src" / "assets" / "Kv2App");
    fs::create_directories(root_ / "pkg");
    fs::create_directories(root_ / "data");
    for (const auto& [path, content] : files) {
      fs::path p = root_ / "src" / "assets" / path;
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << content;
    }
    std::string cmd = "cd '" + (root_ / "src").string() + "' && zip -qr '" + (root_ / "pkg" / "base.apk").string() + "' assets";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    Engine::Application::SetDataPath((root_ / "pkg" / "base.apk").string());
    Engine::Application::SetPersistentDataPath((root_ / "data").string());
    Lumeko::Union::UnionUtils::SetAppConfig(std::make_shared<const Lumeko::Union::AppConfig>());
    Lumeko::Union::QMR::QuillmereLoader::ResetForTests();
    Lumeko::Union::QMR::QuillmereLoader::Initialize();
    Lumeko::App::AppConfig::ReSet();
  }
  ~PackageFixture() {
    Lumeko::Union::QMR::QuillmereLoader::ResetForTests();
    std::filesystem::remove_all(root_);
  }

 private:
  std::filesystem::path root_;
  static inline int counter_ = 0;
};
