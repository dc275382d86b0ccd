// FFmpeg's demuxer, decoder and converters behind VideoDecoder.
#include "Platform/Video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Platform/Video/FfmpegApi.h"

namespace Engine::Video {

using detail::ErrorText;
using detail::FfmpegApi;

namespace {

// Turns the null table into an exception, so code holding this reference can call through the
// tables without checking them.
const FfmpegApi& Api() {
  const FfmpegApi* api = detail::Ffmpeg();
  if (!api) throw VideoError("FFmpeg's libraries cannot be opened: " + detail::FfmpegError());
  return *api;
}

// FFmpeg calls this during blocking work and gives up when it returns nonzero. An empty function
// counts as "go on".
int OnInterrupt(void* opaque) {
  const auto* f = static_cast<const VideoDecoder::Interrupt*>(opaque);
  return (*f && (*f)()) ? 1 : 0;
}

// Bytes in memory as FFmpeg's input: reads and seeks over them.
struct MemoryReader {
  // Shared ownership keeps the bytes alive for as long as FFmpeg may read them.
  VideoDecoder::Bytes bytes;
  std::size_t at = 0;

  static int Read(void* opaque, std::uint8_t* buf, int size) {
    auto* m = static_cast<MemoryReader*>(opaque);
    std::size_t left = m->bytes->size() - m->at;
    // The end must be reported as AVERROR_EOF; FFmpeg does not take a return of 0 as the end of
    // the input.
    if (left == 0) return AVERROR_EOF;
    std::size_t n = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(buf, m->bytes->data() + m->at, n);
    m->at += n;
    return static_cast<int>(n);
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* m = static_cast<MemoryReader*>(opaque);
    const auto size = static_cast<std::int64_t>(m->bytes->size());
    std::int64_t base = 0;
    // AVSEEK_FORCE is a flag mixed into `whence` and has to be masked off before comparing.
    // AVSEEK_SIZE asks for the total size and leaves the position alone.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = static_cast<std::int64_t>(m->at); break;
      case SEEK_END: base = size; break;
      default: return AVERROR(EINVAL);
    }
    std::int64_t to = base + offset;
    // Landing exactly on the end is allowed and the next read reports EOF. With 1000 bytes,
    // SEEK_END with -100 gives 900, while SEEK_END with 1 is refused and `at` stays put.
    if (to < 0 || to > size) return AVERROR(EINVAL);
    m->at = static_cast<std::size_t>(to);
    return to;
  }
};

// An opened input with one decoder; closes both.
struct Input {
  const FfmpegApi& api;
  VideoDecoder::Interrupt interrupted;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVIOContext* io = nullptr;  // the memory reader's, when the source is bytes
  MemoryReader memory;
  int stream = -1;
  bool eofSent = false;

  explicit Input(const FfmpegApi& a, VideoDecoder::Interrupt i) : api(a), interrupted(std::move(i)) {}
  // FFmpeg keeps the addresses of `interrupted` and `memory`, so an Input has to stay where it was
  // built. Deleting the copies also rules out moves.
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  // Open can throw halfway, so each member is checked before it is released. The format goes
  // before `io`, which it reads through. The buffer is taken from io->buffer because FFmpeg may
  // have replaced the one allocated in Open.
  ~Input() {
    if (frame) api.util->av_frame_free(&frame);
    if (packet) api.codec->av_packet_free(&packet);
    if (codec) api.codec->avcodec_free_context(&codec);
    if (format) api.format->avformat_close_input(&format);
    if (io) {
      api.util->av_free(io->buffer);
      api.format->avio_context_free(&io);
    }
  }

  [[noreturn]] void Fail(const std::string& what, int code) const {
    // An interrupted read comes back as an ordinary error code, so the callback is asked again to
    // name the real cause.
    if (interrupted && interrupted()) throw VideoError(what + ": interrupted");
    throw VideoError(what + ": " + ErrorText(code));
  }

