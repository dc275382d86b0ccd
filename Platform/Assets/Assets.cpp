// Asset kinds, the PNG, OGG, MP3 and WAV decoders, and building documents into scene objects.
#include <mpg123.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/AssetReader.h"
#include "Platform/Assets/AudioClip.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/ResourceRequest.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/SerializationCallbackReceiver.h"
#include "Platform/Log/Debug.h"
#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine::Assets {

// The decoders' libraries are opened by the first file that needs them: a start that shows no PNG and
// plays no OGG or MP3 never loads them.
namespace {

// Each function list is expanded twice, once into the struct's fields and once into the binding in
// the accessor below, so a function added here gets both its field and its binding.
#define LUMEKO_PNG_FUNCTIONS(X) X(png_image_begin_read_from_memory) X(png_image_finish_read) X(png_image_free)
struct PngApi {
  LUMEKO_PNG_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

#define LUMEKO_VORBISFILE_FUNCTIONS(X) X(ov_open_callbacks) X(ov_info) X(ov_read_float) X(ov_clear)
struct VorbisFileApi {
  LUMEKO_VORBISFILE_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

#define LUMEKO_MPG123_FUNCTIONS(X)                                                                      \
  X(mpg123_init) X(mpg123_new) X(mpg123_delete) X(mpg123_param) X(mpg123_format_none) X(mpg123_format) \
  X(mpg123_open_feed) X(mpg123_decode) X(mpg123_getformat) X(mpg123_plain_strerror)
struct Mpg123Api {
  LUMEKO_MPG123_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

// A library that cannot be loaded fails a decode (Require) the way a damaged file does, saying why.
LazyLibrary<PngApi>& Png() {
  static LazyLibrary<PngApi> lib("libpng16.so.16", [](SharedLibrary& l, PngApi& a) { LUMEKO_PNG_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return lib;
}

LazyLibrary<VorbisFileApi>& VorbisFile() {
  static LazyLibrary<VorbisFileApi> lib("libvorbisfile.so.3", [](SharedLibrary& l, VorbisFileApi& a) {
    LUMEKO_VORBISFILE_FUNCTIONS(LUMEKO_LIBRARY_BIND)
  });
  return lib;
}

LazyLibrary<Mpg123Api>& Mpg123() {
  static LazyLibrary<Mpg123Api> lib("libmpg123.so.0", [](SharedLibrary& l, Mpg123Api& a) {
    // Binding comes first because mpg123_init is itself one of the bound pointers; it may be
    // called only when the library is Ok.
    LUMEKO_MPG123_FUNCTIONS(LUMEKO_LIBRARY_BIND)
    if (l.Ok() && a.mpg123_init() != MPG123_OK) l.Fail("did not initialise");
  });
  return lib;
}

}  // namespace

namespace {
// Indexed by the value of AssetKind, so the order must match the enum exactly: Prefab is 6 and
// stands seventh here. A kind added in only one of the two places shifts or loses names.
constexpr const char* kKindNames[] = {"Object",        "Text",       "Texture",           "Sprite",
                                      "AudioClip",     "VideoClip",  "Prefab",            "Scene",
                                      "AnimationClip", "AnimatorController", "AudioMixer", "AnimationSyncData",
                                      "Settings"};
}

const char* AssetKindName(AssetKind kind) {
  // The unsigned cast turns a negative value into a huge index, so one comparison catches values
  // out of range at both ends.
  auto i = static_cast<std::size_t>(kind);
  return i < std::size(kKindNames) ? kKindNames[i] : "Unknown";
}

// The match is exact and case-sensitive, and `kind` is left untouched when no name fits.
bool TryParseAssetKind(const std::string& name, AssetKind& kind) {
  for (std::size_t i = 0; i < std::size(kKindNames); ++i)
    if (name == kKindNames[i]) {
      kind = static_cast<AssetKind>(i);
      return true;
    }
  return false;
}

// ---- PNG -------------------------------------------------------------------------------------------

std::shared_ptr<Texture2D> Texture2D::FromPng(std::string name, std::string_view bytes) {
  const PngApi& png = Png().Require([&](const std::string& why) { return AssetFormatError("Texture " + name + ": " + why); });
  png_image image;
  // libpng's simplified API wants the struct zeroed with its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png.png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw AssetFormatError("Texture " + name + ": not a PNG image (" + image.message + ")");
  // Set after the header is read and before the size is computed: it makes libpng convert whatever
  // the file holds to four 8-bit channels, and PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGBA;
  // Refuse absurd sizes before allocating: a damaged header must not ask for gigabytes.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    // A successful begin leaves read state attached to the image, so each way out from here on
    // frees it.
    png.png_image_free(&image);
    throw AssetFormatError("Texture " + name + ": unsupported size");
  }
  // With both sides at the limit of 16384 this is 16384 * 16384 * 4 bytes, exactly 1 GiB, the most
  // a header can ask for.
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first, which is the layout the buffer was
  // sized for.
  if (!png.png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::string why = image.message;
    png.png_image_free(&image);
    throw AssetFormatError("Texture " + name + ": damaged PNG (" + why + ")");
  }
  int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  png.png_image_free(&image);
  return std::make_shared<Texture2D>(std::move(name), w, h, std::move(rgba));
}

// ---- Audio -----------------------------------------------------------------------------------------

namespace {
// Reads little-endian whatever the machine's own order: 44 AC 00 00 gives 44100. The unsigned
// bytes prevent sign extension, and the top byte is widened first because shifting it by 24 as an
// int could reach the sign bit.
std::uint32_t U32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
}
std::uint16_t U16(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
}  // namespace

namespace {
// Vorbis reads the file through these callbacks from memory, never past its end.
struct MemoryFile {
  std::string_view bytes;
  std::size_t pos = 0;
};
// Follows fread: a read past the end is cut to what is left, and the result counts whole items.
// With 100 bytes left, a request for 4096 items of size 1 copies 100 and returns 100; at the end
// it returns 0.
std::size_t MemRead(void* out, std::size_t size, std::size_t count, void* src) {
  auto* f = static_cast<MemoryFile*>(src);
  std::size_t want = size * count, left = f->bytes.size() - f->pos, n = want < left ? want : left;
  std::memcpy(out, f->bytes.data() + f->pos, n);
  f->pos += n;
  return size ? n / size : 0;
}
// Accepts targets from 0 up to and including the size, since the decoder seeks to the very end to
// learn the length. Refusing the rest keeps pos within the bytes, without which the subtraction in
// MemRead would wrap. A refused seek leaves pos as it was.
int MemSeek(void* src, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos) : static_cast<ogg_int64_t>(f->bytes.size());
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(f->bytes.size())) return -1;
  f->pos = static_cast<std::size_t>(to);
  return 0;
}
long MemTell(void* src) { return static_cast<long>(static_cast<MemoryFile*>(src)->pos); }
}  // namespace

template <class Fail>
void AudioClip::DecodeOgg(AudioClip& clip, std::string_view bytes, Fail& fail) {
  const VorbisFileApi& ov = VorbisFile().Require(fail);
  MemoryFile file{bytes};
  OggVorbis_File vf;
  // There is no close callback because the source is a local variable with nothing to close.
  ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
  if (ov.ov_open_callbacks(&file, &vf, nullptr, 0, cb) != 0) throw fail("not a Vorbis stream");
  // Built only after a successful open, so ov_clear runs on the normal end and on each throw
  // below. `file` and `vf` are declared earlier and therefore outlive it.
  struct Closer {
    const VorbisFileApi& ov;
    OggVorbis_File* f;
    ~Closer() { ov.ov_clear(f); }
  } closer{ov, &vf};
  vorbis_info* info = ov.ov_info(&vf, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) throw fail("bad Vorbis header");
  clip.channels_ = info->channels;
  clip.frequency_ = static_cast<int>(info->rate);
  // Each round gives up to 4096 frames as one array per channel; 0 is the end of the stream and a
  // negative value an error. The inner loops interleave them, so stereo is stored as left 0, right
  // 0, left 1, right 1.
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    long frames = ov.ov_read_float(&vf, &pcm, 4096, &section);
    if (frames == 0) break;
    if (frames < 0) throw fail("damaged Vorbis data");
    // Chained streams may each have their own header. Samples are interleaved with one fixed
    // channel count, so a change would misplace all the samples after it.
    if (ov.ov_info(&vf, -1)->channels != clip.channels_) throw fail("channel count changes mid-stream");
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < clip.channels_; ++c) clip.samples_.push_back(pcm[c][i]);
  }
}

