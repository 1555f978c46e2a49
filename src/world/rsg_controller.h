#pragma once
// The crypt generator of the graveyard's tile stages. Until its corridor builder exists it lays
// out the crypt's fixed frame: a start piece with the player's entry point, an end piece and the
// boss room, each with a leave marker, far away from the stage (around (2000, 2000, 2000)).
#include "engine/core/core.h"
#include "engine/math/math.h"

#define QR_EDUNGEONTYPE(X) X(Normal, 0) X(BossDungeon, 1)
#include "engine/text/enum.h"
QR_ENUM(EDungeonType, int32_t, QR_EDUNGEONTYPE)

// The crypt's boss room; it records when its boss has spawned and while it is being fought.
class CryptBossRoom : public engine::Component {
 public:
  bool hasSpawnedBoss = false;
  bool isFightingBoss = false;
  bool isBossDefeated = false;  // its boss is dead (the music muffles outside the final swarm)
  engine::Handle<engine::GameObject> interactableGhostBossLeave;  // its leave marker
  // How far the room's lights are up (1 full); its lamps only burn down while it is at least 0.85.
  // Stays at 1 until the room darkens itself.
  static inline float darknessLightIntensityMultiplier = 1;
};

class RsgStart : public engine::Component {
 public:
  engine::Handle<engine::Transform> spawnTransform;  // where the player enters
};

class RsgController : public engine::Component {
 public:
  static inline engine::Handle<RsgController> Instance;
  static inline int seed = 0;

  engine::Handle<CryptBossRoom> roomBoss;  // the boss room, once generated
  engine::Handle<RsgStart> rsgStart;
  engine::Handle<engine::GameObject> rsgEnd;  // the end piece's leave marker
  EDungeonType dungeonType = EDungeonType::Normal;
  float extraTime = 1.2f;
  float extraTimeBoss = 1.0f;
  float totalTraversalTime = 60;
  engine::Vector3 startPosition{2000, 2000, 2000};
  // Optional: a leave-marker template the run layer gives the crypt's exits.
  engine::Handle<engine::GameObject> leaveMarkerTemplate;

  void Awake() override {
    if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
  }

  // Builds the crypt below this object; the pieces exist when it returns.
  void Generate(int newSeed, EDungeonType type, float& traversalTime);
  void ClearMap();

  // The generator exists, has a boss room, and that room has spawned its boss.
  static bool HasSpawnedBossRoomBoss() {
    RsgController* rsg = Instance.get();
    if (!rsg) return false;
    CryptBossRoom* room = rsg->roomBoss.get();
    return room && room->hasSpawnedBoss;
  }
  // The generator's boss room is fighting its boss.
  static bool IsFightingBossRoomBoss() {
    RsgController* rsg = Instance.get();
    CryptBossRoom* room = rsg ? rsg->roomBoss.get() : nullptr;
    return room && room->isFightingBoss;
  }

 private:
  std::vector<engine::Handle<engine::GameObject>> pieces_;
};