  void Open(const std::string& url, AVMediaType type, bool required, const VideoDecoder::Bytes& bytes) {
    if (url.empty() && !bytes) throw VideoError("No video source");
    format = api.format->avformat_alloc_context();
    if (!format) throw VideoError("Out of memory opening '" + url + "'");
    if (bytes) {
      constexpr int kBuffer = 64 * 1024;
      memory.bytes = bytes;
      auto* buffer = static_cast<unsigned char*>(api.util->av_malloc(kBuffer));
      if (buffer)
        io = api.format->avio_alloc_context(buffer, kBuffer, 0, &memory, &MemoryReader::Read, nullptr,
                                            &MemoryReader::Seek);
      if (!io) {
        // Without an AVIOContext the buffer still belongs to this function, and the destructor
        // would not find it.
        if (buffer) api.util->av_free(buffer);
        throw VideoError("Out of memory opening '" + url + "'");
      }
      format->pb = io;
      // Tells FFmpeg that the I/O context is the caller's, so closing the format leaves `io` to
      // the destructor.
      format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // Set before the open call, so connecting and probing can be interrupted as well as later
    // reads.
    format->interrupt_callback.callback = &OnInterrupt;
    format->interrupt_callback.opaque = &interrupted;
    AVDictionary* options = nullptr;
    // tcp and tls are on the list because http and https run on top of them. The timeout below is
    // in microseconds: 10000000 is 10 s.
    api.util->av_dict_set(&options, "protocol_whitelist", "file,http,https,tcp,tls", 0);
    api.util->av_dict_set(&options, "rw_timeout", "10000000", 0);
    int r = api.format->avformat_open_input(&format, url.c_str(), nullptr, &options);
    api.util->av_dict_free(&options);
    if (r < 0) {
      format = nullptr;  // freed by the failed open
      Fail("Cannot open '" + url + "'", r);
    }
    if ((r = api.format->avformat_find_stream_info(format, nullptr)) < 0) Fail("Cannot read '" + url + "'", r);
    const AVCodec* decoder = nullptr;
    stream = api.format->av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (stream < 0) {
      // Leaves `stream` negative and `codec` null, which DecodeAudio checks before it touches the
      // decoder.
      if (!required) return;
      Fail("No playable video stream in '" + url + "'", stream);
    }
    codec = api.codec->avcodec_alloc_context3(decoder);
    if (!codec) throw VideoError("Out of memory opening '" + url + "'");
    if ((r = api.codec->avcodec_parameters_to_context(codec, format->streams[stream]->codecpar)) < 0)
      Fail("Cannot decode '" + url + "'", r);
    codec->thread_count = 0;  // as many as the machine has
    codec->err_recognition |= AV_EF_EXPLODE | AV_EF_CRCCHECK;
    if ((r = api.codec->avcodec_open2(codec, decoder, nullptr)) < 0) Fail("Cannot decode '" + url + "'", r);
    packet = api.codec->av_packet_alloc();
    frame = api.util->av_frame_alloc();
    if (!packet || !frame) throw VideoError("Out of memory opening '" + url + "'");
  }

  // The next decoded frame into `frame`; false at the end of the stream.
  bool Receive() {
    // Drains the decoder before feeding it, since one packet may give no frame or several. A new
    // packet is read only when the decoder answers EAGAIN.
    for (;;) {
      int r = api.codec->avcodec_receive_frame(codec, frame);
      if (r == 0) {
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) {
          api.util->av_frame_unref(frame);
          throw VideoError("Damaged frame in the video: " + ErrorText(AVERROR_INVALIDDATA));
        }
        return true;
      }
      if (r == AVERROR_EOF) return false;
      if (r != AVERROR(EAGAIN)) Fail("Decoding failed", r);
      r = api.format->av_read_frame(format, packet);
      if (r == AVERROR_EOF) {
        // A null packet starts draining: the frames the decoder held back for reordering come out
        // on later turns, and then AVERROR_EOF ends the loop. EOF from this call means draining
        // had already begun, so it is no failure.
        if ((r = api.codec->avcodec_send_packet(codec, nullptr)) < 0 && r != AVERROR_EOF) Fail("Decoding failed", r);
        eofSent = true;
        continue;
      }
      if (r < 0) Fail("Reading the video failed", r);
      // Packets of other streams are dropped. The unref below runs for both cases because
      // av_read_frame hands over a reference each time.
      if (packet->stream_index == stream) r = api.codec->avcodec_send_packet(codec, packet);
      else r = 0;
      api.codec->av_packet_unref(packet);
      if (r < 0 && r != AVERROR(EAGAIN)) Fail("Decoding failed", r);
    }
  }
};

// A zero denominator marks an unknown rational and gives 0. For example, 30000/1001 gives about
// 29.97.
double Seconds(AVRational r) { return r.den ? static_cast<double>(r.num) / r.den : 0; }

}  // namespace

