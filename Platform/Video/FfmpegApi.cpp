/*
 * Binds five FFmpeg libraries at run time and hands them out as one table of function pointers.
 * Each accessor keeps one lazily opened library in a function-local static, and Load() asks all
 * five once, keeping either a full set or the first error found. Ffmpeg() and FfmpegError() are
 * two views of that one cached result, so a failed load stays failed for the life of the process.
 */
#include "Platform/Video/FfmpegApi.h"

#include <mutex>

namespace Engine::Video::detail {

namespace {

LazyLibrary<AvUtil>& UtilLibrary() {
  static LazyLibrary<AvUtil> lib("libavutil.so.57", [](SharedLibrary& l, AvUtil& a) {
    LUMEKO_AVUTIL_FUNCTIONS(LUMEKO_LIBRARY_BIND)
    // FFmpeg prints to stderr by default; its reasons reach callers through return codes instead.
    if (l.Ok()) a.av_log_set_level(AV_LOG_QUIET);
  });
  return lib;
}
LazyLibrary<AvCodec>& CodecLibrary() {
  static LazyLibrary<AvCodec> lib("libavcodec.so.59",
                                  [](SharedLibrary& l, AvCodec& a) { LUMEKO_AVCODEC_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return lib;
}
LazyLibrary<AvFormat>& FormatLibrary() {
  static LazyLibrary<AvFormat> lib(
      "libavformat.so.59", [](SharedLibrary& l, AvFormat& a) { LUMEKO_AVFORMAT_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return lib;
}
LazyLibrary<SwScale>& ScaleLibrary() {
  static LazyLibrary<SwScale> lib("libswscale.so.6",
                                  [](SharedLibrary& l, SwScale& a) { LUMEKO_SWSCALE_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return lib;
}
LazyLibrary<SwResample>& ResampleLibrary() {
  static LazyLibrary<SwResample> lib(
      "libswresample.so.4", [](SharedLibrary& l, SwResample& a) { LUMEKO_SWRESAMPLE_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return lib;
}

struct Loaded {
  FfmpegApi api;
  std::string error;
  bool ok = false;
};

// The result sits in a static built by a lambda, so concurrent first callers wait for one load and
// later calls cost a lookup.
const Loaded& Load() {
  static Loaded loaded = [] {
    Loaded l;
    l.api.util = UtilLibrary().Get();
    l.api.codec = CodecLibrary().Get();
    l.api.format = FormatLibrary().Get();
    l.api.scale = ScaleLibrary().Get();
    l.api.resample = ResampleLibrary().Get();
    // The chain keeps the first missing library in this fixed order; when several are missing, the
    // others go unreported.
    if (!l.api.util) l.error = UtilLibrary().Error();
    else if (!l.api.codec) l.error = CodecLibrary().Error();
    else if (!l.api.format) l.error = FormatLibrary().Error();
    else if (!l.api.scale) l.error = ScaleLibrary().Error();
    else if (!l.api.resample) l.error = ResampleLibrary().Error();
    l.ok = l.error.empty();
    return l;
  }();
  return loaded;
}

}  // namespace

const FfmpegApi* Ffmpeg() { return Load().ok ? &Load().api : nullptr; }

std::string FfmpegError() { return Load().error; }

std::string ErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  const FfmpegApi* api = Ffmpeg();
  // Falls back to the bare number, such as "error -5", when FFmpeg is not loaded or has no text
  // for the code.
  if (!api || api->util->av_strerror(code, buf, sizeof buf) < 0) return "error " + std::to_string(code);
  return buf;
}

}  // namespace Engine::Video::detail