template <class Fail>
void AudioClip::DecodeMp3(AudioClip& clip, std::string_view bytes, Fail& fail) {
  const Mpg123Api& mp = Mpg123().Require(fail);
  int err = MPG123_OK;
  // The library's own delete function is the deleter, so the handle is released on each throw
  // below as well.
  std::unique_ptr<mpg123_handle, decltype(mp.mpg123_delete)> h(mp.mpg123_new(nullptr, &err), mp.mpg123_delete);
  if (!h) throw fail("cannot start the MP3 decoder");
  mp.mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // All output formats are cleared and only 32-bit float at the listed rates is allowed again.
  // That is what makes it valid to read the output buffer as floats.
  mp.mpg123_format_none(h.get());
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mp.mpg123_format(h.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mp.mpg123_open_feed(h.get()) != MPG123_OK) throw fail("cannot start the MP3 decoder");
  // The whole file is fed at once; the decoder copies what it needs, so no read goes past the end.
  std::vector<float> buf(8192);
  // Counts bytes, not samples: a full buffer is 32768 bytes, hence 8192 floats, which is why it is
  // divided by sizeof(float) below.
  std::size_t got = 0;
  int rc = mp.mpg123_decode(h.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         reinterpret_cast<unsigned char*>(buf.data()), buf.size() * sizeof(float), &got);
  // The first call fed the whole file, and later calls pass no input and only drain output. A new
  // format is recorded before its samples are appended, and OK means there is more to fetch.
  // NEED_MORE therefore ends the clip like DONE, as no further input will come.
  for (;;) {
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, enc = 0;
      mp.mpg123_getformat(h.get(), &rate, &channels, &enc);
      if (clip.channels_ && clip.channels_ != channels) throw fail("channel count changes mid-stream");
      clip.channels_ = channels;
      clip.frequency_ = static_cast<int>(rate);
    } else if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) {
      clip.samples_.insert(clip.samples_.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got / sizeof(float)));
      break;
    } else if (rc != MPG123_OK) {
      throw fail(std::string("damaged MP3 data: ") + mp.mpg123_plain_strerror(rc));
    }
    clip.samples_.insert(clip.samples_.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got / sizeof(float)));
    rc = mp.mpg123_decode(h.get(), nullptr, 0, reinterpret_cast<unsigned char*>(buf.data()), buf.size() * sizeof(float), &got);
  }
  // Input without a single decodable frame ends the loop quietly through NEED_MORE, so this check
  // is what turns it into a failure.
  if (clip.channels_ <= 0 || clip.frequency_ <= 0 || clip.samples_.empty()) throw fail("no MP3 frames");
}

