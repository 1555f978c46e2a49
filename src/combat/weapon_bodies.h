#pragma once
// Building blocks of the weapon templates that move or show something: plain coloured shapes,
// timed effect templates, and the rigid bodies of thrown weapons. Thrown bodies live on their own
// layer, which touches only ground and objects, so a flask or a mine never shoves an enemy or the
// player about (their hits come from the weapon's own queries).
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Rigidbody;
class Material;
}  // namespace engine

// Hides its object `lifetime` s of game time after it was shown: a burst effect that one owner
// moves and shows again instead of taking it from a timed pool.
class WeaponEffectTimer : public engine::Component {
 public:
  float lifetime = 0.4f;
  float shownAt = 0;
  void OnEnable() override;
  void Update() override;
};

// Draws its renderer for `lifetime` s of game time each time it is enabled: a flash that lasts less
// than the pooled effect it belongs to stays out of its pool.
class WeaponFlash : public engine::Component {
 public:
  float lifetime = 0.25f;
  float shownAt = 0;
  void OnEnable() override;
  void Update() override;
};

namespace WeaponBodies {

enum class Shape { Sphere, Cube, Cylinder, Capsule, Quad };

// One shared material per name.
engine::Material* Colored(const std::string& name, engine::Color color);
// A child of `parent` drawing the shape, uniformly scaled.
engine::GameObject* Visual(engine::Transform& parent, Shape shape, engine::Color color, float scale,
                           const std::string& name = "Visual");
// A template of one coloured shape (for timed effect pools).
engine::GameObject* Effect(const std::string& name, Shape shape, engine::Color color, float scale);
// A sphere collider of `radius` and a rigid body on the thrown-body layer. A trigger body never
// touches anything.
engine::Rigidbody* AddBody(engine::GameObject& go, float radius, bool useGravity, bool trigger);
// The thrown-body layer, made (and told to touch only ground and objects) on first use and again
// whenever the layer names or their rules were reset.
int BodyLayer();

}  // namespace WeaponBodies
