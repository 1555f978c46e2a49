#pragma once
// The crypt's exit door: leaving ends the crypt and, for a normal crypt, reports its time.
#include <string>

#include "interactables/base_interactable.h"

class InteractableCryptLeave : public BaseInteractable {
 public:
  enum class EDungeonType { Normal = 0, BossDungeon = 1 };

  std::string stringLeave = "CRYPT_LEAVE";
  bool hasInteracted = false;
  EDungeonType dungeonType = EDungeonType::Normal;
  engine::Vector3 teleportPosition{0, 0, 0};
  engine::Vector3 teleportDir{0, 0, 1};
  engine::Vector3 teleportDirCamera{0, 0, 1};

  // Every exit from a normal crypt, with the crypt time in seconds.
  static inline engine::Event<float> A_FirstDungeonCompleted;

  void SetTeleportTransform(engine::Vector3 position, engine::Vector3 dir, engine::Vector3 cameraDir) {
    teleportPosition = position;
    teleportDir = dir;
    teleportDirCamera = cameraDir;
  }
  void SetType(EDungeonType type) { dungeonType = type; }

  bool Interact() override;
  std::string GetInteractString() override { return stringLeave; }
  bool CanInteract() override { return !hasInteracted; }
};
