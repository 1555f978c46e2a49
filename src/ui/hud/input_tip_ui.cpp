/*
 * Feeds control tips through one queue and plays them one at a time. The run-start and weapon
 * events add entries through SetTip, Update takes the front entry and hands it to the ShowTip
 * routine, and that routine waits, slides the tip in, holds it and fades it out. Two shared fields
 * tie the polling to the routine: isShowingTip keeps a second routine from starting, and
 * currentAction is filled only once the tip is fully visible, which is when Update begins to look
 * for the action. A dismissal travels back through the skipping flag, which the routine reads on
 * its next step.
 */
#include "ui/hud/input_tip_ui.h"

#include <algorithm>
#include <cmath>

#include "combat/weapon_base.h"
#include "core/data/weapon_data.h"
#include "core/input/my_input_manager.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/hud_services.h"
#include "ui/menus/config_settings_utility.h"

namespace {

// The startup probe's switch; a failing lookup counts as off.
bool ReadProbeSwitch() {
  // Without an intent there are no extras to read, so the switch counts as off. The result is
  // tested before it is dereferenced.
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  if (!bridge.GetIntent()) return false;
  engine::Result<bool> on = bridge.GetBooleanExtra(InputTipUi::startupProbeSwitch, false);
  return on && *on;
}

const char* Bool(bool value) {
  return value ? "True" : "False";
}

}  // namespace

// Reads the setting afresh on each call, and a missing save manager or config counts as off.
// SetTip asks when a tip is queued and ShowTip asks again when it starts; a tip past that second
// check plays to its end even if the setting changes.
bool InputTipUi::TipsEnabled() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfGameSettings.show_tips != 0;
}

// Real time, used here only for the diagnostic lines; the tips themselves count game seconds.
float InputTipUi::Elapsed() const {
  return engine::Time::realtimeSinceStartup();
}

