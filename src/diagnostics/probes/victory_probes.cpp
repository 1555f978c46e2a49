/*
 * Puts two interface elements into a known state, gives them real time to settle and logs what
 * they show. Both probes borrow values from objects they do not own, the run's tier index and the
 * loaded tip setting, and write the old ones back at the end. After each wait they look the owners
 * up again, because a screen, a run or the settings may have been replaced meanwhile.
 */
#include "diagnostics/probes/victory_probes.h"

#include <string>

#include "core/input/my_input_manager.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "interactables/portals.h"
#include "platform/android/input/my_glyph_display.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/input_tip_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/victory_screen.h"

namespace {

// An object may be switched on and still be hidden by an inactive parent. This test covers the
// parents too and stands for what is visible, while ActiveSelf asks about the object's own switch
// alone, which suits the check after closing.
bool ActiveInScene(const engine::GameObject* object) {
  return object && object->activeInHierarchy();
}
bool ActiveSelf(const engine::GameObject* object) {
  return object && object->activeSelf();
}

void RaiseBossDefeated(bool canSpawnPortal) {
  if (InteractableBossSpawner::A_BossDefeated.HasSubscribers())
    InteractableBossSpawner::A_BossDefeated.Raise(canSpawnPortal);
}

}  // namespace

engine::Routine VictoryProbes::Victory(MyPlayer& player) {
  UiManager* ui = UiManager::Instance.get();
  engine::Handle<DeathScreen> screen = ui ? ui->deathScreen : engine::Handle<DeathScreen>();
  if (!screen.get() || !screen->victoryScreen.get() || !MapController::runConfig) {
    engine::Log::Info("Victory probe: missing death screen or victory panel");
    co_return;
  }
  // Ample health keeps the player from dying, and so from raising the death screen in earnest,
  // while the probe works on it.
  if (player.inventory && player.inventory->playerHealth) player.inventory->playerHealth->hp = 10000;
  // A screen that was never active subscribes to the boss's defeat when it first wakes here.
  screen->gameObject().SetActive(true);

  RunConfig& config = *MapController::runConfig;
  const int oldTier = config.mapTierIndex;
  // The lookup by name relies on the registration in Register. Being a reference, it shows what
  // the event's subscribers have just written, and it is read only before the wait, while the
  // screen is known to exist.
  bool& tierVictory = NamedMembers::Field<bool>(*screen, "DeathScreen", "tierVictory");
  // One past the current stage, so this defeat must not complete the tier: on stage index 1 the
  // tier index becomes 2, and then 1 for the defeat that should complete it. A sound run logs
  // early as false and completed as true.
  config.mapTierIndex = MapController::index + 1;
  RaiseBossDefeated(true);
  const bool early = tierVictory;
  config.mapTierIndex = MapController::index;
  RaiseBossDefeated(false);
  const bool completed = tierVictory;

  if (engine::GameObject* dead = screen->deadUiWindow.get()) dead->SetActive(true);
  screen->ShowStats();
  co_await engine::RealSeconds(victoryWait);

  if (DeathScreen* shown = screen.get()) {
    engine::GameObject* panel = shown->victoryScreen.get();
    // The argument includes inactive children, so a card that is hidden is still found and
    // reported as not visible instead of missing.
    VictoryScreen* card = panel ? panel->GetComponentInChildren<VictoryScreen>(true) : nullptr;
    const engine::Label* title = card ? card->itemNameText.get() : nullptr;
    engine::Log::Info(
        "Victory probe: early={0}, completed={1}, visible={2}, content={3}, button={4}, title={5}", early,
        completed, ActiveInScene(panel), card && ActiveInScene(card->content.get()),
        card && ActiveInScene(card->btnContinue.get()), title ? title->text() : std::string("missing"));
    shown->HideVictoryScreen();
    engine::Log::Info("Victory probe close: victory={0}, stats={1}", ActiveSelf(shown->victoryScreen.get()),
                      ActiveSelf(shown->statsWindow.get()));
  }
  // Fetched anew, because the run may have ended during the wait; the `config` reference from
  // before it must not be used here.
  if (MapController::runConfig) MapController::runConfig->mapTierIndex = oldTier;
}

engine::Routine VictoryProbes::InputTip(MyPlayer&) {
  engine::Handle<InputTipUi> tip = engine::FindObjectOfType<InputTipUi>(true);
  if (!tip.get()) {
    engine::Log::Info("Input tip probe: missing component");
    co_return;
  }
  SavedWaves waves;
  waves.SwitchOff();
  SaveManager* saves = SaveManager::Instance;
  ConfigSaveFile* config = saves ? saves->config.get() : nullptr;
  // Without loaded settings the fallback is 1, the same value the probe sets.
  const int oldSetting = config ? config->cfGameSettings.show_tips : 1;
  if (config) config->cfGameSettings.show_tips = 1;

  tip->SetTip("Jump", std::string(MyInputManager::Jump), 0);
  co_await engine::RealSeconds(tipWait);

  if (InputTipUi* shown = tip.get()) {
    const engine::CanvasGroup* group = shown->group.get();
    const engine::Label* text = shown->t_tip.get();
    // The container can hold another kind of display, in which case the cast gives null and the
    // label is logged as empty.
    const auto* glyph = dynamic_cast<const MyGlyphDisplay*>(shown->glyphContainer.get());
    const engine::Label* label = glyph ? glyph->t_text.get() : nullptr;
    engine::Log::Info("Input tip probe: active={0}, alpha={1}, text={2}, label={3}, labelVisible={4}",
                      shown->gameObject().activeInHierarchy(), group ? group->alpha : 0.0f,
                      text ? text->text() : std::string(), label ? label->text() : std::string(),
                      label && label->gameObject().activeInHierarchy());
  }
  co_await engine::RealSeconds(tipHold);
  // The old value goes into whatever settings are loaded now, not through the pointer taken before
  // the waits.
  if (SaveManager* now = SaveManager::Instance; now && now->config)
    now->config->cfGameSettings.show_tips = oldSetting;
  waves.Restore();
}

void VictoryProbes::Register(ProbeRegistry& registry) {
  // Victory finds the flag by these two names, so this must have run before that probe starts.
  NamedMembers::Register("DeathScreen", "tierVictory", &DeathScreen::tierVictory);
  registry.Add("ProbeVictory", [](const ProbeArgs& args) { return Victory(*args.player); });
  registry.Add("ProbeInputTip", [](const ProbeArgs& args) { return InputTip(*args.player); });
}
