#pragma once
// The crypt room generator of the graveyard's crypt stages.
#include "engine/core/core.h"

// The crypt's boss room; it records when its boss has spawned.
class CryptBossRoom : public engine::Component {
 public:
  bool hasSpawnedBoss = false;
};

class RsgController : public engine::Component {
 public:
  static inline engine::Handle<RsgController> Instance;

  engine::Handle<CryptBossRoom> roomBoss;  // the boss room, once generated

  void Awake() override {
    if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
  }

  // The generator exists, has a boss room, and that room has spawned its boss.
  static bool HasSpawnedBossRoomBoss() {
    RsgController* rsg = Instance.get();
    if (!rsg) return false;
    CryptBossRoom* room = rsg->roomBoss.get();
    return room && room->hasSpawnedBoss;
  }
};
