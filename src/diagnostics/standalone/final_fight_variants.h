#pragma once
// The final fight probe's three variants, each run instead of the threshold fight once the boss
// can be hurt (AndroidFinalFightProbe's CheckBossRim, ExerciseTransfers, ExerciseWeaponFight):
//
//   - the rim image: the boss drawn alone by a camera of its own, once with its normal look and
//     once with its invulnerability rim; the pixels that changed and the cyan ones are counted and
//     the rim capture is written to the data folder's files/final-boss-rim.png. A renderer that
//     cannot read pixels back (the null one) makes the check inconclusive;
//   - the weapon transfer: the boss takes the player's Sword (its theft icon shows the Sword) and
//     gives it back (its return icon too) once the first pylon set is charged;
//   - the weapon fight: the player's own weapons, with a damage bonus scaled to the boss, beat the
//     boss through its three pylon phases while the probe stands the player on each pylon, and the
//     exit portal takes the player. Fire Staff hits on the boss are counted.
//
// Every wait runs on the real-time clock; each variant ends with a verdict line (PASS, FAIL or
// INCONCLUSIVE). The helpers below are shared with the threshold fight.
#include <memory>
#include <span>
#include <string>

#include "engine/math/math.h"

class Enemy;
class MyPlayer;
class WeaponData;
namespace engine {
class Rigidbody;
struct RaycastHit;
}  // namespace engine

namespace final_fight {

constexpr float kRayUp = 100, kRayLength = 500;  // the ground ray from above a spot, straight down

float Now();  // real seconds
MyPlayer* Player();
bool DeathScreenShown();
std::string EnemyName(const Enemy* enemy);
engine::Rigidbody* PlayerBody();
// Puts the body at `position` at once: no velocity, the physics told before the next query.
void PlaceBody(engine::Rigidbody& body, engine::Vector3 position);
// Puts the player's feet on `point`.
void PlaceFeet(engine::Rigidbody& body, engine::Vector3 point);
// The ground and objects below `centre` (triggers ignored), from kRayUp above it.
bool GroundBelow(engine::Vector3 centre, engine::RaycastHit& hit);

struct RimCounts {
  int changed = 0;  // |dr| + |dg| + |db| above 12
  int cyan = 0;     // in the marked image: g and b both more than 20 above r
};
// Pixel by pixel over the shorter of the two images.
RimCounts CountRimPixels(std::span<const engine::Color32> normal, std::span<const engine::Color32> marked);

// The Sword's data in the registry; none when it is not registered.
std::shared_ptr<WeaponData> SwordData();

// The rim image's path: the data folder's persistent files, "final-boss-rim.png".
std::string RimImagePath();

}  // namespace final_fight