struct VideoDecoder::State {
  State(const FfmpegApi& api, Interrupt i) : input(api, std::move(i)) {}
  std::string url;
  Bytes bytes;
  Input input;
  SwsContext* scaler = nullptr;
  // Index for the next frame, counted here and not taken from the file.
  long long next = 0;
  // Timestamp of the stream's start, in its own time base; subtracted so that times begin at 0.
  std::int64_t startPts = 0;
};

VideoDecoder::VideoDecoder(const std::string& url, Interrupt interrupted, Bytes bytes)
    : s_(std::make_unique<State>(Api(), std::move(interrupted))) {
  s_->url = url;
  s_->bytes = bytes;
  Input& in = s_->input;
  in.Open(url, AVMEDIA_TYPE_VIDEO, true, bytes);
  // The player keeps a few RGBA frames queued: a picture beyond 4096 x 4096 pixels (64 MB a frame) is
  // refused, so a file of a few kilobytes cannot make it hold gigabytes.
  constexpr long long kMaxPixels = 4096LL * 4096;
  const int w = in.codec->width, h = in.codec->height;
  // Each side is bounded as well as the area. 16384 x 1024 is exactly the pixel limit and passes;
  // 16384 x 1025 is refused.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || static_cast<long long>(w) * h > kMaxPixels)
    throw VideoError("Unsupported video size " + std::to_string(w) + " x " + std::to_string(h) + " in '" + url + "'");
  const AVStream* st = in.format->streams[in.stream];
  info_.width = in.codec->width;
  info_.height = in.codec->height;
  // Prefers the average rate, then the stream's base rate, then 25, so frameRate is above zero for
  // the divisions below and in Next.
  AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
  info_.frameRate = Seconds(rate) > 0 ? Seconds(rate) : 25.0;
  // A stream duration of 900000 at a time base of 1/90000 is 10 s. The container's own duration
  // counts in AV_TIME_BASE units instead.
  if (st->duration > 0) info_.length = st->duration * Seconds(st->time_base);
  else if (in.format->duration > 0) info_.length = static_cast<double>(in.format->duration) / AV_TIME_BASE;
  // Without a stored count, 10 s at 29.97 frames a second is 299.7, rounded to 300. If only the
  // count is known, the next line derives the length from it.
  info_.frameCount = st->nb_frames > 0 ? st->nb_frames : std::llround(info_.length * info_.frameRate);
  if (info_.length <= 0) info_.length = info_.frameCount / info_.frameRate;
  s_->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  const AVCodec* audio = nullptr;
  info_.hasAudio = in.api.format->av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, &audio, 0) >= 0;
}

VideoDecoder::~VideoDecoder() {
  // State has no destructor for the scaler, so it is freed here while the API reference inside
  // State is still valid.
  if (s_ && s_->scaler) s_->input.api.scale->sws_freeContext(s_->scaler);
}

