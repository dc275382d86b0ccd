/*
 * Replays recorded hand frames, with OutputsOf turning a frame into its output lists for every
 * mode. In asynchronous mode StartRun launches a thread that sleeps until each frame's time and
 * passes the lists straight to the handlers. In the other modes each frame handed over picks a
 * recorded one by elapsed time and queues its lists for TryGetNext or GetNext. The mutex guards
 * the queue and the stopping flag, and one condition variable serves both the replay's sleep and a
 * blocked GetNext. Initialize has to come before StartRun, because the replay thread reads the
 * frames without a lock.
 */
#include "Platform/HandTracking/HandLandmarkGraph.h"

#include <algorithm>
#include <exception>

#include "Platform/Log/Debug.h"

namespace Engine::HandTracking {

namespace {

constexpr std::size_t kQueueLimit = 16;  // synchronous outputs kept unfetched; older ones are dropped

template <class T>
void Each(const std::vector<HandLandmarkGraph::Handler<T>>& handlers, const Snapshot<T>& list) {
  for (const auto& h : handlers) {
    // Caught per handler, so the rest still get the list. On the replay thread an escaping
    // exception would end the whole program.
    try {
      h(list);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

// The landmarks' bounding box, as a palm detection's box and a hand rectangle would give it.
void Bounds(const NormalizedLandmarkList& hand, float& x0, float& y0, float& x1, float& y1) {
  // The box starts inside out, so the first landmark sets all four sides.
  x0 = y0 = 1e30f;
  x1 = y1 = -1e30f;
  for (const NormalizedLandmark& l : hand.landmark) {
    x0 = std::min(x0, l.x), y0 = std::min(y0, l.y);
    x1 = std::max(x1, l.x), y1 = std::max(y1, l.y);
  }
}

}  // namespace

HandLandmarkGraph::~HandLandmarkGraph() { Stop(); }

void HandLandmarkGraph::OnPalmDetectionsOutput(Handler<Detection> h) { palmDetections_.push_back(std::move(h)); }
void HandLandmarkGraph::OnHandRectsFromPalmDetectionsOutput(Handler<NormalizedRect> h) { palmRects_.push_back(std::move(h)); }
void HandLandmarkGraph::OnHandLandmarksOutput(Handler<NormalizedLandmarkList> h) { landmarks_.push_back(std::move(h)); }
void HandLandmarkGraph::OnHandRectsFromLandmarksOutput(Handler<NormalizedRect> h) { landmarkRects_.push_back(std::move(h)); }
void HandLandmarkGraph::OnHandednessOutput(Handler<ClassificationList> h) { handedness_.push_back(std::move(h)); }

bool HandLandmarkGraph::Initialize(RunningMode mode, ResourceManager& resources, const std::string& modelFile) {
  mode_ = mode;
  // Cleared before reading, so a failed read leaves no frames of an earlier recording.
  frames_.clear();
  std::string path = resources.PathToResourceAsFile(modelFile);
  std::string bytes;
  if (!resources.GetResourceContents(path, bytes)) {
    Debug::LogError("HandLandmarkGraph: the model file '" + modelFile + "' could not be read (" + path + ")");
    return false;
  }
  std::string error;
  frames_ = LandmarkReplay::Parse(bytes, error);
  if (!error.empty())
    Debug::LogError("HandLandmarkGraph: '" + modelFile + "' " + error + "; the replay ends before it (" +
                    std::to_string(frames_.size()) + " frames)");
  return true;
}

HandOutputs HandLandmarkGraph::OutputsOf(const ReplayFrame* frame) const {
  HandOutputs o;
  if (!frame || frame->hands.empty()) return o;
  // The setting is read once, as it may change on another thread meanwhile. A negative one counts
  // as 0; unclamped, the cast would make it huge and let every hand through.
  std::size_t n = std::min(frame->hands.size(), static_cast<std::size_t>(std::max(0, maxNumHands_.load())));
  if (n == 0) return o;
  auto landmarks = std::make_shared<std::vector<NormalizedLandmarkList>>(frame->hands.begin(), frame->hands.begin() + static_cast<std::ptrdiff_t>(n));
  auto labels = std::make_shared<std::vector<ClassificationList>>();
  auto detections = std::make_shared<std::vector<Detection>>();
  auto rects = std::make_shared<std::vector<NormalizedRect>>();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& label = frame->handedness[i];
    labels->push_back({{{label == "Left" ? 0 : 1, 1.0f, label}}});
    float x0, y0, x1, y1;
    Bounds(frame->hands[i], x0, y0, x1, y1);
    detections->push_back({1.0f, x0, y0, x1 - x0, y1 - y0});
    // The centre is the middle of the box: x from 0.2 to 0.6 gives centre 0.4 and width 0.4. The
    // rotation is always 0.
    rects->push_back({(x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0, 0});
  }
  o.palmDetections = detections;
  o.handRectsFromPalmDetections = rects;
  o.handLandmarks = landmarks;
  // Both rectangle outputs share one list, which works because snapshots are const.
  o.handRectsFromLandmarks = rects;
  o.handedness = labels;
  return o;
}

void HandLandmarkGraph::Raise(const HandOutputs& o) {
  Each(palmDetections_, o.palmDetections);
  Each(palmRects_, o.handRectsFromPalmDetections);
  // Handedness first, so the landmarks of the same frame are sorted by it.
  Each(handedness_, o.handedness);
  Each(landmarks_, o.handLandmarks);
  Each(landmarkRects_, o.handRectsFromLandmarks);
}

void HandLandmarkGraph::StartRun() {
  if (running_) return;
  {
    // Clears what an earlier run left: a stopping flag still set would end the new thread at its
    // first wait, and old outputs would be fetched as new.
    std::lock_guard lock(mutex_);
    stopping_ = false;
    queue_.clear();
  }
  // Set before the thread starts, since Replay reads it without a lock.
  start_ = std::chrono::steady_clock::now();
  running_ = true;
  if (mode_ == RunningMode::Async) thread_ = std::thread([this] { Replay(); });
}

void HandLandmarkGraph::Replay() {
  for (const ReplayFrame& f : frames_) {
    // Times count from the start of the run, not from the previous frame, so slow handlers cause
    // no lasting drift; overdue frames follow at once.
    auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(f.t));
    {
      std::unique_lock lock(mutex_);
      // True only when stopping, so a spurious wake-up goes on waiting. The lock is dropped before
      // the handlers run, which lets one of them call Stop.
      if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
    }
    Raise(OutputsOf(&f));
  }
}

void HandLandmarkGraph::AddTextureFrameToInputStream(const ImageFrame&) {
  if (!running_) return;
  ++handedOver_;
  if (mode_ == RunningMode::Async) return;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Finds the first frame later than now; the one before it is due. With frames at 0, 0.1 and 0.2
  // s, 0.15 s elapsed gives the one at 0.1. The frames must be in time order; past the end the
  // last one repeats.
  auto after = std::upper_bound(frames_.begin(), frames_.end(), elapsed, [](double t, const ReplayFrame& f) { return t < f.t; });
  HandOutputs o = OutputsOf(after == frames_.begin() ? nullptr : &*(after - 1));
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(o));
    if (queue_.size() > kQueueLimit) queue_.pop_front();
  }
  wake_.notify_all();
}

bool HandLandmarkGraph::TryGetNext(HandOutputs& outputs) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  outputs = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

HandOutputs HandLandmarkGraph::GetNext() {
  std::unique_lock lock(mutex_);
  // A graph that is not running returns at once instead of blocking forever. Outputs still queued
  // after Stop are given out before the empty ones.
  wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !running_; });
  if (queue_.empty()) return {};
  HandOutputs o = std::move(queue_.front());
  queue_.pop_front();
  return o;
}

void HandLandmarkGraph::Stop() {
  {
    // Set under the lock, so a waiter cannot miss it between testing its condition and going to
    // sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    // A handler calling Stop is on the replay thread, which cannot join itself. Detached, the
    // thread goes on using the graph until its next wait sees the flag.
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }
  running_ = false;
}

}  // namespace Engine::HandTracking
