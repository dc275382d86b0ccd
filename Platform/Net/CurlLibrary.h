// libcurl, opened on the first exchange rather than linked: most runs of the player never make a
// request, and a linked libcurl loads some thirty libraries (TLS, Kerberos, LDAP, ...) into every start.
//
// Invariants:
//  - Opened and globally initialised once per process, thread-safe; never closed.
//  - Get() is null when the library is missing or does not initialise; that is logged once, and every
//    exchange then fails with NetError::Transport before any I/O.
#pragma once

#include <curl/curl.h>

namespace Engine::Net::Detail {

#define LUMEKO_CURL_FUNCTIONS(X)                                                                       \
  X(global_init) X(easy_init) X(easy_perform) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) X(easy_strerror) X(free)  \
  X(multi_init) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_info_read)          \
  X(multi_poll) X(multi_wakeup) X(multi_cleanup) X(slist_append) X(slist_free_all) X(strequal) X(url)  \
  X(url_set) X(url_get) X(url_cleanup)

struct CurlLibrary {
#define LUMEKO_CURL_FIELD(name) decltype(&::curl_##name) name = nullptr;
  LUMEKO_CURL_FUNCTIONS(LUMEKO_CURL_FIELD)
#undef LUMEKO_CURL_FIELD

  static const CurlLibrary* Get();
  // Why Get() is null, for error texts.
  static const char* LoadError();
};

}  // namespace Engine::Net::Detail
