#pragma once
// The persistent UI root, kept across scenes. The save manager reaches the load-failure window
// through the root object's reference to it.
class ConfigWarning;

class AlwaysUi {
 public:
  static inline AlwaysUi* Instance = nullptr;
  ConfigWarning* configWarning = nullptr;  // may be missing
};
