// A scope that keeps destroyed objects' memory while it lives. Outside a frame and outside engine
// callbacks a destroyed object is freed at once; code that destroys objects it is still walking (a
// cut that deletes its own body and fixtures, say, called from a script outside any frame) takes a
// hold, so its pointers stay valid memory while handles already read null and destroyed flags are
// set. When the last hold ends, the freeing happens as it would have (at once when the engine is idle,
// else at the end of the frame).
//
//   { Engine::FreeHold hold; body.Delete(); fixture->IsDestroyed(); }  // still valid memory here
//
// Main thread only; holds nest.
#pragma once

namespace Engine {

class FreeHold {
 public:
  FreeHold();
  ~FreeHold();
  FreeHold(const FreeHold&) = delete;
  FreeHold& operator=(const FreeHold&) = delete;

  static bool Active();  // whether any hold lives
};

}  // namespace Engine
