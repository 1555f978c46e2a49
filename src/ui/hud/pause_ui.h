#pragma once
// The pause window, in its least form: a panel that Toggle opens and closes. Opening pauses the
// game clock and remembers whether it was already paused, so closing resumes it only when the
// window paused it. No pause opens while a reward window is open or closing.
#include "engine/core/core.h"

class PauseUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> window;  // the panel; shown while open

  bool IsOpen() const;
  // False while a reward window is open or closing in this frame.
  bool CanPause() const;
  void Toggle();
  void Open();
  void Close();
  // The window closed during the current frame.
  static bool ClosedThisFrame();

 private:
  bool wasPaused_ = false;
  static inline int closedFrame_ = -1;
};