// The format is chosen from the leading bytes, not from the name: the Ogg mark, then an ID3 tag or
// an MPEG frame sync, then RIFF with WAVE. Compressed clips also keep their encoded bytes.
std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::string_view bytes) {
  auto fail = [&](const std::string& why) { return AssetFormatError("AudioClip " + name + ": " + why); };
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") {
    auto clip = std::make_shared<AudioClip>(std::move(name), AudioEncoding::Ogg);
    clip->encoded_ = bytes;
    DecodeOgg(*clip, bytes, fail);
    return clip;
  }
  // A frame sync is eleven set bits: all of the first byte and the top three of the second. FF FB
  // passes because FB & E0 is E0.
  bool mp3 = (bytes.size() >= 3 && bytes.substr(0, 3) == "ID3") ||
             (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
              (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0);
  if (mp3) {
    auto clip = std::make_shared<AudioClip>(std::move(name), AudioEncoding::Mp3);
    clip->encoded_ = bytes;
    DecodeMp3(*clip, bytes, fail);
    return clip;
  }
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    throw fail("unknown audio format");
  int channels = 0, rate = 0, bits = 0, format = 0;
  std::string_view data;
  bool haveData = false;
  // Walks the chunks from just after the 12-byte RIFF header. Each has a 4-byte id and a 4-byte
  // size; unknown ones are skipped, fmt and data may come in either order, and a repeated one
  // replaces the earlier.
  for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
    std::string_view id = bytes.substr(pos, 4);
    std::uint64_t size = U32(bytes.data() + pos + 4);
    std::size_t body = pos + 8;
    // Compared with the bytes remaining instead of being added to the position, so a huge size
    // cannot overflow. The loop condition guarantees that body is within the file.
    if (size > bytes.size() - body) throw fail("chunk runs past the end of the file");
    if (id == "fmt ") {
      // The last field read below starts at offset 14 and takes 2 bytes, hence the minimum of 16.
      if (size < 16) throw fail("short fmt chunk");
      format = U16(bytes.data() + body);
      channels = U16(bytes.data() + body + 2);
      rate = static_cast<int>(U32(bytes.data() + body + 4));
      bits = U16(bytes.data() + body + 14);
    } else if (id == "data") {
      data = bytes.substr(body, size);
      haveData = true;
    }
    // Chunks are padded to an even length and the size leaves the pad byte out: a body at 44 with
    // size 5 is followed by a chunk at 50.
    pos = body + size + (size & 1);
  }
  if (!haveData || channels <= 0 || rate <= 0) throw fail("missing fmt or data chunk");
  bool isFloat = format == 3 && bits == 32;
  if (!(format == 1 && (bits == 8 || bits == 16 || bits == 32)) && !isFloat && format != 0xFFFE)
    throw fail("unsupported sample format");
  int step = bits / 8;
  // A bit count under 8 makes step 0, which would divide by zero in the frame count below.
  if (step <= 0) throw fail("unsupported sample size");
  auto clip = std::make_shared<AudioClip>(std::move(name), AudioEncoding::Pcm);
  clip->channels_ = channels;
  clip->frequency_ = rate;
  // Rounds down, so an incomplete last frame is dropped: 10 bytes of 16-bit stereo, 4 bytes a
  // frame, give 2 frames and 4 samples.
  std::size_t frames = data.size() / (static_cast<std::size_t>(step) * channels);
  clip->samples_.reserve(frames * channels);
  for (std::size_t i = 0; i < frames * channels; ++i) {
    const char* p = data.data() + i * step;
    // Integer samples are scaled to -1 up to just under 1. 8-bit ones are unsigned around 128, so
    // 192 gives 0.5; 16-bit ones are signed, so 16384 gives 0.5. Float samples are copied
    // unscaled, by memcpy because the data need not be aligned.
    float v = 0;
    if (isFloat) std::memcpy(&v, p, 4);
    else if (bits == 8) v = (static_cast<unsigned char>(*p) - 128) / 128.0f;
    else if (bits == 16) v = static_cast<std::int16_t>(U16(p)) / 32768.0f;
    else v = static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    clip->samples_.push_back(v);
  }
  return clip;
}

