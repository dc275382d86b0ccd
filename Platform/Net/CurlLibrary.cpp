/*
 * Fills one process-wide table of libcurl functions and initialises the library in the same load
 * step, but only once every symbol is bound, since global_init is itself one of them.
 */
#include "Platform/Net/CurlLibrary.h"

#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine::Net::Detail {
namespace {

// The ABI name: libcurl's major version has been 4 since 2006.
constexpr const char* kLibraryName = "libcurl.so.4";

LazyLibrary<CurlLibrary>& Library() {
  static LazyLibrary<CurlLibrary> lib(kLibraryName, [](SharedLibrary& l, CurlLibrary& a) {
// For easy_init this binds a.easy_init to "curl_easy_init".
#define LUMEKO_CURL_BIND(name) l.Bind(a.name, "curl_" #name);
    LUMEKO_CURL_FUNCTIONS(LUMEKO_CURL_BIND)
#undef LUMEKO_CURL_BIND
    if (l.Ok() && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) l.Fail("did not initialise");
  });
  return lib;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() { return Library().Get(); }

const char* CurlLibrary::LoadError() { return Library().Error().c_str(); }

}  // namespace Engine::Net::Detail
