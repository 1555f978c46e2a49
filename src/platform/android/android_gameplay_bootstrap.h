#pragma once
// The self-contained fallback arena. Nothing in the program starts it, so in play it never runs.
class AndroidGameplayBootstrap {
 public:
  static bool IsRunning() { return running_; }

 private:
  static inline bool running_ = false;
};
