#pragma once
// Remnant of the desktop debug console: its input handling is empty, so it is never open in play.
#include "engine/core/core.h"

class DebugConsole : public engine::Component {
 public:
  static inline engine::Handle<DebugConsole> Instance;
  void Awake() override {
    if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
  }
  // The console's object exists and is active in the scene.
  static bool IsActive() {
    DebugConsole* console = Instance.get();
    return console && console->gameObject().activeInHierarchy();
  }
};
