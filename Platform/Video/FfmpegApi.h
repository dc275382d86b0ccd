// FFmpeg's decoding libraries, opened on first use (Platform/SharedLibrary): most runs of the player never
// play a video, and loading and binding the five libraries took 53 ms here (warm cache, busy machine).
//
// Invariants: Get() gives all five tables or null (with Error() saying which library or function is
// missing); the headers are the -dev packages' of the same ABI as the sonames named in FfmpegApi.cpp.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine::Video::detail {

// clang-format off
#define LUMEKO_AVFORMAT_FUNCTIONS(X)                                                                          \
  X(avformat_alloc_context) X(avformat_open_input) X(avformat_find_stream_info) X(av_find_best_stream)      \
  X(av_read_frame) X(av_seek_frame) X(avformat_close_input) X(avio_alloc_context) X(avio_context_free)
#define LUMEKO_AVCODEC_FUNCTIONS(X)                                                                           \
  X(avcodec_alloc_context3) X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_send_packet)        \
  X(avcodec_receive_frame) X(avcodec_free_context) X(avcodec_flush_buffers) X(av_packet_alloc)              \
  X(av_packet_free) X(av_packet_unref)
#define LUMEKO_AVUTIL_FUNCTIONS(X)                                                                            \
  X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_strerror) X(av_dict_set) X(av_dict_free)        \
  X(av_log_set_level) X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_malloc) X(av_free)
// clang-format on
#define LUMEKO_SWSCALE_FUNCTIONS(X) X(sws_getCachedContext) X(sws_scale) X(sws_freeContext)
#define LUMEKO_SWRESAMPLE_FUNCTIONS(X) X(swr_alloc_set_opts2) X(swr_init) X(swr_convert) X(swr_free)

struct AvFormat {
  LUMEKO_AVFORMAT_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};
struct AvCodec {
  LUMEKO_AVCODEC_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};
struct AvUtil {
  LUMEKO_AVUTIL_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};
struct SwScale {
  LUMEKO_SWSCALE_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};
struct SwResample {
  LUMEKO_SWRESAMPLE_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

struct FfmpegApi {
  const AvFormat* format = nullptr;
  const AvCodec* codec = nullptr;
  const AvUtil* util = nullptr;
  const SwScale* scale = nullptr;
  const SwResample* resample = nullptr;
};

// The tables (thread-safe, opened once); null when any library cannot be used.
const FfmpegApi* Ffmpeg();
// Why Ffmpeg() is null; empty when it is not.
std::string FfmpegError();
// FFmpeg's text for an error code ("Invalid data found when processing input").
std::string ErrorText(int code);

}  // namespace Engine::Video::detail
