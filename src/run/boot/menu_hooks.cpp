/*
 * Connects the menus to the run, the controller bindings, the control texts and the sounds by
 * filling function slots that the menu classes declare. Installing assigns the slots, removing
 * sets them back to null, and the check reports whether the whole set is in place. The lambdas
 * capture nothing and look up their target when called, so installing does not need an audio
 * manager or a run configuration to exist yet.
 */
#include "run/boot/menu_hooks.h"

#include <memory>
#include <string>

#include "fx/audio/audio_manager.h"
#include "fx/audio/random_sfx.h"
#include "platform/android/input/android_control_text.h"
#include "platform/android/input/android_controller_bindings.h"
#include "run/run/map_controller.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/map_selection.h"
#include "ui/menus/menu_probes.h"
#include "ui/menus/run_config_ui.h"
#include "ui/menus/settings/settings_rows.h"
#include "ui/menus/settings/settings_window.h"

void InstallMenuHooks() {
  // Reads the shared pointer at call time, so the caller gets the configuration that is current
  // then; the const view lets it read but not change it.
  RunConfigUi::runControllerConfig = [] { return std::shared_ptr<const RunConfig>(MapController::runConfig); };
  MapSelectionUi::startNewMap = [](std::shared_ptr<RunConfig> config) { MapController::StartNewMap(std::move(config)); };
  MenuProbes::displayBinding = [](std::string_view action) { return AndroidControllerBindings::DisplayForAction(action); };
  MenuProbes::Install();
  MainMenu::playNewButtonSound = [] {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayNewMenuButton();
  };
  // The settings rows reach the controller bindings store and its texts through these.
  SettingsBindings::isListening = [] { return AndroidControllerBindings::IsListening(); };
  SettingsBindings::setListening = [](bool on) { AndroidControllerBindings::SetIsListening(on); };
  SettingsBindings::set = [](std::string_view action, int button) {
    return AndroidControllerBindings::Set(action, button);
  };
  SettingsBindings::reset = [] { AndroidControllerBindings::Reset(); };
  SettingsBindings::displayForAction = [](std::string_view action) {
    return AndroidControllerBindings::DisplayForAction(action);
  };
  SettingsBindings::fixedText = [] { return AndroidControlText::Fixed(); };
  SettingsBindings::pressButtonText = [] { return AndroidControlText::PressButton(); };
  // The manager and its abort sound are both checked on each call, so without them the abort is
  // silent instead of dereferencing null.
  Settings::playAbort = [] {
    if (AudioManager* audio = AudioManager::Instance.get())
      if (RandomSfx* abort = audio->uiAbort.get()) abort->Play(0, 1);
  };
}

void RemoveMenuHooks() {
  RunConfigUi::runControllerConfig = nullptr;
  MapSelectionUi::startNewMap = nullptr;
  MenuProbes::displayBinding = nullptr;
  MenuProbes::Uninstall();
  MainMenu::playNewButtonSound = nullptr;
  SettingsBindings::isListening = nullptr;
  SettingsBindings::setListening = nullptr;
  SettingsBindings::set = nullptr;
  SettingsBindings::reset = nullptr;
  SettingsBindings::displayForAction = nullptr;
  SettingsBindings::fixedText = nullptr;
  SettingsBindings::pressButtonText = nullptr;
  Settings::playAbort = nullptr;
}

// One empty slot is enough for false. A new hook needs its assignment, its reset in
// RemoveMenuHooks and its test here, or this answer stops matching what is set.
bool MenuHooksInstalled() {
  return static_cast<bool>(RunConfigUi::runControllerConfig) && static_cast<bool>(MapSelectionUi::startNewMap) &&
         static_cast<bool>(MenuProbes::displayBinding) && MenuProbes::Installed() &&
         static_cast<bool>(MainMenu::playNewButtonSound) && SettingsBindings::Installed() &&
         static_cast<bool>(Settings::playAbort);
}
