#pragma once
// World icons of an item or weapon leaving the player (StealWeaponWui: it rises out of the player,
// hovers over the head, then flies to its target shrinking) and of one handed back
// (ReturnWeaponWui: it rises, hovers, then sinks into the player shrinking). Each destroys itself
// at the end, or at once when the player (or the steal's target) is gone.
//
// Size follows engine time; all progress follows the game clock, so while the game is paused an
// icon still grows to its size but does not move.
#include <functional>
#include <optional>
#include <string>

#include "core/enums/tome.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/ui/ui.h"

class UnlockableBase;

namespace transfer_curves {
// 2t^2 below 0.5, else 1 - (2 - 2t)^2 / 2.
float QuadraticInOut(float t);
// (1 - sqrt(1 - 4t^2)) / 2 below 0.5, else (sqrt(1 - (2 - 2t)^2) + 1) / 2.
float CircularInOut(float t);
}  // namespace transfer_curves

// Where the player stands and how tall it is; the run layer installs it (none without a player).
struct TransferIconServices {
  struct PlayerPoint {
    engine::Vector3 position;
    float height = 0;
  };
  static inline std::function<std::optional<PlayerPoint>()> player;
};

class StealWeaponWui : public engine::Component {
 public:
  engine::Handle<engine::Image> icon;
  std::string iconName;  // the unlockable's icon
  engine::Handle<engine::Transform> target;
  engine::Vector3 targetOffset;
  float scale = 1;                     // full size
  bool useScaleDown = false;           // kept with the icon; the flight shrinks it in every case
  int phase = 0;                       // 0 rising and hovering, 1 flying
  float timer = 0;                     // 0..1 through the current phase
  float moveUpTimer = 0;               // 0..1 through the rise
  float moveUpTime = 0.75f;            // game seconds of the rise
  float floatAbovePlayerHeadTime = 1;  // game seconds of phase 0
  float moveTime = 1;                  // game seconds of the flight

  void Set(const UnlockableBase& unlockable, engine::Transform* targetTransform, engine::Vector3 offset,
           float hoverTime, float flightTime, float iconScale, bool scaleDown);
  void Update() override;
};

class ReturnWeaponWui : public engine::Component {
 public:
  engine::Handle<engine::Image> icon;
  std::string iconName;
  float scale = 1.5f;
  int phase = 0;  // 0 rising and hovering, 1 sinking
  float timer = 0;
  float moveUpTimer = 0;
  float moveUpTime = 0.75f;
  float floatAbovePlayerHeadTime = 1.5f;
  float scaleDownTime = 1;  // game seconds of phase 1

  void Set(const UnlockableBase& unlockable);
  void Update() override;
};

// The offer buttons' tome synergies slot: it shows nothing.
class TomeSynergiesUi : public engine::Component {
 public:
  engine::Handle<engine::Image> iconPrefab;
  std::vector<engine::Handle<engine::Image>> iconPrefabs;
  void Set(ETome eTome) { (void)eTome; }
};
