/*
 * Turns recorded text into replay frames, one JSON object per line. Parse cuts the text into lines
 * and gives each non-blank one to a fresh LineReader, whose Frame method descends through the
 * object and then checks its members against each other. The reader's methods share one cursor
 * into the caller's text, so each must leave it just after what it consumed. Malformed input
 * raises Bad, which Parse turns into the error text while keeping the frames already read.
 */
#include "Platform/HandTracking/LandmarkReplay.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "Platform/Reflection/JsonText.h"

namespace Engine::HandTracking {

namespace {

namespace JT = Engine::Reflection::JsonText;

// A type of its own lets Parse catch format complaints alone; other exceptions, such as a failed
// allocation, pass through to the caller.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr double kLatest = 1e9;  // seconds: a replay's clock stays far inside the steady clock's range

// A strict reader of one line: the three members by name, anything else skipped whole.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

  // Members may come in any order, so the checks that compare them wait until the object is
  // closed. The flags tell an absent member from an empty one: "hands": [] is a valid frame
  // without hands, while {} fails for want of "t". A repeated member replaces the earlier value.
  ReplayFrame Frame() {
    ReplayFrame f;
    bool haveT = false, haveHands = false, haveLabels = false;
    Expect('{');
    if (!Eat('}')) {
      do {
        std::string key = String();
        Expect(':');
        if (key == "t") {
          f.t = Number();
          haveT = true;
        } else if (key == "hands") {
          f.hands = Hands();
          haveHands = true;
        } else if (key == "handedness") {
          f.handedness = Labels();
          haveLabels = true;
        } else {
          Skip(0);
        }
      } while (Eat(','));
      Expect('}');
    }
    Space();
    if (p_ != end_) throw Bad("text after the object");
    if (!haveT) throw Bad("no \"t\"");
    if (!haveHands) throw Bad("no \"hands\"");
    if (!haveLabels) throw Bad("no \"handedness\"");
    if (f.t < 0) throw Bad("\"t\" is negative");
    if (f.t > kLatest) throw Bad("\"t\" is out of range");
    if (f.handedness.size() != f.hands.size()) throw Bad("\"handedness\" needs one label per hand");
    return f;
  }

 private:
  std::vector<NormalizedLandmarkList> Hands() {
    std::vector<NormalizedLandmarkList> hands;
    Expect('[');
    if (Eat(']')) return hands;
    do {
      NormalizedLandmarkList hand;
      Expect('[');
      if (!Eat(']')) {
        do {
          Expect('[');
          float v[3];
          for (int i = 0; i < 3; ++i) {
            if (i) Expect(',');
            double d = Number();
            // Checked before the cast, because converting a double beyond float's range is
            // undefined: 1e39 is a fine double but exceeds the largest float, about 3.4e38.
            if (std::fabs(d) > std::numeric_limits<float>::max()) throw Bad("a coordinate out of range");
            v[i] = static_cast<float>(d);
          }
          Expect(']');
          hand.landmark.push_back({v[0], v[1], v[2]});
        } while (Eat(','));
        Expect(']');
      }
      // An empty inner array gets through the syntax above and is turned down here, as a hand with
      // 0 points.
      if (hand.landmark.size() != LandmarkReplay::kLandmarksPerHand)
        throw Bad("a hand has " + std::to_string(hand.landmark.size()) + " points, not 21");
      hands.push_back(std::move(hand));
    } while (Eat(','));
    Expect(']');
    return hands;
  }

  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    Expect('[');
    if (Eat(']')) return labels;
    do labels.push_back(String());
    while (Eat(','));
    Expect(']');
    return labels;
  }

  // The limit bounds the recursion, and so the stack, on deeply nested input. The member's own
  // value is at depth 0, so 65 nested arrays pass if the innermost, at depth 64, is empty; a value
  // inside that one throws.
  void Skip(int depth) {
    if (depth > 64) throw Bad("nested too deeply");
    Space();
    if (Eat('{')) {
      if (Eat('}')) return;
      do {
        String();
        Expect(':');
        Skip(depth + 1);
      } while (Eat(','));
      Expect('}');
    } else if (Eat('[')) {
      if (Eat(']')) return;
      do Skip(depth + 1);
      while (Eat(','));
      Expect(']');
    } else if (p_ != end_ && *p_ == '"') {
      String();
    } else {
      std::string_view w = Word();
      std::int64_t i;
      double d;
      if (w != "true" && w != "false" && w != "null" && JT::ParseNumber(w, i, d) == JT::NumberKind::Invalid)
        throw Bad("not JSON");
    }
  }

  double Number() {
    Space();
    std::string_view w = Word();
    std::int64_t i;
    double d;
    switch (JT::ParseNumber(w, i, d)) {
      case JT::NumberKind::Integer: return static_cast<double>(i);
      case JT::NumberKind::Float:
        if (!std::isfinite(d)) throw Bad("a number out of range");
        return d;
      default: throw Bad("a number expected");
    }
  }

  std::string String() {
    Space();
    if (p_ == end_ || *p_ != '"') throw Bad("a text expected");
    ++p_;
    // The closing quote must be on the line (the body reader would stop at the end without one).
    const char* q = p_;
    while (q != end_ && *q != '"') q += (*q == '\\' && q + 1 != end_) ? 2 : 1;
    // The scan steps over a backslash together with the character after it, so an escaped quote
    // does not close the text.
    if (q == end_) throw Bad("an unfinished text");
    std::string out;
    try {
      JT::ReadStringBody(p_, end_, out);
    } catch (const JT::JsonTextError& e) {
      throw Bad(e.what());
    }
    return out;
  }

  // Does not skip leading space, so callers run Space first. The delimiter stays unread for the
  // next Eat or Expect: "0.5]" yields "0.5" and leaves the "]".
  std::string_view Word() {
    const char* start = p_;
    while (p_ != end_ && *p_ != ',' && *p_ != ']' && *p_ != '}' && *p_ != ':' && !JT::SpaceLength(p_, end_)) ++p_;
    if (p_ == start) throw Bad("a value expected");
    return {start, static_cast<std::size_t>(p_ - start)};
  }

  void Space() {
    while (p_ != end_)
      if (std::size_t n = JT::SpaceLength(p_, end_)) p_ += n;
      else break;
  }
  bool Eat(char c) {
    Space();
    if (p_ != end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) throw Bad(std::string("'") + c + "' expected");
  }

  const char* p_;
  const char* end_;
};

bool Blank(std::string_view line) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p != end) {
    std::size_t n = JT::SpaceLength(p, end);
    if (!n) return false;
    p += n;
  }
  return true;
}

}  // namespace

std::vector<ReplayFrame> LandmarkReplay::Parse(std::string_view text, std::string& error) {
  std::vector<ReplayFrame> frames;
  error.clear();
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // Counted before blank lines are skipped, so the number in an error matches the line in the
    // text.
    ++lineNumber;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Blank(line)) continue;
    try {
      ReplayFrame f = LineReader(line).Frame();
      // Equal times are accepted: after 0.5 another 0.5 passes and 0.4 fails.
      if (!frames.empty() && f.t < frames.back().t) throw Bad("\"t\" goes back in time");
      frames.push_back(std::move(f));
    } catch (const Bad& e) {
      error = "line " + std::to_string(lineNumber) + ": " + e.what();
      break;
    }
  }
  return frames;
}

}  // namespace Engine::HandTracking
