/*
 * Opens a library with dlopen and finds its symbols with dlsym, keeping one error text for all
 * steps. The first failure stays: later ones leave a filled error_ alone, and Ok() reads nothing
 * else.
 */
#include "Platform/SharedLibrary/SharedLibrary.h"

#include <dlfcn.h>

#include "Platform/Log/Debug.h"

namespace Engine {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
  // RTLD_LOCAL: the symbols serve only the table, never another library's lookups.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // dlerror may return null, which must not reach std::string.
    const char* why = dlerror();
    error_ = std::string("could not load ") + soname + ": " + (why ? why : "unknown reason");
  }
}

void SharedLibrary::Fail(std::string reason) {
  if (error_.empty()) error_ = soname_ + ": " + std::move(reason);
}

void* SharedLibrary::Find(const char* symbol) {
  if (!handle_) return nullptr;
  void* p = dlsym(handle_, symbol);
  if (!p && error_.empty()) error_ = soname_ + " lacks " + symbol;
  return p;
}

namespace Detail {
void LogLibraryFailure(const std::string& error) { Debug::LogError(error); }
}  // namespace Detail

}  // namespace Engine