// ---- Documents -------------------------------------------------------------------------------------

namespace {
std::mutex& AssetReaderMutex() {
  static std::mutex m;
  return m;
}
// Touched only while AssetReaderMutex is held. Being a function-local static, it exists by the
// first call, even one made during static initialisation.
std::map<AssetKind, AssetReader>& AssetReaders() {
  static std::map<AssetKind, AssetReader> readers;
  return readers;
}
}  // namespace

void SetAssetReader(AssetKind kind, AssetReader reader) {
  std::lock_guard lock(AssetReaderMutex());
  if (reader) AssetReaders()[kind] = std::move(reader);
  else AssetReaders().erase(kind);
}

std::shared_ptr<Asset> ReadAsset(AssetKind kind, const std::string& name, std::string_view bytes) {
  // The reader is copied under the lock and called after it is released. A reader may thus load
  // further assets or replace readers without deadlocking, and its copy stays valid if another
  // thread removes the entry meanwhile.
  AssetReader reader;
  {
    std::lock_guard lock(AssetReaderMutex());
    auto it = AssetReaders().find(kind);
    if (it != AssetReaders().end()) reader = it->second;
  }
  std::string what = std::string(AssetKindName(kind)) + " " + name;
  if (!reader) throw AssetFormatError(what + ": no reader installed for its kind");
  std::shared_ptr<Asset> asset;
  try {
    asset = reader(name, bytes);
  } catch (const AssetFormatError&) {
    // Must stand before the std::exception handler, which would otherwise catch this type too and
    // wrap its message in a second prefix.
    throw;
  } catch (const std::exception& e) {
    throw AssetFormatError(what + ": " + e.what());
  }
  if (!asset || asset->Kind() != kind) throw AssetFormatError(what + ": its reader gave no asset of that kind");
  return asset;
}

namespace {
std::mutex& ReaderMutex() {
  static std::mutex m;
  return m;
}
SceneDocument::Reader& ReaderSlot() {
  static SceneDocument::Reader reader;
  return reader;
}
}  // namespace

void SceneDocument::SetReader(Reader reader) {
  std::lock_guard lock(ReaderMutex());
  ReaderSlot() = std::move(reader);
}

