// A system library opened at run time instead of linked. Every linked library costs each start of the
// player its loading, relocation and initialisation (libcrypto alone about 2 ms), so libraries that most
// runs never call are opened by the first caller that needs them.
//
// Usage: list the functions once, keep one LazyLibrary per process (a function-local static), and call
// through the table Get() gives:
//
//   #define PNG_FUNCTIONS(X) X(png_image_free) X(png_image_finish_read)
//   struct PngApi { PNG_FUNCTIONS(LUMEKO_LIBRARY_FIELD) };
//   static LazyLibrary<PngApi> png("libpng16.so.16", [](SharedLibrary& l, PngApi& a) {
//     PNG_FUNCTIONS(LUMEKO_LIBRARY_BIND)
//   });
//   if (const PngApi* api = png.Get()) api->png_image_free(...);
//
// Invariants:
//  - A library is opened once, thread-safe, and never closed: some register exit handlers of their own
//    (OpenSSL does) that must find their code still mapped.
//  - A table is all or nothing: Get() is null when the library cannot be loaded or lacks any listed
//    function (or the initialiser fails); Error() then says which, and the failure is logged once.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace Engine {

class SharedLibrary {
 public:
  // `soname` is the ABI name ("libpng16.so.16"), searched the way the dynamic linker searches.
  explicit SharedLibrary(const char* soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Sets `fn` to the library's `symbol`, or to null with the first failure kept in Error().
  template <class Fn>
  void Bind(Fn*& fn, const char* symbol) {
    fn = reinterpret_cast<Fn*>(Find(symbol));
  }

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // Marks the table failed for a reason of the caller's (an initialiser that did not succeed).
  void Fail(std::string reason);

 private:
  void* Find(const char* symbol);
  std::string soname_;
  void* handle_ = nullptr;
  std::string error_;
};

namespace Detail {
void LogLibraryFailure(const std::string& error);
}

#define LUMEKO_LIBRARY_FIELD(fn) decltype(&::fn) fn = nullptr;
// Inside a binder: the SharedLibrary is `l`, the table `a`. The name is spelled after macro expansion, so a
// function a header renames (pcre2_compile to pcre2_compile_8, mpg123_param to mpg123_param2) binds the
// symbol the header's declaration names; calls through the table are renamed the same way.
#define LUMEKO_LIBRARY_BIND(fn) l.Bind(a.fn, LUMEKO_LIBRARY_SPELL(fn));
#define LUMEKO_LIBRARY_SPELL(fn) #fn

template <class Api>
class LazyLibrary {
 public:
  using Binder = std::function<void(SharedLibrary&, Api&)>;
  LazyLibrary(const char* soname, Binder bind) : soname_(soname), bind_(std::move(bind)) {}

  const Api* Get() {
    Load();
    return ok_ ? &api_ : nullptr;
  }
  const std::string& Error() {
    Load();
    return error_;
  }
  // The table, or the caller's own error made from Error() by `makeError` and thrown.
  template <class MakeError>
  const Api& Require(MakeError&& makeError) {
    if (const Api* api = Get()) return *api;
    throw makeError(error_);
  }

 private:
  void Load() {
    std::call_once(once_, [this] {
      SharedLibrary lib(soname_);
      if (lib.Ok()) bind_(lib, api_);
      ok_ = lib.Ok();
      if (!ok_) {
        error_ = lib.Error();
        Detail::LogLibraryFailure(error_);
      }
    });
  }

  const char* soname_;
  Binder bind_;
  std::once_flag once_;
  Api api_{};
  bool ok_ = false;
  std::string error_;
};

}  // namespace Engine