bool VideoDecoder::Next(Frame& out) {
  Input& in = s_->input;
  if (!in.Receive()) return false;
  AVFrame* f = in.frame;
  // The size was checked once in the constructor, and users of info() size their pictures by it,
  // so a change is an error, not a resize.
  if (f->width != info_.width || f->height != info_.height) {
    in.api.util->av_frame_unref(f);
    throw VideoError("The video changes size mid-stream");
  }
  // Returns the same context while size and pixel format stay the same and builds a new one
  // otherwise, so the result must replace the stored pointer.
  s_->scaler =
      in.api.scale->sws_getCachedContext(s_->scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                         f->width, f->height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!s_->scaler) {
    in.api.util->av_frame_unref(f);
    throw VideoError("Unsupported pixel format in the video");
  }
  out.rgba.resize(static_cast<std::size_t>(f->width) * f->height * 4);
  std::uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {f->width * 4, 0, 0, 0};
  in.api.scale->sws_scale(s_->scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
  std::int64_t pts = f->best_effort_timestamp;
  out.index = s_->next++;
  // With a start of 3000, a timestamp of 6000 at 1/90000 gives 0.033 s. A frame without a
  // timestamp is placed by its index and the frame rate.
  out.time = pts == AV_NOPTS_VALUE ? out.index / info_.frameRate
                                   : (pts - s_->startPts) * Seconds(in.format->streams[in.stream]->time_base);
  in.api.util->av_frame_unref(f);
  return true;
}

void VideoDecoder::Rewind() {
  Input& in = s_->input;
  // The backward flag lands on a keyframe at or before the start, from which the decoder can
  // begin.
  int r = in.api.format->av_seek_frame(in.format, in.stream, s_->startPts, AVSEEK_FLAG_BACKWARD);
  if (r < 0) {
    // Not seekable (a plain HTTP reply without ranges): open it again.
    Interrupt keep = in.interrupted;
    // The replacement is opened completely before the old state is released, so if Open throws,
    // the decoder still holds its previous state. The new State starts with `next` at 0.
    auto fresh = std::make_unique<State>(in.api, std::move(keep));
    fresh->url = s_->url;
    fresh->bytes = s_->bytes;
    fresh->input.Open(s_->url, AVMEDIA_TYPE_VIDEO, true, s_->bytes);
    fresh->startPts = s_->startPts;
    if (s_->scaler) in.api.scale->sws_freeContext(s_->scaler);
    s_ = std::move(fresh);
    return;
  }
  // Drops frames left from the old position and ends the draining state; without it, a decoder
  // that had reached the end would take no more packets.
  in.api.codec->avcodec_flush_buffers(in.codec);
  in.eofSent = false;
  s_->next = 0;
}

// Opens its own input, separate from any VideoDecoder on the same source, so reading the sound
// does not move the picture's position.
std::vector<float> VideoDecoder::DecodeAudio(const std::string& url, int rate, Interrupt interrupted, Bytes bytes) {
  const FfmpegApi& api = Api();
  Input in(api, std::move(interrupted));
  in.Open(url, AVMEDIA_TYPE_AUDIO, false, bytes);
  std::vector<float> out;
  if (in.stream < 0) return out;
  AVChannelLayout stereo{};
  api.util->av_channel_layout_default(&stereo, 2);
  SwrContext* swr = nullptr;
  int r = api.resample->swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, rate, &in.codec->ch_layout,
                                            in.codec->sample_fmt, in.codec->sample_rate, 0, nullptr);
  api.util->av_channel_layout_uninit(&stereo);
  if (r < 0 || !swr || (r = api.resample->swr_init(swr)) < 0) {
    if (swr) api.resample->swr_free(&swr);
    in.Fail("Cannot convert the audio of '" + url + "'", r < 0 ? r : AVERROR(EINVAL));
  }
  // Frees the resampler on each way out from here, including when Receive or `convert` throws.
  std::unique_ptr<SwrContext*, void (*)(SwrContext**)> guard(&swr, [](SwrContext** s) {
    if (const FfmpegApi* a = detail::Ffmpeg()) a->resample->swr_free(s);
  });
  auto convert = [&](const std::uint8_t** data, int samples) {
    // Output room for the rate change plus a margin: 1024 samples from 44100 to 48000 give 1114 +
    // 256 = 1370. What does not fit stays in the resampler for a later call, and the buffer is
    // trimmed below to what was written.
    int room = static_cast<int>(static_cast<long long>(samples) * rate / std::max(1, in.codec->sample_rate)) + 256;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room) * 2);
    std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
    int got = api.resample->swr_convert(swr, &dst, room, data, samples);
    if (got < 0) in.Fail("Cannot convert the audio of '" + url + "'", got);
    out.resize(at + static_cast<std::size_t>(got) * 2);
  };
  while (in.Receive()) {
    convert(const_cast<const std::uint8_t**>(in.frame->extended_data), in.frame->nb_samples);
    api.util->av_frame_unref(in.frame);
  }
  // What the resampler still holds.
  for (std::size_t before = out.size() + 1; out.size() != before;) {
    before = out.size();
    convert(nullptr, 0);
  }
  return out;
}

std::string VideoLibraryError() { return detail::Ffmpeg() ? std::string() : detail::FfmpegError(); }

}  // namespace Engine::Video