SceneDocument SceneDocument::Parse(std::string_view name, std::string_view text) {
  // Copied out and called without the lock, as in ReadAsset, so a reader may parse another
  // document or install a new reader.
  Reader reader;
  {
    std::lock_guard lock(ReaderMutex());
    reader = ReaderSlot();
  }
  if (!reader) throw AssetFormatError("Document " + std::string(name) + ": no document reader installed");
  try {
    SceneDocument doc = reader(text);
    // A name given inside the document wins; the caller's name only fills an empty one.
    if (doc.name.empty()) doc.name = std::string(name);
    return doc;
  } catch (const AssetFormatError&) {
    throw;
  } catch (const std::exception& e) {
    throw AssetFormatError("Document " + std::string(name) + ": " + e.what());
  }
}

namespace {
// No lock guards this map, the maker, the loader or the build session, unlike the two reader
// slots. Registration and builds therefore belong on one thread.
std::map<std::string, SceneDocument::ComponentFactory>& Factories() {
  static std::map<std::string, SceneDocument::ComponentFactory> f;
  return f;
}
}  // namespace

void SceneDocument::RegisterComponentFactory(const std::string& type, ComponentFactory factory) {
  Factories()[type] = std::move(factory);
}

void SceneDocument::UnregisterComponentFactory(const std::string& type) { Factories().erase(type); }

namespace {
SceneDocument::RectObjectMaker& RectMaker() {
  static SceneDocument::RectObjectMaker maker;
  return maker;
}

// The document build under way: node ids seen so far and the references waiting for them.
struct BuildSession {
  // Counts the open SessionScopes. Builds nested in a component factory raise it and share the
  // same ids and waiting list.
  int depth = 0;
  std::map<std::string, Handle<GameObject>> ids;
  std::vector<std::pair<std::string, std::function<void(GameObject*)>>> waiting;
};
BuildSession& Session() {
  static BuildSession s;
  return s;
}

// Opens a session for the outermost build and resolves its references when that build ends.
class SessionScope {
 public:
  SessionScope() { ++Session().depth; }
  ~SessionScope() {
    BuildSession& s = Session();
    // Inner builds only lower the count; the references wait for the outermost scope, when all
    // nodes exist.
    if (--s.depth > 0) return;
    // Both lists are moved out and the session is reset before any callback runs. A callback that
    // builds another document then opens a session of its own instead of changing the list being
    // walked.
    auto waiting = std::move(s.waiting);
    auto ids = std::move(s.ids);
    s = {};
    for (auto& [id, use] : waiting) {
      auto it = ids.find(id);
      GameObject* go = it == ids.end() ? nullptr : it->second.Get();
      if (!go) Debug::LogWarning("Document: no object with id '" + id + "' for a reference");
      // `use` is called even with null, so a waiting component learns that its target is missing.
      // Exceptions must be caught here, because one leaving a destructor ends the program.
      try {
        use(go);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      }
    }
  }
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;
};

GameObject& BuildNode(const SceneNode& node, GameObject* parent, SceneManagement::Scene scene) {
  // A parent's scene takes precedence over the one passed in, so a child is created in the scene
  // of its parent.
  SceneManagement::Scene target = parent ? parent->scene() : scene;
  // A node becomes a rect object only if it carries rect data and a maker is installed; otherwise
  // it is built as a plain object. The maker receives the parent and the node, so parenting and
  // position are skipped for it below.
  const bool rect = !node.rectTransform.empty() && RectMaker();
  GameObject& go = rect ? RectMaker()(node, target, parent) : GameObject::Create(node.name, target);
  if (!rect) {
    if (parent) go.transform()->SetParent(parent->transform(), false);
    go.transform()->SetLocalPosition(node.position);
  }
  go.SetTag(node.tag);
  go.SetLayer(node.layer);
  go.transform()->SetLocalEulerAngles(node.rotation);
  go.transform()->SetLocalScale(node.scale);
  // Recorded before components and children are built. If an id appears twice in one session, the
  // later node wins for all references, including those made earlier.
  if (!node.id.empty()) Session().ids[node.id] = &go;
  for (const ComponentData& c : node.components) {
    auto it = Factories().find(c.type);
    if (it == Factories().end()) {
      Debug::LogWarning("Document: unknown component type '" + c.type + "' on '" + node.name + "' skipped");
      continue;
    }
    // A factory may add any number of components, so the new ones are found by index: with 1
    // before and 3 after, those at 1 and 2 get the callback.
    std::size_t before = go.GetAllComponents().size();
    try {
      it->second(go, c);
      // The factory has set the values: components that read older stored forms move them now.
      auto made = go.GetAllComponents();
      for (std::size_t i = before; i < made.size(); ++i)
        if (auto* r = dynamic_cast<ISerializationCallbackReceiver*>(made[i])) r->OnAfterDeserialize();
    } catch (const std::exception& e) {
      // A factory or callback that throws costs only its own component: the remaining components
      // and the children are still built.
      Debug::LogException(e);
    }
  }
  for (const SceneNode& child : node.children) BuildNode(child, &go, scene);
  // Switched off last, when the components and the whole subtree are already in place.
  if (!node.active) go.SetActive(false);
  return go;
}

SceneDocument::AssetLoader& LoaderSlot() {
  static SceneDocument::AssetLoader loader;
  return loader;
}

}  // namespace

