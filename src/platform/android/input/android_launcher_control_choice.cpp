/*
 * Carries the launcher's touch setting into the saved configuration. Install reads it from the
 * intent into `choice`; Apply then runs at once or from A_SavesLoaded, and ends by unsubscribing
 * and setting `choice` back to -1.
 */
#include "platform/android/input/android_launcher_control_choice.h"

#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "progression/saves/save_manager.h"

void AndroidLauncherControlChoice::Install() {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  if (engine::Status intent = bridge.GetIntent(); !intent) {
    engine::Log::Warning("Launcher control choice not read: {0}", intent.message());
    return;
  }
  // A missing extra reads as -1 and is dropped below just like an out-of-range value such as 2.
  auto extra = bridge.GetIntExtra(kExtra, -1);
  if (!extra) {
    engine::Log::Warning("Launcher control choice not read: {0}", extra.message());
    return;
  }
  choice = *extra;
  if (choice != 0 && choice != 1) {
    choice = -1;
    return;
  }
  // Remove, then add: one subscription however often the hook runs.
  SaveManager::A_SavesLoaded.Remove(&Apply);
  SaveManager::A_SavesLoaded.Add(&Apply);
  if (SaveManager::loaded) Apply();
}

void AndroidLauncherControlChoice::Apply() {
  if (choice != 0 && choice != 1) return;
  SaveManager* saves = SaveManager::Instance;
  // Returning before `choice` is cleared keeps the subscription alive for another try.
  if (!saves || !saves->config) return;
  // Written directly: readers of the setting poll it, and the choice is not the player's change.
  saves->config->cfControlSettings.touch_controls = choice;
  saves->SaveConfig();
  auto acknowledged = engine::PlatformBridge::Instance().AcknowledgeControlChoice(choice);
  if (acknowledged)
    engine::Log::Info("Launcher control choice applied: touch={0}, acknowledged={1}", choice, *acknowledged);
  else
    engine::Log::Warning("Launcher control choice could not be acknowledged: {0}", acknowledged.message());
  // Reached after a failed acknowledgement too. Staying subscribed would write the choice again at
  // the next load, over whatever the player had set since.
  SaveManager::A_SavesLoaded.Remove(&Apply);
  choice = -1;
}

void AndroidLauncherControlChoice::Reset() {
  SaveManager::A_SavesLoaded.Remove(&Apply);
  choice = -1;
}
