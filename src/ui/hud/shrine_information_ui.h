#pragma once
// The debug panel of the stage's interactables (shown while the game setting debug_shrines is 1):
// one row per kind, by debug name, "used / placed" as the interactables' tally counts them. Inside
// a crypt only the crypt's chests and pots are listed, outside everything else.
//
// The rows are rebuilt 5 physics steps after the last of a burst of placements; a use, the end of
// generation and a crypt's start or end refresh the counts.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/core/scope.h"
#include "engine/ui/ui.h"

// The interactables' tally lives above the HUD; the run layer installs these at boot. Not
// installed: no rows.
struct ShrineInformationServices {
  // The tally's debug names, in any order, and one record's (used, placed); none when unknown.
  static inline std::function<std::vector<std::string>()> names;
  QR_SCOPE(Process, names);
  static inline std::function<std::optional<std::pair<int, int>>(const std::string&)> tally;
  QR_SCOPE(Process, tally);
  static inline engine::Event<const std::string&>* interactableUsed = nullptr;
  QR_SCOPE(Process, interactableUsed);
  static inline engine::Event<const std::string&>* interactableSpawned = nullptr;
  QR_SCOPE(Process, interactableSpawned);
  static inline std::string cryptChests;  // the crypt chests' debug name
  QR_SCOPE(Process, cryptChests);
  static inline std::string cryptPots;    // the crypt pots' debug name
  QR_SCOPE(Process, cryptPots);
  static bool Installed() { return names && tally && interactableUsed && interactableSpawned && !cryptChests.empty(); }
};

class ShrineInformationPrefab : public engine::Component {
 public:
  engine::Handle<engine::Label> t_name, t_values;
  std::string debugName;  // the tally's key

  void Set(const std::string& name);
  void Refresh();
  bool CanShow() const;
  void SetValue(int current, int max);
};

class ShrineInformationUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> parent;  // the panel; shown only while debug_shrines is 1
  engine::Handle<engine::GameObject> prefab;  // the row template; kept hidden
  std::vector<engine::Handle<ShrineInformationPrefab>> entries;
  int ticksUntilInit = 5;  // physics steps before the rows are rebuilt; -1 when none is due
  int rebuilds = 0;        // times the rows were rebuilt on this stage

  void CheckVisible();
  void Init();
  void Refresh();
  void Rebuild();

  void Awake() override;
  void Start() override { CheckVisible(); }
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  void OnSettingUpdate(const std::string& key, const std::any& oldValue, const std::any& newValue);
  void OnMapGenerated();
  void OnInteractableSpawned(const std::string& debugName);
  void OnInteractableStatusUpdate(const std::string& name);
  void OnDungeon() { Refresh(); }
  bool subscribed_ = false;
  engine::Event<const std::string&>* usedEvent_ = nullptr;
  engine::Event<const std::string&>* spawnedEvent_ = nullptr;
};

// Marks the reward buttons of the shrines' windows; it has nothing of its own.
class ShrineRewardButtonRarity : public engine::Component {};
