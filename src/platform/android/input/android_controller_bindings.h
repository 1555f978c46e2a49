#pragma once
// The player's controller button overrides for the seven rebindable gameplay actions. A binding
// replaces the action's default buttons with one joystick button (0..19), or marks the action
// unbound (-2: its keys and touch button still work). Bindings live in the engine's preference
// store under "quillrun.android.gamepad." + the action's canonical name; they are read once per
// process at the first query, and every change is written through at once.
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/text/text.h"

class AndroidControllerBindings {
 public:
  static constexpr std::string_view Prefix = "quillrun.android.gamepad.";
  static constexpr std::array<std::string_view, 7> Actions = {"Jump",       "Interact",   "Slide",  "Aim",
                                                              "QuickReset", "MapOverlay", "Wallrun"};
  static constexpr int kUnbound = -2;
  static constexpr int kMaxButton = 19;

  // "Jump Bhop" is "Jump"; otherwise the entry of Actions equal to `action` ignoring case, spelled
  // as in Actions; none for an action that cannot be rebound.
  static std::optional<std::string_view> Canonical(std::string_view action);

  // Fills the bindings from the store once; later calls do nothing. Stored values outside -2..19,
  // and -1, are skipped as if absent.
  static void Load();
  // True with the stored value (possibly -2) when the action has one; else false and -1.
  static bool TryGet(std::string_view action, int& button);
  // Binds the action to `button` (0..19). Another action that used that button gets this action's
  // previous button (the two swap), or -2 when there was none to give. Writes every changed key,
  // saves the store once and raises KeyListener::A_MapChanged. False, changing nothing, for an
  // action that cannot be rebound or a button outside 0..19.
  static bool Set(std::string_view action, int button);
  // Removes every binding and its key, saves the store and raises KeyListener::A_MapChanged.
  static void Reset();

  // The buttons an action answers while it has no binding.
  static std::span<const int> DefaultButtons(std::string_view canonicalAction);
  // The first default of a canonical action; -2 for any other name or one without defaults.
  static int DefaultPrimary(std::string_view action);
  // With a binding: whether it is `button`; without: whether `button` is one of the defaults.
  static bool UsesButton(std::string_view action, int button);

  // "A", "B", "X", "Y", "LB", "RB", "LT", "RT" for 0..7, "Button n" above, the unbound text for a
  // negative value.
  static std::string ButtonName(int button);
  // The bound button's name, else the default buttons' text; empty for an action that cannot be
  // rebound.
  static std::string DisplayForAction(std::string_view action);

  // A settings row is waiting for a controller button to bind. Only the rows set and clear it.
  static bool IsListening() { return listening_; }
  static void SetIsListening(bool listening) { listening_ = listening; }

  // Forgets what was loaded so the next query reads the store again (tests, and a store reopened
  // on another data folder).
  static void Unload();

 private:
  struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return engine::CompareOrdinalIgnoreCase(a, b) < 0; }
  };
  static std::string KeyOf(std::string_view canonicalAction);
  static void RaiseMapChanged();

  static inline std::map<std::string, int, CaseInsensitiveLess> overrides_;
  static inline bool loaded_ = false;
  static inline bool listening_ = false;
};
