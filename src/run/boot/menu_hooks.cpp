#include "run/boot/menu_hooks.h"

#include <memory>
#include <string>

#include "fx/audio/audio_manager.h"
#include "platform/android/input/android_controller_bindings.h"
#include "run/run/map_controller.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/menu_probes.h"
#include "ui/menus/run_config_ui.h"

void InstallMenuHooks() {
  RunConfigUi::runControllerConfig = [] { return std::shared_ptr<const RunConfig>(MapController::runConfig); };
  MapSelectionUi::startNewMap = [](std::shared_ptr<RunConfig> config) { MapController::StartNewMap(std::move(config)); };
  MenuProbes::displayBinding = [](std::string_view action) { return AndroidControllerBindings::DisplayForAction(action); };
  MenuProbes::Install();
  MainMenu::playNewButtonSound = [] {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayNewMenuButton();
  };
}

void RemoveMenuHooks() {
  RunConfigUi::runControllerConfig = nullptr;
  MapSelectionUi::startNewMap = nullptr;
  MenuProbes::displayBinding = nullptr;
  MenuProbes::Uninstall();
  MainMenu::playNewButtonSound = nullptr;
}

bool MenuHooksInstalled() {
  return static_cast<bool>(RunConfigUi::runControllerConfig) && static_cast<bool>(MapSelectionUi::startNewMap) &&
         static_cast<bool>(MenuProbes::displayBinding) && MenuProbes::Installed() &&
         static_cast<bool>(MainMenu::playNewButtonSound);
}