void SceneDocument::SetRectObjectMaker(RectObjectMaker maker) { RectMaker() = std::move(maker); }

GameObject& SceneDocument::Build(const SceneNode& node, GameObject* parent, SceneManagement::Scene scene) {
  // When this is the outermost build, the references are resolved as the scope closes, so they are
  // set before the caller gets the object.
  SessionScope session;
  return BuildNode(node, parent, scene);
}

void SceneDocument::BuildAll(const std::vector<SceneNode>& roots, SceneManagement::Scene scene) {
  // One scope spans all the roots, so a component in the first root can refer to an id in the last
  // one.
  SessionScope session;
  for (const SceneNode& root : roots) BuildNode(root, nullptr, scene);
}

void SceneDocument::WhenBuilt(const std::string& id, std::function<void(GameObject*)> use) {
  // Without an open session nothing would ever run the callback, so it gets null at once. This
  // also holds for a WhenBuilt call made directly by a callback at the end of a session, since the
  // depth is 0 again by then.
  if (Session().depth == 0) {
    Debug::LogWarning("Document: a reference to '" + id + "' outside a document build");
    use(nullptr);
    return;
  }
  Session().waiting.emplace_back(id, std::move(use));
}

void SceneDocument::SetAssetLoader(AssetLoader loader) { LoaderSlot() = std::move(loader); }

std::shared_ptr<Asset> SceneDocument::LoadAsset(const std::string& address, AssetKind kind) {
  AssetLoader loader = LoaderSlot();
  if (!loader) {
    Debug::LogWarning("Document: no asset loader for '" + address + "'");
    return nullptr;
  }
  return loader(address, kind);
}

GameObject& GameObjectTemplate::Instantiate(SceneManagement::Scene scene, GameObject* parent) const {
  return SceneDocument::Build(root_, parent, scene);
}

GameObject& GameObjectTemplate::Instantiate(Vector3 position, Quaternion rotation, SceneManagement::Scene scene,
                                            GameObject* parent) const {
  // Placed before the build, so components that wake on creation already see their pose.
  SceneNode root = root_;
  root.position = position;
  root.rotation = rotation.eulerAngles();
  GameObject& go = SceneDocument::Build(root, parent, scene);
  // The build applies the root's pose relative to the parent, while the arguments are meant in
  // world space. Under an unrotated, unscaled parent at x 10, a position of x 12 first lands at 22
  // and is then moved to 12.
  if (parent) {
    go.transform()->SetPosition(position);
    go.transform()->SetRotation(rotation);
  }
  return go;
}

}  // namespace Engine::Assets

namespace Engine::Assets {

namespace {
BuiltinResources::FileReader& BuiltinReader() {
  static BuiltinResources::FileReader reader;
  return reader;
}
}  // namespace

void BuiltinResources::SetFileReader(FileReader reader) { BuiltinReader() = std::move(reader); }

namespace {
// Built-in resource paths are the system's own constants, but a script may pass one: keep it inside.
bool ResourcePath(const std::string& path) {
  // The two dots are refused anywhere in the path, so a name such as "a..b" is turned down as well
  // as a step to a parent folder.
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/' ||
      path.find('\\') != std::string::npos) {
    Debug::LogWarning("built-in resource \"" + path + "\": not a resource path");
    return false;
  }
  return true;
}

// The bytes of `path` + `extension`, or nullopt when there is none (quietly: callers try several kinds).
std::optional<std::string> ReadResource(const std::string& path, const char* extension) {
  std::string file = std::string(BuiltinResources::kFolder) + "/" + path + extension;
  // With no file reader installed, each resource simply counts as absent.
  return BuiltinReader() ? BuiltinReader()(file) : std::nullopt;
}

// The bytes of the built-in resource `path` + `extension`, or nullopt (warned) when it is none.
std::optional<std::string> BuiltinBytes(const std::string& path, const char* extension) {
  if (!ResourcePath(path)) return std::nullopt;
  std::optional<std::string> bytes = ReadResource(path, extension);
  if (!bytes)
    Debug::LogWarning("built-in resource \"" + path + "\" not found (" + std::string(BuiltinResources::kFolder) +
                      "/" + path + extension + ")");
  return bytes;
}

}  // namespace

