#include "ui/hud/pause_ui.h"

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "ui/hud/ui_manager.h"

bool PauseUi::IsOpen() const {
  const engine::GameObject* w = window.get();
  return w && w->activeSelf();
}

bool PauseUi::CanPause() const {
  UiManager* ui = UiManager::Instance.get();
  EncounterWindows* queue = ui ? ui->encounterWindows.get() : nullptr;
  return !(queue && queue->HasEncounter());
}

void PauseUi::Toggle() {
  if (IsOpen()) Close();
  else Open();
}

void PauseUi::Open() {
  engine::GameObject* w = window.get();
  if (!w || IsOpen() || !CanPause()) return;
  wasPaused_ = MyTime::paused;
  MyTime::Pause();
  w->SetActive(true);
}

void PauseUi::Close() {
  engine::GameObject* w = window.get();
  if (!w || !IsOpen()) return;
  w->SetActive(false);
  if (!wasPaused_) MyTime::Unpause();
  closedFrame_ = engine::Time::frameCount();
}

bool PauseUi::ClosedThisFrame() { return closedFrame_ == engine::Time::frameCount(); }
