#pragma once
// The item-pick window's stand-in (nothing routes a reward to it): it names the kind it was opened
// for and finishes the reward on submit, so a queued reward never leaves the game paused.
#include <string>

#include "core/input/my_input_manager.h"
#include "engine/text/enum.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"

class KindEncounterWindow : public BaseEncounterWindow {
 public:
  std::string shownKind;  // the kind's name while open; empty when closed

  void Open(EEncounter encounterType) override { shownKind = engine::EnumToString(encounterType); }
  void OnClose() override { shownKind.clear(); }
  void Submit() {
    if (shownKind.empty()) return;
    if (UiManager* ui = UiManager::Instance.get(); ui && ui->encounterWindows) ui->encounterWindows->RewardFinished();
  }
  void Update() override {
    if (!shownKind.empty() && MyInputManager::GetButtonDown(MyInputManager::UISubmit)) Submit();
  }
};
