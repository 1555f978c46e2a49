/*
 * Owns the HUD root's life cycle and reacts to the portal, to settings and to the pause actions.
 * TryInit claims the shared Instance, hides the `hud` object and subscribes to the events; the
 * portal handlers then switch that object, while RefreshHud changes the alpha of the whole group,
 * so the two ways of hiding are independent. Update runs each frame and gives an open debug
 * console priority over the pause window.
 */
#include "ui/hud/ui_manager.h"

#include "core/input/my_input_manager.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/shrine_logs.h"
#include "ui/menus/current_settings.h"
#include "world/map_generation_controller.h"
#include "world/spawn_player_portal.h"

void UiManager::TryInit() {
  if (inited_) return;
  // Set before the claim, so a duplicate that destroys itself here does not try again on a later
  // call.
  inited_ = true;
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  if (engine::GameObject* h = hud.get()) h->SetActive(false);
  if (RunState::IsFirstStage()) ShrineLogs::Reset();
  SpawnPlayerPortal::A_PortalOpen.Add(this, &UiManager::OnPortalOpen);
  SpawnPlayerPortal::A_PortalClosed.Add(this, &UiManager::OnPortalClose);
  CurrentSettings::A_SettingUpdated.Add(this, &UiManager::OnSettingUpdated);
  subscribed_ = true;
}

void UiManager::OnDestroy() {
  // A duplicate root never subscribed, so it has nothing to remove.
  if (!subscribed_) return;
  SpawnPlayerPortal::A_PortalOpen.Remove(this, &UiManager::OnPortalOpen);
  SpawnPlayerPortal::A_PortalClosed.Remove(this, &UiManager::OnPortalClose);
  CurrentSettings::A_SettingUpdated.Remove(this, &UiManager::OnSettingUpdated);
  subscribed_ = false;
}

void UiManager::Start() {
  RefreshHud();
  if (auto* rect = GetComponent<engine::RectTransform>()) UiUtility::RebuildUi(rect);
}

void UiManager::RefreshHud() {
  const SaveManager* saves = SaveManager::Instance;
  if (!saves || !saves->config) return;
  const int showHud = saves->config->cfGameSettings.show_hud;
  // A stored value other than 1 counts as hidden; the probe on the next line overrides that.
  float alpha = showHud == 1 ? 1.0f : 0.0f;
  if (MapGenerationController::androidHudProbe) alpha = 1.0f;
  if (engine::CanvasGroup* group = hudGroup.get()) group->alpha = alpha;
  engine::Log::Info("HUD visibility: enabled={0}, alpha={1}", showHud, alpha);
}

void UiManager::OnSettingUpdated(const std::string& settingName, const std::any&, const std::any&) {
  if (settingName == "show_hud") RefreshHud();
}

void UiManager::OnPortalOpen() {
  if (engine::GameObject* h = hud.get()) h->SetActive(false);
}

void UiManager::OnPortalClose() {
  if (engine::GameObject* h = hud.get()) h->SetActive(true);
}

void UiManager::Update() {
  const bool console = debugConsoleOpen && debugConsoleOpen();
  const bool abort = MyInputManager::GetButtonDown(MyInputManager::UIAbort);
  PauseUi* p = pause.get();
  const bool probe = HudRunServices::GameplayInputProbeActive();
  if (probe && engine::Input::GetKeyDown(engine::JoystickButton(10))) {
    const engine::GameObject* mainPage = p ? p->main.get() : nullptr;
    engine::Log::Info("Gameplay input probe UI handler: console={0}, abort={1}, before={2}, main={3}", console, abort,
                      p && p->IsPaused(), mainPage && mainPage->activeInHierarchy());
  }
  if (console) return;
  // If the window closed in this same frame, the abort press that may have closed it must not
  // reach Toggle, which would open it again.
  if (!p || (p->ClosedThisFrame() && abort)) return;
  // UIAbort toggles in both directions, but UICancel counts only while paused, so it can close the
  // window and never open it.
  if (abort || (p->IsPaused() && MyInputManager::GetButtonDown(MyInputManager::UICancel))) {
    p->Toggle();
    if (probe)
      engine::Log::Info("Gameplay input probe UI toggled: after={0}, paused={1}", p->IsPaused(), MyTime::paused);
  }
}