void InputTipUi::Awake() {
  diagnoseStartup = ReadProbeSwitch();
  // The resting place is read from the same property that PlaceAt writes, so the slide ends where
  // the element was laid out.
  if (auto* rect = gameObject().GetComponent<engine::RectTransform>())
    defaultPosition = {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
  else
    defaultPosition = transform().localPosition();
  if (!glyphContainer)
    if (engine::GameObject* slot = glyphSlot.get(); slot && makeGlyphDisplay)
      if (engine::Component* display = makeGlyphDisplay(*slot)) glyphContainer = display;
  // The event pointer is kept so that OnDestroy removes the token from the very event it was added
  // to, whatever the service field holds by then.
  weaponEvent_ = HudServices::weaponAdded;
  if (weaponEvent_) weaponToken_ = weaponEvent_->Add(this, &InputTipUi::OnWeaponAdded);
  runToken_ = RunState::A_RunStarted.Add(this, &InputTipUi::OnRunStarted);
  if (diagnoseStartup) engine::Log::Info("Input tip startup: Awake subscribed");
  // Catches up when the element is made after the run began. The run start goes first, so the jump
  // and slide tips queue ahead of any aim tip.
  if (runStartedAlready && runStartedAlready()) {
    OnRunStarted();
    if (heldWeapons)
      for (WeaponBase* weapon : heldWeapons()) OnWeaponAdded(weapon);
  }
}

void InputTipUi::OnDestroy() {
  if (weaponEvent_) weaponEvent_->RemoveToken(weaponToken_);
  weaponEvent_ = nullptr;
  RunState::A_RunStarted.RemoveToken(runToken_);
}

// With tips off the request is dropped, not stored, so turning them on later does not bring it
// back. Duplicates are not filtered.
void InputTipUi::SetTip(std::string tip, std::string action, float extraDelay) {
  if (!TipsEnabled()) return;
  tipQueue.emplace_back(std::move(tip), std::move(action), extraDelay);
}

void InputTipUi::OnRunStarted() {
  SaveManager* saves = SaveManager::Instance;
  if (diagnoseStartup)
    engine::Log::Info("Input tip startup: OnRunStarted save={0}, stats={1}, enabled={2}",
                      Bool(saves != nullptr), Bool(saves && saves->stats), Bool(TipsEnabled()));
  if (!saves || !saves->stats || !saves->config) return;
  const MyStat* runs = saves->stats->stats.Find("runs");
  if (diagnoseStartup)
    engine::Log::Info("Input tip startup: runs={0}", runs ? static_cast<int>(runs->value) : -1);
  // Runs 0, 1 and 2 still give the tips and 3 stops them. A missing stat counts as a new player
  // and is logged as -1.
  if (runs && runs->value >= 3) return;
  const CFSettings* controls = &saves->config->cfControlSettings;
  // The extra delay counts from the moment a tip leaves the queue, not from the run start. With
  // the default timings jump waits 0.5 + 10 = 10.5 game seconds, and slide waits its own 15.5 only
  // after the jump tip has faded out.
  SetTip(ConfigSettingsUtility::SettingNameToReadable("jump", controls), std::string(MyInputManager::Jump),
         10);
  SetTip(ConfigSettingsUtility::SettingNameToReadable("slide", controls), std::string(MyInputManager::Slide),
         15);
}

void InputTipUi::OnWeaponAdded(WeaponBase* weapon) {
  // Only level 1 passes, so an upgrade of a weapon already held does not repeat the aim tip.
  if (!weapon || !weapon->weaponData || !weapon->weaponData->hasCrosshair || weapon->level != 1) return;
  SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return;
  SetTip(ConfigSettingsUtility::SettingNameToReadable("aim", &saves->config->cfControlSettings),
         std::string(MyInputManager::Aim), 1);
}

// Only raises the flag and enlarges the element; ShowTip does the closing, and Update eases the
// size back to 1.
void InputTipUi::SkipTip() {
  skipping = true;
  transform().SetLocalScale(engine::Vector3::one * 1.25f);
}

void InputTipUi::Update() {
  if (diagnoseStartup && Elapsed() >= nextDiagnosticTime) {
    nextDiagnosticTime = Elapsed() + 3;
    engine::Log::Info(
        "Input tip startup: enabled={0}, paused={1}, queue={2}, showing={3}, action={4}, alpha={5}",
        Bool(TipsEnabled()), Bool(MyTime::paused), tipQueue.size(), Bool(isShowingTip), currentAction,
        group ? group->alpha : 0.0f);
  }
  // The pop settles on real time, under the pause too.
  const float k = std::clamp(3 * engine::Time::unscaledDeltaTime(), 0.0f, 1.0f);
  const engine::Vector3 scale = transform().localScale();
  // Covers a fraction of the remaining distance each frame: at 60 frames a second k is 0.05, so a
  // scale of 0.4 becomes 0.43. The clamp keeps a long frame from overshooting 1.
  transform().SetLocalScale(scale + (engine::Vector3::one - scale) * k);
  if (MyTime::paused) return;
  if (!isShowingTip && !tipQueue.empty()) {
    InputTip next = std::move(tipQueue.front());
    tipQueue.pop_front();
    // Set before the routine starts, because ShowTip clears it when it gives up early; setting it
    // afterwards could overwrite that and block the queue.
    isShowingTip = true;
    StartRoutine(ShowTip(std::move(next)));
  }
  // An empty currentAction means the tip is still waiting or sliding in, so using the control that
  // early does not dismiss it. The axis test takes both directions and ignores values up to 0.1.
  if (isShowingTip && !skipping && !currentAction.empty() &&
      (MyInputManager::GetButtonDown(currentAction) ||
       std::fabs(MyInputManager::GetAxis(currentAction)) > 0.1f)) {
    SkipTip();
    if (diagnoseStartup)
      engine::Log::Info("Input tip startup: dismissed action={0}, joystick0={1}, elapsed={2:F2}",
                        currentAction, Bool(engine::Input::GetKeyDown(engine::JoystickButton(0))), Elapsed());
  }
}

void InputTipUi::PlaceAt(engine::Vector3 position) {
  // A rect's place is its anchored position; the layout writes the transform from it.
  if (auto* rect = gameObject().GetComponent<engine::RectTransform>())
    rect->anchoredPosition = {position.x, position.y};
  else
    transform().SetLocalPosition(position);
}

// Adds up game time frame by frame, so it may run over by part of a frame. A length of 0 or less
// returns without waiting a frame.
engine::Routine InputTipUi::Wait(float gameSeconds) {
  float waited = 0;
  while (waited < gameSeconds) {
    co_await engine::NextFrame();
    waited += MyTime::deltaTime;
  }
}

engine::Routine InputTipUi::ShowTip(InputTip tip) {
  engine::CanvasGroup* fade = group.get();
  engine::Label* text = t_tip.get();
  // Clearing the flag here lets Update go on to the next queued tip.
  if (!TipsEnabled() || !fade || !text || !glyphContainer) {
    isShowingTip = false;
    co_return;
  }
  // Transparent through the wait, and the flag is reset so that the previous tip's dismissal does
  // not cut this one short.
  fade->alpha = 0;
  skipping = false;
  co_await Wait(delay + tip.extraDelay);
  // The handle is resolved after the wait, so a display destroyed in the meantime is skipped.
  if (engine::Component* glyph = glyphContainer.get(); glyph && setGlyphAction)
    setGlyphAction(*glyph, tip.action);
  text->SetText(tip.tip);
  text->color = engine::Color::white;
  if (auto* rect = gameObject().GetComponent<engine::RectTransform>())
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
  transform().SetLocalScale(engine::Vector3::one * 0.4f);
  if (engine::AudioSource* sound = audio.get()) sound->Play();

  for (float elapsed = 0;;) {
    const float p = std::clamp(elapsed / fadeTime, 0.0f, 1.0f);
    fade->alpha = p;
    // A quarter circle eases the slide from 100 units left of the resting place: p = 0 gives -100,
    // p = 0.5 gives about -13.4 and p = 1 gives 0.
    const float slide = 100 * std::clamp(std::sqrt(std::max(0.0f, 1 - (p - 1) * (p - 1))), 0.0f, 1.0f) - 100;
    PlaceAt(defaultPosition + engine::Vector3(slide, 0, 0));
    // Tested after placing, so the last pass draws p = 1 and the tip stops exactly at its resting
    // place.
    if (elapsed >= fadeTime) break;
    co_await engine::NextFrame();
    elapsed += MyTime::deltaTime;
  }
  fade->alpha = 1;
  currentAction = tip.action;
  if (diagnoseStartup)
    engine::Log::Info("Input tip startup: visible action={0}, elapsed={1:F2}", tip.action, Elapsed());

  for (float shown = 0; shown < timeout;) {
    if (skipping) {
      // Green marks a tip ended by its action; one that times out stays white.
      text->color = engine::Color(0, 1, 0, 1);
      break;
    }
    co_await engine::NextFrame();
    shown += MyTime::deltaTime;
  }
  co_await Wait(delay);
  for (float elapsed = 0;;) {
    fade->alpha = 1 - std::clamp(elapsed / fadeTime, 0.0f, 1.0f);
    if (elapsed >= fadeTime) break;
    co_await engine::NextFrame();
    elapsed += MyTime::deltaTime;
  }
  // No wait lies between these two lines, so Update cannot start the next tip while the old action
  // is still set.
  isShowingTip = false;
  currentAction.clear();
}
