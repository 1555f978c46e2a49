#pragma once
// The settings screen's key listener and the owner of the bindings-changed event. Controller
// buttons are captured by the input settings rows and stored by AndroidControllerBindings, so the
// listener's own window and countdown stay inert; what lives on is A_MapChanged, raised after every
// change of the bindings, and the IsListening test.
#include <map>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"

class KeyListener : public engine::Component {
 public:
  // Scene references of the listening window, which nothing opens.
  engine::Handle<engine::GameObject> currentlyChanging;
  engine::Handle<engine::GameObject> alertText;
  engine::Handle<engine::GameObject> t_countdown;
  engine::Handle<engine::GameObject> overlay;
  engine::Handle<engine::GameObject> window;
  bool justClosed = false;   // only a scene sets these
  bool isListening = false;

  // Never assigned: callers that ask it whether a key is being listened for find none and go on.
  static inline KeyListener* Instance = nullptr;

  // The input bindings changed.
  static inline engine::Event<> A_MapChanged;

  bool IsListening() const { return justClosed || isListening; }
};

// The display slot of an input settings row. Its key and glyph display is desktop-only and empty.
class KeyDisplay : public engine::Component {
 public:
  engine::Handle<engine::GameObject> background;
  engine::Handle<engine::GameObject> text;
  engine::Handle<engine::GameObject> textSizer;
  engine::Handle<engine::GameObject> glyph;

  static inline std::map<engine::KeyCode, std::string> buttonMappings;  // never filled

  void SetKey(engine::KeyCode) {}
  void SetGlyph() {}
  void SetNonGlyph() {}
  void Refresh() {}
  std::string GetKeyName(engine::KeyCode) const { return {}; }
  std::string GetControllerButtonName(int) const { return {}; }
};
