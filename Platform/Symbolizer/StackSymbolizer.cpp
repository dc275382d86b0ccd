// Backtrace frames named through libdw's process reporting (dwfl).
#include "Platform/Symbolizer/StackSymbolizer.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine {

namespace {

// One list makes both the table's fields and their binding, so a function added here is declared
// and looked up together.
#define DW_FUNCTIONS(X)                                                                                   \
  X(dwfl_begin) X(dwfl_end) X(dwfl_report_begin) X(dwfl_report_end) X(dwfl_linux_proc_report)            \
  X(dwfl_linux_proc_find_elf) X(dwfl_standard_find_debuginfo) X(dwfl_offline_section_address)           \
  X(dwfl_addrmodule) X(dwfl_module_addrname) X(dwfl_module_getsrc) X(dwfl_lineinfo)
struct DwApi {
  DW_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by a macro, Clang through __has_feature. That test is nested because
// a preprocessor without __has_feature could not parse it on the #elif line.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Per thread, so one thread's lookup does not make the others fall back to raw text.
thread_local bool tInside = false;

const DwApi* Api() {
  static LazyLibrary<DwApi> dw("libdw.so.1", [](SharedLibrary& l, DwApi& a) { DW_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return dw.Get();
}

std::string Demangled(const char* name) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free. A name that is not mangled, such as
  // "main", gives a nonzero status and is returned unchanged.
  std::unique_ptr<char, decltype(&std::free)> dem(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && dem ? std::string(dem.get()) : std::string(name);
}

// The one session: libdw's handles are not safe to share between threads, so every use holds the lock.
class Session {
 public:
  explicit Session(const DwApi& api) : api_(api) {
    callbacks_.find_elf = api.dwfl_linux_proc_find_elf;
    callbacks_.find_debuginfo = api.dwfl_standard_find_debuginfo;
    callbacks_.section_address = api.dwfl_offline_section_address;
  }
  ~Session() {
    if (dwfl_) api_.dwfl_end(dwfl_);
  }

  // A miss reports the modules once more and retries, then settles for the fallback. Without line
  // information the text ends after the function name.
  std::string Describe(std::uintptr_t pc, const std::string& fallback) {
    std::lock_guard lock(mutex_);
    Dwfl_Module* module = Module(pc);
    if (!module) {
      Report();  // a library opened since the last report
      module = Module(pc);
    }
    if (!module) return fallback;
    const char* name = api_.dwfl_module_addrname(module, pc);
    std::string out = name ? Demangled(name) : fallback;
    if (Dwfl_Line* line = api_.dwfl_module_getsrc(module, pc)) {
      int lineNo = 0;
      if (const char* file = api_.dwfl_lineinfo(line, nullptr, &lineNo, nullptr, nullptr, nullptr))
        out += std::string(" at ") + file + ":" + std::to_string(lineNo);
    }
    return out;
  }

 private:
  Dwfl_Module* Module(std::uintptr_t pc) {
    if (!dwfl_) Report();
    return dwfl_ ? api_.dwfl_addrmodule(dwfl_, pc) : nullptr;
  }
  // Opens the session if there is none, then lists the process's modules again. Between
  // report_begin and report_end libdw keeps the modules reported anew and drops the rest. When the
  // report fails the session is closed, so the next Module call starts from nothing.
  void Report() {
    if (!dwfl_) dwfl_ = api_.dwfl_begin(&callbacks_);
    if (!dwfl_) return;
    api_.dwfl_report_begin(dwfl_);
    int rc = api_.dwfl_linux_proc_report(dwfl_, ::getpid());
    api_.dwfl_report_end(dwfl_, nullptr, nullptr);
    if (rc != 0) {
      api_.dwfl_end(dwfl_);
      dwfl_ = nullptr;
    }
  }

  const DwApi& api_;
  // libdw keeps a pointer to this table instead of a copy, so it must live as long as dwfl_.
  Dwfl_Callbacks callbacks_{};
  Dwfl* dwfl_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

bool StackSymbolizer::Enabled() { return !kSanitized; }

std::string StackSymbolizer::Describe(void* returnAddress, const std::string& fallback) {
  if (kSanitized || tInside || !returnAddress) return fallback;
  tInside = true;
  // Clears the flag on every way out, exceptions included; left set, it would give this thread raw
  // text from then on.
  struct Reset {
    ~Reset() { tInside = false; }
  } reset;
  // The flag must already be set here: loading libdw can log its failure, and a nested call would
  // enter the same call_once and wait forever.
  const DwApi* api = Api();
  if (!api) return fallback;
  static Session* session = new Session(*api);  // kept to the end: threads may log while the process exits
  // When a call is the last instruction of a function, its return address already belongs to the
  // next one; one byte less is still inside the call.
  return session->Describe(reinterpret_cast<std::uintptr_t>(returnAddress) - 1, fallback);
}

}  // namespace Engine
