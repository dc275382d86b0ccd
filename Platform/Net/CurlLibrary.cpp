#include "Platform/Net/CurlLibrary.h"

#include <dlfcn.h>

#include <string>

#include "Platform/Log/Debug.h"

namespace Engine::Net::Detail {
namespace {

// The ABI name: libcurl's major version has been 4 since 2006.
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
  CurlLibrary api;
  bool ok = false;
  std::string error;

  Loaded() {
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      error = std::string("could not load ") + kLibraryName + ": " + dlerror();
      Debug::LogError(error);
      return;
    }
#define LUMEKO_CURL_RESOLVE(name)                                                          \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, "curl_" #name));         \
    if (!api.name) {                                                                       \
      error = std::string(kLibraryName) + " lacks curl_" #name;                            \
      Debug::LogError(error);                                                              \
      return;                                                                              \
    }
    LUMEKO_CURL_FUNCTIONS(LUMEKO_CURL_RESOLVE)
#undef LUMEKO_CURL_RESOLVE
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      error = "libcurl did not initialise";
      Debug::LogError(error);
      return;
    }
    ok = true;
  }
};

const Loaded& Instance() {
  static const Loaded loaded;
  return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
  const Loaded& l = Instance();
  return l.ok ? &l.api : nullptr;
}

const char* CurlLibrary::LoadError() { return Instance().error.c_str(); }

}  // namespace Engine::Net::Detail
