#pragma once
// World queries several subsystems share: dropping a point onto the ground below it, and two ways
// of finding the enemies inside a cone in front of an attacker.
//  - ConeCastAll keeps enemies within half of coneAngle of the horizontal bearing; height is
//    ignored.
//  - ConeCastNew treats coneAngle itself as the half-angle, starts with a radius of 1 at the apex
//    and works in full 3D, through a chain of overlapping spheres.
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
}

class RaycastUtility {
 public:
  // The stage's enclosing collider, which a drop to the ground never lands on.
  static constexpr std::string_view worldColliderName = "WorldCollider";
  // The chain never holds more spheres than this before its end sphere.
  static constexpr int maxConeSpheres = 1024;

  struct ConeSphere {
    engine::Vector3 pos;
    float radius = 0;
  };

  // The target of every ConeCastNew overlap: room for every pooled enemy plus one.
  static std::vector<engine::Collider*>& ConeCastBuffer();

  // The point below `pos` on the stage's ground (the game manager's ground layers) within
  // maxDistance, or `pos` itself.
  static engine::Vector3 RayToGround(engine::Vector3 pos, float maxDistance);
  // The same against `layerMask`; a hit on the world collider counts as no hit.
  static engine::Vector3 RayToGround(engine::Vector3 pos, int layerMask, float maxDistance);

  // Enemy colliders within maxDistance whose horizontal bearing from `origin` lies strictly
  // within coneAngle / 2 of `direction`'s; in the order the shared enemy scan returns them.
  static std::vector<engine::Handle<engine::Collider>> ConeCastAll(engine::Vector3 origin, engine::Vector3 direction,
                                                                   float maxDistance, float coneAngle);
  // Enemy colliders touched by the sphere chain along `direction`, each listed once, in the order
  // the spheres first touch them (a set with a fixed order, so runs repeat). Empty without a stage.
  static std::vector<engine::Handle<engine::Collider>> ConeCastNew(engine::Vector3 origin, engine::Vector3 direction,
                                                                   float distance, float coneAngle);
  // The chain: radius 1 at `pos`, growing linearly to tan(coneAngle) x dist at the end; each
  // sphere's spacing follows its radius, so neighbours overlap. `dir` is used as given (length 1).
  static std::vector<ConeSphere> GetConecastPositions(engine::Vector3 pos, engine::Vector3 dir, float dist,
                                                      float coneAngle);
};
