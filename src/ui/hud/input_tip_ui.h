#pragma once
// Short HUD tips that name a control and show its button glyph: jump and slide at the start of a
// new player's first runs, and aim whenever a crosshair weapon is gained. Tips show one after the
// other, each until its action is used or a few seconds pass. Every step runs on the game clock,
// so nothing starts or is dismissed under the pause; only the element's size pop runs on real time.
//
// With the launch switch "quillrun_input_tip_startup_probe" the element logs what it decides.
#include <deque>
#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"

class WeaponBase;

struct InputTip {
  InputTip(std::string tipText, std::string actionName, float delaySeconds)
      : tip(std::move(tipText)), action(std::move(actionName)), extraDelay(delaySeconds) {}
  std::string tip;       // the text shown
  std::string action;    // whose glyph is shown and whose use dismisses it
  float extraDelay = 0;  // seconds added to the wait before it shows
};

class InputTipUi : public engine::Component {
 public:
  // The glyph display sits above the interface: the run layer makes it on `glyphSlot` and sets
  // its action (process scope hooks; unset, the tip shows no glyph and is dropped).
  static inline std::function<engine::Component*(engine::GameObject& slot)> makeGlyphDisplay;
  static inline std::function<void(engine::Component& glyphDisplay, const std::string& action)>
      setGlyphAction;
  // The stage's game manager has already announced the run start, and the weapons the player
  // holds then (process scope; unset, an element made late catches up on nothing).
  static inline std::function<bool()> runStartedAlready;
  static inline std::function<std::vector<WeaponBase*>()> heldWeapons;

  static constexpr const char* startupProbeSwitch = "quillrun_input_tip_startup_probe";

  engine::Handle<engine::GameObject> glyphSlot;
  engine::Handle<engine::Component> glyphContainer;
  engine::Handle<engine::Label> t_tip;
  engine::Handle<engine::CanvasGroup> group;
  engine::Handle<engine::AudioSource> audio;
  engine::Vector3 defaultPosition;
  std::string currentAction;  // the fully shown tip's action; empty otherwise
  float delay = 0.5f;         // before a tip and after it is dismissed
  float timeout = 5;          // seconds a tip stays fully shown
  float fadeTime = 0.6f;
  bool isShowingTip = false;
  bool skipping = false;
  std::deque<InputTip> tipQueue;
  bool diagnoseStartup = false;
  float nextDiagnosticTime = 0;  // real time of the next state line

  static bool TipsEnabled();
  void SetTip(std::string tip, std::string action, float extraDelay);
  void OnRunStarted();
  void OnWeaponAdded(WeaponBase* weapon);
  void SkipTip();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowTip(InputTip tip);
  engine::Routine Wait(float gameSeconds);
  float Elapsed() const;
  void PlaceAt(engine::Vector3 position);
  uint64_t weaponToken_ = 0, runToken_ = 0;
  engine::Event<WeaponBase*>* weaponEvent_ = nullptr;
};
