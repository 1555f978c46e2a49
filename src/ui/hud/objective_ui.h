#pragma once
// The stage's objective list: one row per objective, stacked in the order they came and never
// removed. The list follows the stage's events by itself (the altar summoning and losing its boss,
// the final boss dying, crypt keys taken); the crypt exit and the graveyard boss room call it.
//
// Two clocks: rows slide and flash on game time (frozen under the pause), while the delays before
// a row appears and before it is measured run on real time.
#include <cstdint>
#include <functional>

#include "core/enums/item.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/localization/localization.h"
#include "engine/routines/routines.h"
#include "engine/text/enum.h"
#include "engine/ui/ui.h"

class TextSizer;

#define QR_EOBJECTIVE(X) X(Generic, 0) X(CryptKeys, 1)
QR_ENUM(EObjective, int32_t, QR_EOBJECTIVE)

// What the list reads of the layers above the interface; the run layer installs them at boot.
// Unset, the altar's summon is not listened to and the player holds no crypt keys.
struct ObjectiveServices {
  static inline engine::Event<>* bossSpawned =
      nullptr;                                       // InteractableBossSpawner::A_BossSpawned (process scope)
  static inline std::function<int()> cryptKeysHeld;  // the stage player's CryptKey count (process scope)
  static int CryptKeysHeld() { return cryptKeysHeld ? cryptKeysHeld() : 0; }
};

class ObjectivePrefabUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> checkBox;   // shown only for objectives that can be completed
  engine::Handle<engine::GameObject> checkMark;  // shown on completion
  engine::Handle<engine::Label> t_objective;
  engine::Handle<engine::HorizontalLayoutGroup> content;  // its left padding drives the slide
  engine::Handle<TextSizer> textSizer;
  engine::Handle<engine::Image> overlay;  // the row's tint: black is none
  EObjective eObjective = EObjective::Generic;
  engine::LocalizedString localizedObjective;
  float padding = 20;    // margin of the slide-in offset on each side
  int paddingWidth = 0;  // the slide-in offset: -(content width + 2 padding), whole units
  float slideTime = 1;   // game seconds
  float timer = 0;       // 0..1 of the running slide or flash
  bool completed = false;
  engine::Color completedColor{0, 0.2f, 0, 1};

  static constexpr int kCryptKeysTarget = 4;

  void Set(const engine::LocalizedString& objective, bool showCheckmark, EObjective kind);
  void RefreshText();
  void PadAndRebuild();
  void Rebuild();
  void Complete();
  void OnItemAdded(EItem item);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine PadLater();
  uint64_t itemToken_ = 0;
  engine::Event<EItem>* itemEvent_ = nullptr;
};

class ObjectiveUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> objectivePrefab;  // the row template, inactive; rows go under its parent
  engine::Handle<ObjectivePrefabUi> currentObjective;
  engine::Handle<engine::AudioSource> a_new, a_complete;
  engine::LocalizedString findBoss, defeatBoss, defeatBossFinal, survive, enterPortal;
  engine::LocalizedString graveyardCryptEscape, graveyardCryptKeys, graveyardFindCrypt;

  static constexpr float kFirstObjectiveDelay = 4;  // real seconds after the stage HUD starts
  static constexpr float kFinalBossObjectiveDelay = 0.5f;
  static constexpr float kNewRowDelay = 1;  // real seconds from the call to the row

  void FirstObjective();
  void FinalBossObjective();
  void OnBossSpawned();
  void OnBossDefeated(bool isOpeningPortal);
  void OnStageBossDied();
  void OnItemAdded(EItem item);
  void GraveyardKeys();
  void AddObjective(const engine::LocalizedString& objective, bool canComplete, EObjective kind);
  void CompleteCurrentObjective();
  // Every row made so far, first first (the template not counted).
  std::vector<ObjectivePrefabUi*> Rows() const;
  bool firstObjectivePending() const { return engine::IsRoutineRunning(firstRoutine_); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine After(float realSeconds, bool finalBoss);
  engine::Routine AddLater(engine::LocalizedString objective, bool canComplete, EObjective kind);
  engine::RoutineHandle firstRoutine_;
  uint64_t spawnedToken_ = 0, defeatedToken_ = 0, bossDiedToken_ = 0, itemToken_ = 0;
  engine::Event<>* spawnedEvent_ = nullptr;
  engine::Event<EItem>* itemEvent_ = nullptr;
};
