#pragma once
// The stage's free single-use altars. The charge shrine is used by standing in its zone until it is
// charged and then offers three stat upgrades; the others are used with the interact action.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/data/progression_data.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "interactables/base_interactable.h"

class Enemy;
namespace engine {
class AudioSource;
class Material;
class MeshRenderer;
class Renderer;
}  // namespace engine

// What the shrines reach of the layers above them (items, pickups, effect hub, game manager). The
// run layer installs these at boot; until then each answers as a stage without them would.
struct ShrineServices {
  // The held Wrench's charge speed increase; none without the Wrench.
  static inline std::function<std::optional<float>()> wrenchChargeSpeedIncrease;
  QR_SCOPE(Process, wrenchChargeSpeedIncrease);
  static inline std::function<bool()> holdsBeacon;
  QR_SCOPE(Process, holdsBeacon);
  // GameManager.bossCurses + 1.
  static inline std::function<void()> addBossCurse;
  QR_SCOPE(Process, addBossCurse);
  // Every experience pickup of the stage flies to the player.
  static inline std::function<void()> pickupAllXp;
  QR_SCOPE(Process, pickupAllXp);
  // The effect hub's open normal chest at a point; false without the hub or its template.
  static inline std::function<bool(engine::Vector3)> spawnOpenChest;
  QR_SCOPE(Process, spawnOpenChest);
  // Gold from the pool manager's gold pool; false without the pool.
  static inline std::function<bool(int, engine::Vector3)> spawnMoney;
  QR_SCOPE(Process, spawnMoney);
  static inline std::function<int()> chestPrice;
  QR_SCOPE(Process, chestPrice);

  static void Reset();
};

class ChargeShrine : public BaseInteractable {
 public:
  static inline const std::string debugName = "Charge Shrines";

  float chargeTime = 5;
  float currentChargeTime = 5;
  float chargeProgress = 0;
  engine::Handle<engine::Renderer> zoneRenderer, meshRenderer;
  engine::Handle<engine::GameObject> runeStone;
  engine::Color zoneColor, startColor;
  engine::Handle<engine::GameObject> minimapIcon, altarIcon;
  float circleFill = 0;   // the progress circle's fill
  float circleAlpha = 0;  // the circle group's alpha: 1 while charging
  engine::Handle<engine::AudioSource> audioStart, audioLoop, audioComplete, audioAbort;
  engine::Handle<engine::GameObject> finishParticles;  // template; its particle systems take the zone colour
  engine::Handle<engine::GameObject> healingZone;
  bool notInterrupted = true;
  static inline engine::Event<> A_ChargeShrineSpawned;
  QR_SCOPE(Process, A_ChargeShrineSpawned);
  // The shrine is fully charged; true when the player never left the zone.
  static inline engine::Event<bool> A_Charged;
  QR_SCOPE(Process, A_Charged);
  float goldChance = 0.008f;
  engine::Handle<engine::Material> goldMaterial;
  bool wasLoopAudioPlayingWhenPaused = false;
  float pitchStart = 0.5f, pitchEnd = 1.5f;
  bool completed = false;
  float rewardTime = 0;
  bool rewardGiven = false;
  // The shrine whose reward window is being paid out; its golden flag forces legendary offers.
  static inline engine::Handle<ChargeShrine> lastRewardShrine;
  QR_SCOPE(Stage, lastRewardShrine);
  bool charging = false;
  bool isGolden = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  bool Interact() override { return false; }
  std::string GetInteractString() override { return ""; }
  bool CanInteract() override { return false; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }

  // The zone's own reaction; the trigger callbacks call these.
  void EnterZone();
  void ExitZone();

 private:
  void Complete();
  void Present();
  float popupAtTime_ = -1;
  bool subscribed_ = false;
  void OnPause(bool paused);
};

// Queues the balance window: pairs of stat changes, one doubled and another halved.
class InteractableShrineBalance : public BaseInteractable {
 public:
  static inline const std::string debugName = "Bald Heads";
  engine::Handle<engine::GameObject> minimapIcon, alertIcon;
  bool done = false;
  bool Interact() override;
  std::string GetInteractString() override;
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};

// Spawns a wave of challenge enemies beyond the shrine; the last one gone drops an open chest.
class InteractableShrineChallenge : public BaseInteractable {
 public:
  static inline const std::string debugName = "Challenges";
  engine::Handle<engine::GameObject> minimapIcon, alertIcon;
  bool done = false;
  engine::Handle<engine::GameObject> fx;
  std::optional<std::set<Enemy*>> enemies;
  static inline engine::Event<> A_Completed;
  QR_SCOPE(Process, A_Completed);
  bool hasGivenReward = false;

  void Awake() override;
  void OnDestroy() override;
  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !done; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }

 private:
  void OnEnemyReleased(Enemy* enemy);
  bool subscribed_ = false;
};

// Pays gold (10 % of the chest price, at least 25) and applies its stat effect.
class InteractableShrineGreed : public BaseInteractable {
 public:
  static inline const std::string debugName = "Greed Shrines";
  std::string localizationName;  // prompt key in "Game_Interactables"; empty: no prompt
  engine::Handle<engine::GameObject> minimapIcon, alertIcon;
  bool done = false;
  engine::Handle<engine::GameObject> fx, fxLoop;
  std::optional<EffectStat> statEffect;

  // max(25, chest price x 0.1 truncated).
  static int GoldFor(int chestPrice);
  bool Interact() override;
  std::string GetInteractString() override;
  bool CanInteract() override { return !done; }
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};

// Sends every experience pickup of the stage to the player.
class InteractableShrineMagnet : public BaseInteractable {
 public:
  static inline const std::string debugName = "Magnet Shrines";
  engine::Handle<engine::GameObject> minimapIcon, shrineIcon;
  bool done = false;
  engine::Handle<engine::GameObject> interactFx;
  bool Interact() override;
  std::string GetInteractString() override;
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};

// Queues the moai window, which offers items.
class InteractableShrineMoai : public BaseInteractable {
 public:
  static inline const std::string debugName = "Moais";
  engine::Handle<engine::GameObject> minimapIcon, alertIcon;
  bool done = false;
  bool Interact() override;
  std::string GetInteractString() override;
  bool ShowInDebug() override { return true; }
  std::string GetDebugName() override { return debugName; }
};
