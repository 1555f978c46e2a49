#pragma once
// The persistent root object of the program. When it is created it brings the static services up
// in one fixed order; every frame and physics step it ticks the services that live as long as the
// program; when it is destroyed it shuts the same services down. Static events call subscribers in
// subscription order, so the boot order is also the order in which these services hear the stage
// and run announcements.
#include <filesystem>
#include <memory>

#include "engine/core/core.h"

namespace engine {
class Material;
}
class AlwaysUi;
class SaveManager;
class DataManager;
class SteamManager;

class AlwaysManager : public engine::Component {
 public:
  // ---- Configured references (set up with the boot scene, never assigned by game code) ----------
  std::shared_ptr<SaveManager> saveManager;    // initialised first
  std::shared_ptr<DataManager> dataManager;    // loaded second, from contentDir
  std::filesystem::path contentDir;            // the game's content folder
  std::shared_ptr<SteamManager> steamManager;  // the desktop platform-service manager, loaded third
  engine::Handle<engine::GameObject> inputManagerObject;  // switched on at boot
  engine::Handle<engine::GameObject> eventSystem;         // the UI event-system object, switched on at boot
  std::shared_ptr<AlwaysUi> alwaysUi;  // the persistent UI root; the save manager shows load failures there
  engine::Handle<engine::Material> playerMaterialPreset;  // template of the player renderer's materials

  static inline engine::Handle<AlwaysManager> Instance;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // This object is the registered root (a second copy never is).
  bool IsRegistered() const { return registered_; }

 private:
  bool registered_ = false;
};