// Tries prefab, then image, then text, and for Object the first file found decides. Kinds with no
// branch here end in the not-found warning. Failure is always a warning and null, not an
// exception.
std::shared_ptr<Asset> BuiltinResources::Load(const std::string& path, AssetKind kind) {
  if (!ResourcePath(path)) return nullptr;
  bool any = kind == AssetKind::Object;
  try {
    // The read only tests for existence; LoadPrefab reads the file again. A prefab that exists but
    // does not parse gives null and is not followed by a try for an image or text.
    if (any || kind == AssetKind::Prefab)
      if (ReadResource(path, ".prefab")) return LoadPrefab(path);
    if (any || kind == AssetKind::Texture || kind == AssetKind::Sprite) {
      if (auto bytes = ReadResource(path, ".png")) {
        auto texture = Texture2D::FromPng(path, *bytes);
        // Only an explicit request for Sprite wraps the image; Object gets the plain texture.
        if (kind == AssetKind::Sprite) return std::make_shared<Sprite>(path, texture);
        return texture;
      }
    }
    if (any || kind == AssetKind::Text) {
      for (const char* ext : {".txt", ".json", ".bytes", ".xml", ".csv"})
        if (auto bytes = ReadResource(path, ext)) return std::make_shared<TextAsset>(path, std::move(*bytes));
    }
  } catch (const std::exception& e) {
    Debug::LogWarning("built-in resource \"" + path + "\" does not read: " + e.what());
    return nullptr;
  }
  Debug::LogWarning("built-in resource \"" + path + "\" not found in " + kFolder);
  return nullptr;
}

std::shared_ptr<Texture2D> BuiltinResources::LoadTexture(const std::string& path) {
  std::optional<std::string> bytes = BuiltinBytes(path, ".png");
  if (!bytes) return nullptr;
  try {
    // The texture is named after the last path segment, so "ui/star" becomes "star", whereas Load
    // uses the full path. Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    return Texture2D::FromPng(path.substr(path.find_last_of('/') + 1), *bytes);
  } catch (const std::exception& e) {
    Debug::LogWarning("built-in resource \"" + path + "\" does not read: " + e.what());
    return nullptr;
  }
}

std::shared_ptr<GameObjectTemplate> BuiltinResources::LoadPrefab(const std::string& path) {
  std::optional<std::string> bytes = BuiltinBytes(path, ".prefab");
  if (!bytes) return nullptr;
  try {
    SceneDocument doc = SceneDocument::Parse(path, *bytes);
    // A template holds a single root node, so no roots or several cannot be represented. The throw
    // is caught just below and becomes a warning and null.
    if (doc.roots.size() != 1) throw AssetFormatError("Prefab " + path + ": needs exactly one root object");
    return std::make_shared<GameObjectTemplate>(path, std::move(doc.roots.front()));
  } catch (const std::exception& e) {
    Debug::LogWarning("built-in resource \"" + path + "\" does not read: " + e.what());
    return nullptr;
  }
}

}  // namespace Engine::Assets

namespace Engine::Assets {

std::shared_ptr<ResourceRequest> ResourceRequest::Start(std::string path, AssetKind kind) {
  auto request = std::shared_ptr<ResourceRequest>(new ResourceRequest());
  // The callback holds its own reference, so the request survives until it has run even if the
  // caller drops it. The asset is stored before Complete so that whoever is told of completion
  // finds it; after a failed load it is null and the request still completes.
  Async::MainLoop::Instance().Schedule(Async::FramePhase::Update, [request, path = std::move(path), kind] {
    request->asset_ = BuiltinResources::Load(path, kind);
    request->Complete();
  });
  return request;
}

}  // namespace Engine::Assets
