/*
 * Each registration below pairs an attack kind's name with a builder and, where the kind has
 * settings, the list of fields a record may give. A builder receives the root object and the
 * record, adds the kind's component, fills its fields through F, B and I, makes whatever child
 * shapes, particles, beams and sounds it needs, and returns the component.
 * RegisterSpecialAttackKinds itself builds nothing; the work is done when a builder is called. A
 * field read in a builder is named again in the list beside it, so the two must be changed
 * together.
 */
#include "enemies/attacks/attack_kinds.h"

#include <string>
#include <vector>

#include "enemies/attacks/attack_looks.h"
#include "enemies/attacks/ground_strikes.h"
#include "enemies/attacks/shots_and_lasers.h"
#include "enemies/bosses/ghost_king_attack_darkness.h"
#include "engine/audio/audio.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Vector3;
using Rule = SpecialAttackRegistry::FieldRule;
using Fields = std::vector<SpecialAttackRegistry::KindField>;

namespace {

float F(const EnemySpecialAttack& r, const char* name, float fallback) {
  return SpecialAttackRegistry::Field(r, name, fallback);
}
// Flags travel as numbers: 0 is false and any other value, such as 0.5, is true. The fallback is
// turned into 1 or 0 to take the same path.
bool B(const EnemySpecialAttack& r, const char* name, bool fallback) {
  return F(r, name, fallback ? 1.0f : 0.0f) != 0;
}
// The cast drops the fraction towards zero, so 3.9 becomes 3 and -3.9 becomes -3.
int I(const EnemySpecialAttack& r, const char* name, int fallback) {
  return static_cast<int>(F(r, name, static_cast<float>(fallback)));
}

// The kind's own colour: the record's effect colour, else the kind's.
Color Tint(const EnemySpecialAttack& r, Color fallback) {
  return r.effect.present ? r.effect.color : fallback;
}

// The material's name joins attack and part: attack "Slam" with part "Shock" gives "SlamShock".
// Parts within one builder must differ, as they do below, or two looks would ask for the same
// name.
engine::Material* Look(const EnemySpecialAttack& r, const char* part, Color c,
                       const char* shader = "Quillrun/Standard") {
  return AttackLooks::Material(r.attackName + part, c, shader);
}

// A child holding only particles, off until its attack shows it.
GameObject* Burst(const char* name, engine::Transform& parent, Color c, int count, float speed,
                  float rate = 0) {
  GameObject* go = GameObject::Create(name, &parent);
  AttackLooks::Particles(*go, c, count, speed, 0.5f, 0.8f, rate);
  // Switched off last, once the particles are set up; the owner has to activate the object to show
  // it.
  go->SetActive(false);
  return go;
}

// A beam along its object's +z: a thin box from 0 to 1, whose trigger only the player meets, so
// scaling the object's z to a length stretches both.
GameObject* Beam(const char* name, engine::Transform& parent, engine::Material* look, float width) {
  GameObject* root = GameObject::Create(name, &parent);
  // The box is centred at 0.5 so that it starts at the root. Scaling the root's z to 12 makes it
  // span 0 to 12; centred at 0, it would reach from -6 to 6. The length therefore belongs on the
  // root, not on this child.
  GameObject* body = AttackLooks::Shape("Beam", root->transform(), PrimitiveType::Cube, Vector3(0, 0, 0.5f),
                                        Vector3(width, width, 1), look);
  body->SetLayer(AttackLooks::PlayerZoneLayer());
  auto* trigger = body->AddComponent<engine::BoxCollider>();
  trigger->SetIsTrigger(true);
  return root;
}

// For attacks whose code moves the object: neither forces nor gravity act on it.
engine::Rigidbody* KinematicBody(GameObject& root) {
  auto* body = root.AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  return body;
}

// In the lists below, Flag fields are read with B, Count and Whole fields with I, and NonNegative
// and Number fields with F; a new field should keep that pairing. This vector is filled during
// static initialisation, so registration must not be called from another source file's static
// initialiser, which could run first and find it empty.
const Fields kGroundAim = {{"grounded", Rule::Flag}, {"predictive", Rule::Flag}};

// Takes base by value, so extending kGroundAim for one kind leaves the shared list unchanged for
// the others.
Fields With(Fields base, Fields more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

}  // namespace

void RegisterSpecialAttackKinds() {
  using R = SpecialAttackRegistry;
  RegisterGhostKingAttackDarkness();

  R::RegisterKind(
      "EnemySpecialAttackPrefabSingle",
      [](GameObject& root, const EnemySpecialAttack& r) {
        auto* k = root.AddComponent<EnemySpecialAttackPrefabSingle>();
        // These two flags fall back to constants written here, not to the component's own
        // defaults, so changing the defaults in the class has no effect on this kind.
        k->grounded = B(r, "grounded", true);
        k->predictive = B(r, "predictive", false);
        return k;
      },
      kGroundAim);

  R::RegisterKind(
      "EnemySpecialAttackFollowing",
      [](GameObject& root, const EnemySpecialAttack& r) {
        auto* k = root.AddComponent<EnemySpecialAttackFollowing>();
        k->grounded = B(r, "grounded", true);
        k->predictive = B(r, "predictive", false);
        // The fallback is the value the new component already holds, so a field absent from the
        // record keeps the class default. The same pattern serves most numeric fields below.
        k->delayBetweenHits = F(r, "delayBetweenHits", k->delayBetweenHits);
        k->numHits = I(r, "numHits", k->numHits);
        return k;
      },
      With(kGroundAim, {{"delayBetweenHits", Rule::NonNegative}, {"numHits", Rule::Count}}));

  R::RegisterKind("EnemySpecialAttackPrefabMulti",
                  [](GameObject& root, const EnemySpecialAttack& r) {
                    // This kind reads no predictive flag, so it spells out its list instead of
                    // extending kGroundAim.
                    auto* k = root.AddComponent<EnemySpecialAttackPrefabMulti>();
                    k->grounded = B(r, "grounded", true);
                    k->numLines = I(r, "numLines", k->numLines);
                    // Read as an integer: a value of 22.5 would reach the component as 22.
                    k->degreesBetweenLines = I(r, "degreesBetweenLines", k->degreesBetweenLines);
                    k->numHits = I(r, "numHits", k->numHits);
                    k->hitsSpacingMultiplier = F(r, "hitsSpacingMultiplier", k->hitsSpacingMultiplier);
                    k->delayBetweenHits = F(r, "delayBetweenHits", k->delayBetweenHits);
                    return k;
                  },
                  {{"grounded", Rule::Flag},
                   {"numLines", Rule::Count},
                   {"degreesBetweenLines", Rule::Whole},
                   {"numHits", Rule::Count},
                   {"hitsSpacingMultiplier", Rule::NonNegative},
                   {"delayBetweenHits", Rule::NonNegative}});

  R::RegisterKind(
      "EnemySpecialAttackManyRandom",
      [](GameObject& root, const EnemySpecialAttack& r) {
        auto* k = root.AddComponent<EnemySpecialAttackManyRandom>();
        k->grounded = B(r, "grounded", true);
        k->predictive = B(r, "predictive", false);
        k->circles = I(r, "circles", k->circles);
        k->delayBetweenCircles = F(r, "delayBetweenCircles", k->delayBetweenCircles);
        k->margin = F(r, "margin", k->margin);
        return k;
      },
      With(kGroundAim, {{"circles", Rule::Count},
                        {"delayBetweenCircles", Rule::NonNegative},
                        {"margin", Rule::NonNegative}}));

  // A splash of mud: bubbles while it charges, a brown pool and a burst when it lands.
  R::RegisterKind(
      "EnemyProjectileMud",
      [](GameObject& root, const EnemySpecialAttack& r) {
        auto* k = root.AddComponent<EnemyProjectileMud>();
        k->grounded = B(r, "grounded", true);
        k->predictive = B(r, "predictive", false);
        const Color mud = Tint(r, Color(0.45f, 0.3f, 0.15f, 1));
        GameObject* hit = GameObject::Create("HitEffect", &root.transform());
        // The disk is lifted by 0.03 so that it is not centred on the ground plane, where half its
        // thickness would be below.
        AttackLooks::Shape("Pool", hit->transform(), PrimitiveType::Cylinder, Vector3(0, 0.03f, 0),
                           Vector3(2, 0.03f, 2), Look(r, "Pool", mud));
        // These particles sit on the hit object itself, so they appear together with the pool.
        k->mudParticles = AttackLooks::Particles(*hit, mud, 40, 6, 0.6f, 1.0f);
        k->mudParticles->shape.shapeType = engine::ParticleSystemShapeType::Circle;
        hit->SetActive(false);
        k->hitEffect = hit;
        // The factor brightens the mud, taking the default red from 0.45 to 0.54.
        k->slamParticles = Burst("SlamParticles", hit->transform(), mud * 1.2f, 24, 8);
        // Burst returns its object switched off. Turning it on here lets it follow its parent: it
        // stays hidden while the hit effect is off and shows when that is activated, with no
        // second call.
        k->slamParticles->SetActive(true);
        // Hangs from the root, not the hit effect, so it can show during the charge while the hit
        // effect is still off. Its count is 0 and its rate 12, the reverse of the slam's 24 with
        // no rate.
        k->preParticles = Burst("PreParticles", root.transform(), mud, 0, 1.5f, 12);
        return k;
      },
      kGroundAim);

  // Reads no fields and so passes no list; the record only affects the colour and the material's
  // name.
  R::RegisterKind("EnemyGroundSlam", [](GameObject& root, const EnemySpecialAttack& r) {
    auto* k = root.AddComponent<EnemyGroundSlam>();
    const Color dust = Tint(r, Color(0.75f, 0.68f, 0.55f, 1));
    GameObject* hit = GameObject::Create("HitEffect", &root.transform());
    // The alpha of 0.6 replaces the tint's own, and the transparent shader is chosen to go with
    // it.
    AttackLooks::Shape("Shock", hit->transform(), PrimitiveType::Cylinder, Vector3(0, 0.03f, 0),
                       Vector3(2, 0.03f, 2),
                       Look(r, "Shock", Color(dust.r, dust.g, dust.b, 0.6f), "Quillrun/UnlitTransparent"));
    AttackLooks::Particles(*hit, dust, 40, 9, 0.7f, 0.9f);
    hit->SetActive(false);
    k->hitEffect = hit;
    // A child of the root, so switching the hit effect off does not switch the sound's object off.
    k->hitSfx = AttackLooks::Sound(root.transform(), "HitSfx", "land_hard", false);
    return k;
  });

  // A spiked ball with a trail.
  R::RegisterKind(
      "EnemySpecialAttackCactusProjectile",
      [](GameObject& root, const EnemySpecialAttack& r) {
        auto* k = root.AddComponent<EnemySpecialAttackCactusProjectile>();
        k->grounded = B(r, "grounded", true);
        k->predictive = B(r, "predictive", false);
        k->arcHeight = F(r, "arcHeight", k->arcHeight);
        const Color c = Tint(r, Color(0.45f, 0.75f, 0.3f, 1));
        // Attached directly to the root and left active, so the ball shows whenever the attack's
        // object does.
        AttackLooks::Shape("Ball", root.transform(), PrimitiveType::Sphere, Vector3::zero,
                           Vector3::one * 0.8f, Look(r, "Ball", c));
        auto* trail = root.AddComponent<engine::TrailRenderer>();
        trail->time = 0.4f;
        trail->startWidth = 0.5f;
        trail->startColor = c;
        // Ends in the same colour with alpha 0, so the trail fades out without shifting its hue.
        trail->endColor = Color(c.r, c.g, c.b, 0);
        k->trailRenderer = trail;
        return k;
      },
      With(kGroundAim, {{"arcHeight", Rule::Number}}), true);

  R::RegisterKind("EnemySpecialAttackHitscanMultiple",
                  [](GameObject& root, const EnemySpecialAttack& r) {
                    auto* k = root.AddComponent<EnemySpecialAttackHitscanMultiple>();
                    k->numToSpawn = I(r, "numToSpawn", k->numToSpawn);
                    k->delayBetweenAttacks = F(r, "delayBetweenAttacks", k->delayBetweenAttacks);
                    k->maxRange = F(r, "maxRange", k->maxRange);
                    k->randomPositionRadius = F(r, "randomPositionRadius", k->randomPositionRadius);
                    // Each axis falls back to 0 instead of the component's value, so the offset is
                    // always overwritten: a record with only attackOffsetY at 1.5 gives (0, 1.5,
                    // 0).
                    k->attackOffset =
                        Vector3(F(r, "attackOffsetX", 0), F(r, "attackOffsetY", 0), F(r, "attackOffsetZ", 0));
                    return k;
                  },
                  {{"numToSpawn", Rule::Count},
                   {"delayBetweenAttacks", Rule::NonNegative},
                   {"maxRange", Rule::NonNegative},
                   {"randomPositionRadius", Rule::NonNegative},
                   {"attackOffsetX", Rule::Number},
                   {"attackOffsetY", Rule::Number},
                   {"attackOffsetZ", Rule::Number}});

  // A disk at the enemy's middle with numLasers beams in a ring around it, and their hum.
  R::RegisterKind(
      "EnemySpecialAttackSpinningLasers",
      [](GameObject& root, const EnemySpecialAttack& r) {
        auto* k = root.AddComponent<EnemySpecialAttackSpinningLasers>();
        k->defaultSpinSpeed = F(r, "defaultSpinSpeed", k->defaultSpinSpeed);
        k->spinPhaseOffset = F(r, "spinPhaseOffset", k->spinPhaseOffset);
        k->diskRotationSpeed = F(r, "diskRotationSpeed", k->diskRotationSpeed);
        k->maxLaserLength = F(r, "maxLaserLength", k->maxLaserLength);
        // Kept on the component, unlike in the target laser below, where the returned body is not
        // stored.
        k->rb = KinematicBody(root);
        const Color c = Tint(r, Color(1, 0.35f, 0.15f, 1));
        k->disk = &AttackLooks::Shape("Disk", root.transform(), PrimitiveType::Cylinder, Vector3::zero,
                                      Vector3(1.5f, 0.1f, 1.5f), Look(r, "Disk", c * 0.6f))
                       ->transform();
        // The beams get a parent of their own, so turning it swings them together while the disk,
        // its sibling, can turn at a different speed.
        GameObject* ring = GameObject::Create("Lasers", &root.transform());
        k->laserParent = &ring->transform();
        // One material is shared by the whole ring, so a change to it shows on each beam.
        engine::Material* beam = Look(r, "Laser", c, "Quillrun/Unlit");
        // The number is used only to build the children and is not stored on the component; its
        // default of 4 lives here.
        const int count = I(r, "numLasers", 4);
        for (int i = 0; i < count; ++i) {
          GameObject* laser = Beam(("Laser" + std::to_string(i)).c_str(), ring->transform(), beam, 0.35f);
          // Spaces the beams evenly around the vertical axis: 4 beams stand at 0, 90, 180 and 270
          // degrees. With a count of 0 the loop body does not run, so there is no division by
          // zero.
          laser->transform().SetLocalRotation(engine::Quaternion::AngleAxis(
              360.0f / static_cast<float>(count) * static_cast<float>(i), Vector3::up));
        }
        k->audio = AttackLooks::Sound(root.transform(), "Hum", "hover_loop", true, 0.7f);
        return k;
      },
      {{"defaultSpinSpeed", Rule::Number},
       {"spinPhaseOffset", Rule::Number},
       {"diskRotationSpeed", Rule::NonNegative},
       {"maxLaserLength", Rule::NonNegative},
       {"numLasers", Rule::Count}});

  // A dark orb at the enemy's head, its beam and the glow where the beam ends.
  R::RegisterKind(
      "EnemySpecialAttackTargetLaser",
      [](GameObject& root, const EnemySpecialAttack& r) {
        auto* k = root.AddComponent<EnemySpecialAttackTargetLaser>();
        k->maxLaserLength = F(r, "maxLaserLength", k->maxLaserLength);
        k->defaultMaxSpeed = F(r, "defaultMaxSpeed", k->defaultMaxSpeed);
        KinematicBody(root);
        const Color c = Tint(r, Color(0.75f, 0.3f, 1, 1));
        // Points at the beam's root, the transform whose z scale sets the length.
        k->laser = &Beam("Laser", root.transform(), Look(r, "Laser", c, "Quillrun/Unlit"), 0.5f)->transform();
        // A sibling of the beam rather than its child; as a child it would be stretched along with
        // the beam's length.
        k->laserEnd = &AttackLooks::Shape("LaserEnd", root.transform(), PrimitiveType::Sphere, Vector3::zero,
                                          Vector3::one * 1.2f, Look(r, "End", c, "Quillrun/Unlit"))
                           ->transform();
        // The orb grows to a scale of 10; its sphere is a tenth of a metre across per unit of that.
        GameObject* hole = GameObject::Create("Blackhole", &root.transform());
        AttackLooks::Shape("Orb", hole->transform(), PrimitiveType::Sphere, Vector3::zero,
                           Vector3::one * 0.15f, Look(r, "Blackhole", Color(0.08f, 0.02f, 0.12f, 1)));
        // Starts at zero scale, so the orb cannot be seen until the attack enlarges it. The scale
        // is set on the parent, leaving the sphere's own proportion alone.
        hole->transform().SetLocalScale(Vector3::zero);
        k->blackhole = &hole->transform();
        return k;
      },
      {{"maxLaserLength", Rule::NonNegative}, {"defaultMaxSpeed", Rule::NonNegative}});
}
