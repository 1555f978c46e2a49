/*
 * Builds the templates of weapon attacks and combat effects by name, on first demand, and keeps
 * them for later calls. Find looks in Recipes first, where a match makes Build put together a
 * projectile template and a WeaponAttack that refers to it. Otherwise it looks in EffectRecipes,
 * whose functions each build a standing attack or an effect in one go. Made holds the handles of
 * finished templates, and the dress hook sees a new one before Find returns it. The visuals count
 * on a sphere and a cylinder being 1 across and the cylinder 2 high, hence the factors of 2.
 */
#include "combat/weapon_templates.h"

#include <map>
#include <string>
#include <type_traits>

#include "combat/aegis_attack.h"
#include "combat/chain_lightning.h"
#include "combat/chunkers_attack.h"
#include "combat/damage_auras.h"
#include "combat/dragons_breath.h"
#include "combat/firefield.h"
#include "combat/laser_beam_attack.h"
#include "combat/projectile_arrows.h"
#include "combat/projectile_base.h"
#include "combat/projectile_dexecutioner.h"
#include "combat/projectile_explosives.h"
#include "combat/projectile_instant.h"
#include "combat/projectile_melee.h"
#include "combat/projectile_placed.h"
#include "combat/projectile_rigid.h"
#include "combat/projectile_rocket.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_bodies.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"

namespace {

// Selects the branch of Build that adds the projectile component and its visuals. A new kind needs
// a case there that sets base, because Build writes the hit radius through that pointer after the
// switch.
enum class ProjectileKind {
  Basic,
  Homing,
  Dexecutioner,
  HeroSword,
  CringeSword,
  Katana,
  Melee,
  Shotgun,
  Sniper,
  Scythe,
  Exploding,
  Dice,
  Mine,
  BloodMagic,
  LightningBolt,
  Flamewalker,
  Rocket,
  PoisonFlask,
  Whirlwind,
  Axe,
  Banana,
  BlackHole,
  Arrow,
  Bluetooth
};

// What Build needs to know besides the name: which projectile to make and the radius to store in
// it. Some branches also size the visual from the radius, so changing it there changes the look as
// well as the reach.
struct AttackRecipe {
  ProjectileKind projectile;
  float radius;  // the projectile's hit radius before the size multiplier
};

// The straight shots and the executioner's zone; every other kind's projectile lives with its own
// weapon code.
const std::map<std::string, AttackRecipe, std::less<>>& Recipes() {
  // Built once, at the first call. The key is the full name that Find is asked for, and the part
  // after the slash also names the projectile template. std::less<> lets a string_view be looked
  // up without making a string first.
  static const std::map<std::string, AttackRecipe, std::less<>> recipes = {
      {"attacks/FireStaff", {ProjectileKind::Basic, 0.5f}},
      {"attacks/Revolver", {ProjectileKind::Basic, 0.35f}},
      {"attacks/Dexecutioner", {ProjectileKind::Dexecutioner, 1.0f}},
      {"attacks/HeroSword", {ProjectileKind::HeroSword, 1.6f}},
      {"attacks/CorruptSword", {ProjectileKind::CringeSword, 1.6f}},
      {"attacks/Katana", {ProjectileKind::Katana, 1.8f}},
      // The hammer is the plain swing: one heavy zone in front of the player.
      {"attacks/Hammer", {ProjectileKind::Melee, 2.2f}},
      // The shotgun's radius is its reach; the sniper's is the width of its line.
      {"attacks/Shotgun", {ProjectileKind::Shotgun, 10.0f}},
      {"attacks/Sniper", {ProjectileKind::Sniper, 0.3f}},
      {"attacks/Scythe", {ProjectileKind::Scythe, 2.0f}},
      // The spear is the exploding shot: it bursts where it strikes.
      {"attacks/Spear", {ProjectileKind::Exploding, 0.45f}},
      {"attacks/Dice", {ProjectileKind::Dice, 0.5f}},
      // The mine's radius is its blast.
      {"attacks/Mine", {ProjectileKind::Mine, 4.0f}},
      {"attacks/BloodMagic", {ProjectileKind::BloodMagic, 2.5f}},
      // The bolt's radius is its spawn hit around the player.
      {"attacks/LightningStaff", {ProjectileKind::LightningBolt, 0.5f}},
      {"attacks/Flamewalker", {ProjectileKind::Flamewalker, 0.5f}},
      {"attacks/Rockets", {ProjectileKind::Rocket, 0.4f}},
      // The flask's contact radius is its own (0.6) at every throw; this one is only the base's.
      {"attacks/PoisonFlask", {ProjectileKind::PoisonFlask, 0.6f}},
      {"attacks/Tornado", {ProjectileKind::Whirlwind, 1.2f}},
      // The thrown weapons' radius is the area they damage around themselves.
      {"attacks/Axe", {ProjectileKind::Axe, 1.6f}},
      {"attacks/Bananarang", {ProjectileKind::Banana, 1.4f}},
      {"attacks/BlackHole", {ProjectileKind::BlackHole, 3.5f}},
      {"attacks/Bow", {ProjectileKind::Arrow, 0.3f}},
      // The dagger's reach compares a squared distance with this radius: 0.6 reaches about 0.77.
      {"attacks/BluetoothDagger", {ProjectileKind::Bluetooth, 0.6f}},
  };
  return recipes;
}

// The templates built so far, under the same names as the two recipe tables. The map holds
// handles, so Find can tell an entry whose object is gone from a usable one and build it again. It
// is a function-local static, so it is ready whenever the first caller asks.
std::map<std::string, engine::Handle<engine::GameObject>, std::less<>>& Made() {
  static std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> made;
  return made;
}

// Shared by the weapon's rocket projectile and the free-standing rocket effect, so a change here
// shows in both. The flame is a separate child set 0.4 behind the centre, since both fly along
// their forward axis.
void RocketVisual(engine::Transform& parent) {
  engine::GameObject* body =
      WeaponBodies::Visual(parent, WeaponBodies::Shape::Capsule, engine::Color(0.85f, 0.85f, 0.9f, 1), 1);
  body->transform().SetLocalScale(engine::Vector3(0.25f, 0.25f, 0.7f));
  body->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  WeaponBodies::Visual(parent, WeaponBodies::Shape::Sphere, engine::Color(1, 0.45f, 0.1f, 1), 0.22f, "Flame")
      ->transform()
      .SetLocalPosition(engine::Vector3(0, 0, -0.4f));
}

// A standing aura: its scale is its radius at size 1, and a ball of that radius shows it.
template <class A>
engine::GameObject* AuraTemplate(const char* name, float radius, engine::Color color) {
  engine::GameObject* go = engine::GameObject::CreateTemplate(name);
  A* aura = go->AddComponent<A>();
  go->transform().SetLocalScale(engine::Vector3::one * radius);
  // The child's scale of 2 makes up for a sphere being 1 across: under a root scale of 4 the ball
  // is 8 across, which is a radius of 4. It must stay 2 for the ball to match the aura at any root
  // scale.
  WeaponBodies::Visual(go->transform(), WeaponBodies::Shape::Sphere, color, 2, "Sphere");
  // Decided at compile time, because the two members need to exist just in IceAura; an ordinary if
  // would have to compile for CombatAura as well.
  if constexpr (std::is_same_v<A, IceAura>) {
    aura->psSmoke = engine::GameObject::Create("Smoke", &go->transform());
    aura->psSnow = engine::GameObject::Create("Snow", &go->transform());
  }
  return go;
}

// Nests three levels: the attack at the root, the ring that holds RotatingProjectiles, and one orb
// below the ring. The orb is handed to the ring as its prefab, so whatever is hung on it here is
// part of the pattern for the orbs.
engine::GameObject* RingTemplate() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("attacks/Chakram");
  auto* attack = go->AddComponent<ChunkersAttack>();
  engine::GameObject* ring = engine::GameObject::Create("Ring", &go->transform());
  auto* orbs = ring->AddComponent<RotatingProjectiles>();
  engine::GameObject* orb = engine::GameObject::Create("Orb", &ring->transform());
  // An orb's ball has the hit radius at size 1.
  WeaponBodies::Visual(orb->transform(), WeaponBodies::Shape::Sphere, engine::Color(0.95f, 0.8f, 0.2f, 1),
                       2 * orbs->baseProjectileRadius);
  orbs->prefab = orb;
  attack->rotatingProjectiles = orbs;
  return go;
}

engine::GameObject* BreathTemplate() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("attacks/DragonsBreath");
  auto* breath = go->AddComponent<ProjectileDragonsBreath>();
  // The scale comes from the component's own field, so the root and the value the breath starts
  // with cannot drift apart. The flames below inherit it as children.
  go->transform().SetLocalScale(engine::Vector3::one * breath->scale);
  // The flames: a cone 8 long at scale 2 (a cylinder 2 high lies along the forward axis).
  engine::GameObject* flames = engine::GameObject::Create("Flames", &go->transform());
  engine::GameObject* cone = WeaponBodies::Visual(flames->transform(), WeaponBodies::Shape::Cylinder,
                                                  engine::Color(1, 0.45f, 0.05f, 1), 1, "Cone");
  cone->transform().SetLocalScale(engine::Vector3(1.6f, 2, 1.6f));
  // A cylinder stands along its y axis; a quarter turn about x lays it along z, so the y scale of
  // 2 above becomes the length of the cone.
  cone->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  // The cone is 2 x 2 = 4 long before the root's scale and is centred on its origin. Moving it 2
  // forward makes it run from 0 to 4, which at a root scale of 2 is from 0 to 8 in front of the
  // attack.
  cone->transform().SetLocalPosition(engine::Vector3(0, 0.5f, 2));
  // The template keeps the flames hidden, so a fresh copy shows nothing until the attack switches
  // on the object it gets through ps.
  flames->SetActive(false);
  breath->ps = flames;
  return go;
}

// Assembles the beam line, its two end markers and an explosion ball, and hands each to
// LaserBeamAttack. The parts are siblings under the root and start inactive, so the attack decides
// when each one is seen.
engine::GameObject* LaserTemplate() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("attacks/Whip");
  auto* laser = go->AddComponent<LaserBeamAttack>();
  engine::GameObject* beam = engine::GameObject::Create("Beam", &go->transform());
  laser->linerenderer = beam->AddComponent<BeamLine>();
  beam->SetActive(false);
  const engine::Color red(1, 0.3f, 0.7f, 1);
  // Makes one hidden marker: an empty object with the coloured ball as its child. The ball's scale
  // sits on the child, which leaves the marker's own scale at its default for whoever moves or
  // resizes it.
  auto end = [&](const char* name, float scale) {
    engine::GameObject* e = engine::GameObject::Create(name, &go->transform());
    WeaponBodies::Visual(e->transform(), WeaponBodies::Shape::Sphere, red, scale);
    e->SetActive(false);
    return e;
  };
  laser->laserStart = end("LaserStart", 0.6f);
  laser->laserEnd = end("LaserEnd", 0.9f);
  engine::GameObject* blast = end("Explosion", 3);
  // The explosion is shown again and again instead of being pooled. Activating it restarts the
  // timer, which hides it 0.3 s of game time later, so the attack need not switch it off.
  blast->AddComponent<WeaponEffectTimer>()->lifetime = 0.3f;
  laser->explosionFx = blast;
  return go;
}

// Builds two branches under the root: the shield, which holds the ring of pieces, and the blast.
// They are separate so that the blast can show and hide without touching the shield.
engine::GameObject* AegisTemplate() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("attacks/Aegis");
  auto* aegis = go->AddComponent<AegisAttack>();
  engine::GameObject* shield = engine::GameObject::Create("Shield", &go->transform());
  aegis->renderer = shield;
  engine::GameObject* ring = engine::GameObject::Create("Pieces", &shield->transform());
  auto* pieces = ring->AddComponent<AegisRenderer>();
  engine::GameObject* piece = engine::GameObject::Create("Piece", &ring->transform());
  engine::GameObject* plate = WeaponBodies::Visual(piece->transform(), WeaponBodies::Shape::Cube,
                                                   engine::Color(0.85f, 0.2f, 0.9f, 1), 1, "Plate");
  plate->transform().SetLocalScale(engine::Vector3(0.9f, 1.2f, 0.15f));
  // The plate is a child of the piece and sits 1 above its origin. Moving or turning the piece
  // carries the plate along with this offset, so the piece itself can be placed by its foot.
  plate->transform().SetLocalPosition(engine::Vector3(0, 1, 0));
  pieces->prefab = piece;
  aegis->aegisRenderer = pieces;
  engine::GameObject* blast = engine::GameObject::Create("Blast", &go->transform());
  engine::GameObject* wave = WeaponBodies::Visual(blast->transform(), WeaponBodies::Shape::Sphere,
                                                  engine::Color(0.8f, 0.45f, 0.95f, 1), 1, "Wave");
  aegis->particles.emplace_back(&wave->transform());
  // The timer sits on the blast, the same object that is handed over as rootParticles. It hides
  // the object it is on, so on the wave it would leave the blast active and its next activation
  // would change nothing.
  blast->AddComponent<WeaponEffectTimer>()->lifetime = 0.3f;
  blast->SetActive(false);
  aegis->rootParticles = blast;
  return go;
}

// The effects of the stage's named pools that combat's projectiles use, and the standing attacks
// of the aura weapons.
const std::map<std::string, engine::GameObject* (*)(), std::less<>>& EffectRecipes() {
  // Maps a name to a function that builds the whole template. The lambdas capture nothing, which
  // is what lets them be stored as plain function pointers next to the named functions. Nothing is
  // built until Find calls an entry, and a name that also stood in Recipes would never be reached
  // here.
  static const std::map<std::string, engine::GameObject* (*)(), std::less<>> recipes = {
      {"attacks/Aura",
       [] { return AuraTemplate<CombatAura>("attacks/Aura", 4, engine::Color(0.9f, 0.08f, 0.08f, 1)); }},
      {"attacks/Frostwalker",
       [] { return AuraTemplate<IceAura>("attacks/Frostwalker", 3.5f, engine::Color(0.55f, 0.85f, 1, 1)); }},
      {"attacks/Chakram", &RingTemplate},
      {"attacks/DragonsBreath", &BreathTemplate},
      {"attacks/Whip", &LaserTemplate},
      {"attacks/Aegis", &AegisTemplate},
      {"effects/Rocket",
       [] {
         engine::GameObject* go = engine::GameObject::CreateTemplate("effects/Rocket");
         // The radius repeats the 0.4 of the Rockets recipe. This rocket has no weapon projectile
         // beside it and does not pass through Build, so a change to one value does not reach the
         // other.
         go->AddComponent<Rocket>()->projectileRadius = 0.4f;
         RocketVisual(go->transform());
         return go;
       }},
      // A weapon's hit where the hub shows it: a small flash of a quarter second; the hit goes back
      // to its pool a second after it was shown.
      {"effects/Hit",
       [] {
         engine::GameObject* go = WeaponBodies::Effect("effects/Hit", WeaponBodies::Shape::Sphere,
                                                       engine::Color(1, 0.92f, 0.55f, 1), 0.35f);
         // WeaponFlash looks for a renderer on its own object, so it must sit on the child that
         // Effect made, not on the root. The root carries AttackHit, whose longer timeout of 1 s
         // lets the flash end at 0.25 s before the hit returns to its pool.
         go->transform().GetChild(0)->gameObject().AddComponent<WeaponFlash>()->lifetime = 0.25f;
         go->AddComponent<AttackHit>()->timeout = 1.0f;
         return go;
       }},
      // An item's fire field: the field's scale is its radius, on a disc of diameter 2.
      {"effects/Firefield",
       [] {
         engine::GameObject* go = engine::GameObject::CreateTemplate("effects/Firefield");
         go->AddComponent<Firefield>();
         WeaponBodies::Visual(go->transform(), WeaponBodies::Shape::Cylinder,
                              engine::Color(1, 0.4f, 0.05f, 1), 1)
             ->transform()
             .SetLocalScale(engine::Vector3(2, 0.02f, 2));
         return go;
       }},
      // A bolt from the sky onto the struck enemy.
      {"effects/LightningStrike",
       [] {
         engine::GameObject* go = engine::GameObject::CreateTemplate("effects/LightningStrike");
         // The y scale of 6 on a cylinder 2 high gives a bolt 12 tall. It is centred on the root,
         // so it reaches 6 above the struck point and 6 below it.
         WeaponBodies::Visual(go->transform(), WeaponBodies::Shape::Cylinder,
                              engine::Color(0.75f, 0.9f, 1, 1), 1)
             ->transform()
             .SetLocalScale(engine::Vector3(0.15f, 6, 0.15f));
         // A burst of sparks where the bolt lands, and its zap; a content weapon recolours and
         // re-voices both.
         auto* sparks =
             engine::GameObject::Create("Sparks", &go->transform())->AddComponent<engine::ParticleSystem>();
         sparks->main.loop = false;
         sparks->main.duration = 0.5f;
         sparks->main.playOnAwake = true;
         sparks->main.startColor = engine::Color(0.75f, 0.9f, 1, 1);
         sparks->main.startSpeed = engine::ParticleRange(2, 5);
         sparks->main.startSize = engine::ParticleRange(0.08f, 0.16f);
         sparks->main.startLifetime = engine::ParticleRange(0.15f, 0.3f);
         // World space leaves sparks that are already flying where they are when the effect object
         // is moved to another enemy.
         sparks->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
         sparks->shape.shapeType = engine::ParticleSystemShapeType::Hemisphere;
         sparks->shape.radius = 0.2f;
         // With no steady rate and no loop, the single burst at time 0 is the whole emission: 12
         // sparks per play. They live 0.3 s at most, so they are gone before the duration of 0.5 s
         // ends.
         sparks->emission.rateOverTime = 0;
         sparks->emission.SetBursts({{0.0f, 12}});
         auto* zap = go->AddComponent<engine::AudioSource>();
         zap->clip = engine::AudioClip::Find("zap");
         zap->playOnAwake = true;
         zap->volume = 0.5f;
         return go;
       }},
      // The chain drawn through the enemies it hopped to, and a spark where it starts.
      {"effects/ChainLightning",
       [] {
         engine::GameObject* go = engine::GameObject::CreateTemplate("effects/ChainLightning");
         auto* line = go->AddComponent<engine::LineRenderer>();
         line->startColor = engine::Color(0.6f, 0.85f, 1, 1);
         // The end colour differs just in its alpha, so the chain fades from full at the first
         // enemy to 0.6 at the last.
         line->endColor = engine::Color(0.6f, 0.85f, 1, 0.6f);
         line->startWidth = line->endWidth = 0.12f;
         go->AddComponent<ChainLightning>();
         WeaponBodies::Visual(go->transform(), WeaponBodies::Shape::Sphere, engine::Color(0.6f, 0.85f, 1, 1),
                              0.3f);
         return go;
       }},
      // The sniper's mark where its bullet met the ground: a dark disc facing out of it.
      {"effects/BulletHit",
       [] {
         engine::GameObject* go = engine::GameObject::CreateTemplate("effects/BulletHit");
         engine::GameObject* mark = WeaponBodies::Visual(go->transform(), WeaponBodies::Shape::Cylinder,
                                                         engine::Color(0.08f, 0.07f, 0.06f, 1), 1);
         // The y scale flattens the cylinder to 2 x 0.01 = 0.02 thick and leaves it 0.3 across.
         // The turn below points its flat face along the root's forward axis, so whoever places
         // the mark must aim that axis out of the ground.
         mark->transform().SetLocalScale(engine::Vector3(0.3f, 0.01f, 0.3f));
         mark->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
         return go;
       }},
      // Scale r shows a ball of radius r.
      {"effects/Explosion",
       [] {
         // The scale of 2 gives the child a radius of 1, so the root's scale reads directly as the
         // radius: 3 on the root shows a ball of radius 3.
         return WeaponBodies::Effect("effects/Explosion", WeaponBodies::Shape::Sphere,
                                     engine::Color(1, 0.5f, 0.1f, 1), 2);
       }},
  };
  return recipes;
}

// Makes two separate templates: the projectile with its component, visuals and radius, and the
// attack that points to it. It returns the attack; the projectile is reached through
// prefabProjectile. Each case adds one projectile component and sets base to it, and extra parts
// are wired up in the same case because their fields belong to the concrete type.
engine::GameObject* Build(const std::string& name, const AttackRecipe& recipe) {
  // Takes the part after the slash: attacks/Katana gives Katana and so projectiles/Katana. A name
  // without a slash is used whole, because npos + 1 wraps to 0.
  std::string weapon = name.substr(name.find('/') + 1);
  engine::GameObject* projectile = engine::GameObject::CreateTemplate("projectiles/" + weapon);
  ProjectileBase* base = nullptr;
  switch (recipe.projectile) {
    case ProjectileKind::Basic:
      base = projectile->AddComponent<ProjectileBasic>();
      break;
    case ProjectileKind::Homing:
      base = projectile->AddComponent<ProjectileHoming>();
      break;
    case ProjectileKind::Dexecutioner:
      base = projectile->AddComponent<ProjectileDexecutioner>();
      break;
    case ProjectileKind::HeroSword:
    case ProjectileKind::CringeSword: {
      // One pointer serves both swords since the second class derives from the first. The code
      // below needs just movingProjectile, which the base has, and the kind then picks nothing but
      // the colours.
      ProjectileHeroSword* sword = recipe.projectile == ProjectileKind::HeroSword
                                       ? projectile->AddComponent<ProjectileHeroSword>()
                                       : projectile->AddComponent<ProjectileCringeSword>();
      // The wave travels on its own once swung; it is the swing's child only so it pools with it.
      sword->movingProjectile = engine::GameObject::Create("Wave", &projectile->transform());
      const bool hero = recipe.projectile == ProjectileKind::HeroSword;
      // The blade of the swing and the flat crescent of its wave.
      {
        engine::GameObject* v = WeaponBodies::Visual(
            projectile->transform(), WeaponBodies::Shape::Cube,
            engine::Color(hero ? 0.8f : 0.35f, hero ? 0.85f : 0.05f, hero ? 0.95f : 0.1f, 1), 1, "Blade");
        v->transform().SetLocalScale(engine::Vector3(0.12f, 0.05f, 1.6f));
      }
      {
        engine::GameObject* v = WeaponBodies::Visual(
            sword->movingProjectile->transform(), WeaponBodies::Shape::Cube,
            engine::Color(hero ? 0.55f : 0.8f, hero ? 0.8f : 0.1f, hero ? 1.0f : 0.2f, 1), 1, "Crescent");
        // Wide across and short along the flight: 2.6 sideways and 0.45 forward. The shape hangs
        // on the wave, not on the swing, so it moves with the wave while the blade stays with the
        // projectile.
        v->transform().SetLocalScale(engine::Vector3(2.6f, 0.08f, 0.45f));
      }
      base = sword;
      break;
    }
    case ProjectileKind::Katana:
      base = projectile->AddComponent<ProjectileKatana>();
      {
        engine::GameObject* v = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cube,
                                                     engine::Color(0.6f, 0.75f, 1, 1), 1, "Blade");
        v->transform().SetLocalScale(engine::Vector3(0.08f, 0.05f, 2.2f));
      }
      break;
    case ProjectileKind::Shotgun:
      base = projectile->AddComponent<ProjectileShotgun>();
      // The muzzle's blast, a disc facing along the shot.
      {
        engine::GameObject* v = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cylinder,
                                                     engine::Color(1, 0.6f, 0.2f, 1), 1, "Blast");
        // Flattened along y to a thin disc 1.2 across, which the next line turns to face forward.
        // The size is fixed and has nothing to do with the recipe's 10, which is how far the shot
        // reaches.
        v->transform().SetLocalScale(engine::Vector3(1.2f, 0.05f, 1.2f));
        v->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
      }
      break;
    case ProjectileKind::Sniper:
      base = projectile->AddComponent<ProjectileSniper>();
      // The bullet along the shot; the shot is scaled to its radius when fired.
      {
        engine::GameObject* v = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Capsule,
                                                     engine::Color(1, 0.85f, 0.3f, 1), 1, "Bullet");
        // These factors multiply the scale the shot gets when fired: at a radius of 0.3 the 0.6
        // becomes 0.18 across and the 1.6 becomes 0.48 along. A larger hit radius therefore also
        // draws a thicker and longer bullet.
        v->transform().SetLocalScale(engine::Vector3(0.6f, 1.6f, 0.6f));
        v->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
      }
      break;
    case ProjectileKind::Scythe:
      base = projectile->AddComponent<ProjectileScythe>();
      // The sweep around the player: a flat ring of the reach.
      {
        engine::GameObject* v = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cylinder,
                                                     engine::Color(0.55f, 0.05f, 0.12f, 1), 1, "Sweep");
        // Doubling turns the radius into the width of a cylinder 1 across: a reach of 2 gives a
        // ring 4 wide, so the edge drawn is the edge of the recipe's reach.
        v->transform().SetLocalScale(engine::Vector3(2 * recipe.radius, 0.03f, 2 * recipe.radius));
      }
      break;
    case ProjectileKind::Melee:
      base = projectile->AddComponent<ProjectileMelee>();
      // The hammer's head.
      {
        engine::GameObject* v = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cube,
                                                     engine::Color(0.4f, 0.36f, 0.32f, 1), 1, "Head");
        v->transform().SetLocalScale(engine::Vector3(0.7f, 0.7f, 1.0f));
      }
      break;
    case ProjectileKind::Exploding: {
      auto* shot = projectile->AddComponent<ProjectileExploding>();
      // A template of its own, not a child, so the burst can outlast the shot. It is not entered
      // in Made, so it is reached through this field and not by asking Find for its name. Its
      // scale of 2 gives radius 1 at root scale 1.
      shot->explosionEffect = WeaponBodies::Effect("effects/SpearExplosion", WeaponBodies::Shape::Sphere,
                                                   engine::Color(1, 0.55f, 0.1f, 1), 2);
      WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Capsule,
                           engine::Color(0.75f, 0.7f, 0.55f, 1), 0.45f);
      base = shot;
      break;
    }
    case ProjectileKind::Dice: {
      auto* die = projectile->AddComponent<ProjectileDice>();
      // Two separate effect templates, so that a six can look different from the other rolls: the
      // second is red and larger, 2.5 against 1.5.
      die->diceFx = WeaponBodies::Effect("effects/diceFx", WeaponBodies::Shape::Cube,
                                         engine::Color(0.9f, 0.9f, 0.9f, 1), 1.5f);
      die->diceFx6 = WeaponBodies::Effect("effects/diceFx6", WeaponBodies::Shape::Cube,
                                          engine::Color(1, 0.2f, 0.2f, 1), 2.5f);
      // The die's body spins; the hook that re-spins it gives the spinner object its spin.
      die->rotator = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cube,
                                          engine::Color(0.95f, 0.95f, 0.9f, 1), 0.8f, "Spinner");
      base = die;
      break;
    }
    case ProjectileKind::Mine: {
      auto* mine = projectile->AddComponent<ProjectileMines>();
      // The body is solid and has gravity, so the mine drops and comes to rest on ground or
      // objects. Its collider radius of 0.35 is half the visual's 0.7, and it is independent of
      // the recipe's 4, which would otherwise hold the mine far above the ground.
      mine->rb = WeaponBodies::AddBody(*projectile, 0.35f, true, false);
      WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cylinder,
                           engine::Color(0.25f, 0.25f, 0.28f, 1), 0.7f);
      base = mine;
      break;
    }
    case ProjectileKind::BloodMagic: {
      base = projectile->AddComponent<ProjectileBloodMagic>();
      engine::GameObject* pool = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cylinder,
                                                      engine::Color(0.6f, 0.02f, 0.05f, 1), 1);
      // The pool is 2 x 2.5 = 5 across, so its rim lies at the recipe's radius; the 0.05 makes it
      // 0.1 thick.
      pool->transform().SetLocalScale(engine::Vector3(2 * recipe.radius, 0.05f, 2 * recipe.radius));
      break;
    }
    case ProjectileKind::LightningBolt:
      base = projectile->AddComponent<ProjectileLightningBolt>();
      break;
    case ProjectileKind::Flamewalker: {
      auto* walker = projectile->AddComponent<ProjectileFirefield>();
      // The field is a child, so it can be scaled to its own radius without scaling the
      // projectile. The projectile holds the Firefield component itself and drives the field
      // through it.
      engine::GameObject* field = engine::GameObject::Create("Field", &projectile->transform());
      walker->firefield = field->AddComponent<Firefield>();
      // The field's scale is its radius: a disc of diameter 2 at scale 1.
      engine::GameObject* disc = WeaponBodies::Visual(field->transform(), WeaponBodies::Shape::Cylinder,
                                                      engine::Color(1, 0.35f, 0.05f, 1), 1);
      disc->transform().SetLocalScale(engine::Vector3(2, 0.02f, 2));
      base = walker;
      break;
    }
    case ProjectileKind::Axe: {
      auto* axe = projectile->AddComponent<ProjectileAxe>();
      engine::GameObject* blade = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cube,
                                                       engine::Color(0.62f, 0.64f, 0.7f, 1), 1, "Blade");
      blade->transform().SetLocalScale(engine::Vector3(0.9f, 0.12f, 0.6f));
      engine::GameObject* haft = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cylinder,
                                                      engine::Color(0.45f, 0.28f, 0.12f, 1), 1, "Haft");
      haft->transform().SetLocalScale(engine::Vector3(0.1f, 0.45f, 0.1f));
      // Lays the haft on its side, so it runs along x, across the flight, while the blade stays
      // flat.
      haft->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));
      axe->trailRenderer = projectile->AddComponent<engine::TrailRenderer>();
      base = axe;
      break;
    }
    case ProjectileKind::Banana: {
      auto* banana = projectile->AddComponent<ProjectileBanana>();
      // A real body that the physics moves; on the thrown-body layer it never shoves enemies.
      banana->rb = WeaponBodies::AddBody(*projectile, 0.3f, false, false);
      // The tilt and the stretched scale go on this child, because the root carries the body and
      // its collider. ProjectileBanana gets the child's transform as its renderer, so the look can
      // be turned without turning the body.
      engine::GameObject* model = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Capsule,
                                                       engine::Color(1, 0.86f, 0.15f, 1), 1, "Model");
      model->transform().SetLocalScale(engine::Vector3(0.25f, 0.45f, 0.25f));
      model->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 70));
      banana->renderer = &model->transform();
      banana->trailRenderer = projectile->AddComponent<engine::TrailRenderer>();
      banana->trailRenderer->startWidth = 0.3f;
      base = banana;
      break;
    }
    case ProjectileKind::BlackHole: {
      base = projectile->AddComponent<ProjectileBlackHole>();
      // The core's 1.2 and the rim's 2.4 are plain sizes and are not taken from the recipe's
      // radius of 3.5. A change to the recipe changes the hit radius and leaves these two as they
      // are.
      WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Sphere,
                           engine::Color(0.12f, 0.02f, 0.2f, 1), 1.2f, "Core");
      engine::GameObject* rim = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cylinder,
                                                     engine::Color(0.55f, 0.2f, 0.85f, 1), 1, "Rim");
      rim->transform().SetLocalScale(engine::Vector3(2.4f, 0.02f, 2.4f));
      break;
    }
    case ProjectileKind::Arrow: {
      auto* arrow = projectile->AddComponent<ProjectileArrow>();
      engine::GameObject* shaft = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Capsule,
                                                       engine::Color(0.55f, 0.38f, 0.2f, 1), 1, "Shaft");
      shaft->transform().SetLocalScale(engine::Vector3(0.08f, 0.45f, 0.08f));
      // Turns the shaft from its upright axis to the forward one, so the 0.45 becomes its length
      // along the flight. The trail sits on the root and follows the arrow's centre.
      shaft->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
      arrow->trailRenderer = projectile->AddComponent<engine::TrailRenderer>();
      arrow->trailRenderer->startWidth = 0.1f;
      base = arrow;
      break;
    }
    case ProjectileKind::Bluetooth: {
      base = projectile->AddComponent<ProjectileBluetooth>();
      engine::GameObject* blade = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cube,
                                                       engine::Color(0.15f, 0.45f, 1, 1), 1, "Blade");
      // A cube needs no turn: its longest side, 0.6, already lies along z, the forward axis.
      blade->transform().SetLocalScale(engine::Vector3(0.12f, 0.05f, 0.6f));
      break;
    }
    case ProjectileKind::Rocket: {
      // The rocket sits on the projectile's own object: finishing the projectile stops it too.
      auto* weaponRocket = projectile->AddComponent<ProjectileRocket>();
      // Two components share the object: ProjectileRocket is the weapon's side, with its damage
      // and pooling, and Rocket is the part it is linked to. The link has to be set here, since
      // Build is the one place that knows both.
      weaponRocket->rocket = projectile->AddComponent<Rocket>();
      // The radius is stored twice: here for the rocket, and after the switch for the projectile
      // base. Both come from the recipe, so they agree on the template.
      weaponRocket->rocket->projectileRadius = recipe.radius;
      RocketVisual(projectile->transform());
      base = weaponRocket;
      break;
    }
    case ProjectileKind::PoisonFlask: {
      auto* flask = projectile->AddComponent<ProjectilePoisonFlask>();
      // The solid sphere of radius 0.3 matches the visual's 0.6 across. With gravity on, the flask
      // falls in an arc, and it collides with ground and objects instead of passing through them.
      flask->rb = WeaponBodies::AddBody(*projectile, 0.3f, true, false);
      flask->rb->SetMass(0.5f);
      WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Sphere,
                           engine::Color(0.55f, 0.15f, 0.9f, 1), 0.6f);
      // The burst: a green ball of the blast's radius (5) at scale 1, hidden until it bursts.
      engine::GameObject* burst = engine::GameObject::Create("Burst", &projectile->transform());
      WeaponBodies::Visual(burst->transform(), WeaponBodies::Shape::Sphere,
                           engine::Color(0.5f, 0.2f, 0.8f, 1), 1);
      // The doubled radius sits on the burst and not on the ball inside it, whose own scale stays
      // 1. The value is read from the flask, so a new default of explosionRadius resizes the burst
      // as well.
      burst->transform().SetLocalScale(engine::Vector3::one * (2 * flask->explosionRadius));
      // The timer belongs to the burst alone: 0.35 s after being shown it hides itself and leaves
      // the flask object active.
      burst->AddComponent<WeaponEffectTimer>()->lifetime = 0.35f;
      burst->SetActive(false);
      flask->effect = burst;
      base = flask;
      break;
    }
    case ProjectileKind::Whirlwind: {
      auto* wind = projectile->AddComponent<ProjectileWhirlwind>();
      // A trigger without gravity: it touches nothing and slides through ground and objects.
      wind->rb = WeaponBodies::AddBody(*projectile, recipe.radius, false, true);
      engine::GameObject* funnel = WeaponBodies::Visual(
          projectile->transform(), WeaponBodies::Shape::Cylinder, engine::Color(0.85f, 0.9f, 0.95f, 1), 1);
      funnel->transform().SetLocalScale(engine::Vector3(2 * recipe.radius, 1.5f, 2 * recipe.radius));
      // The funnel is 2 x 1.5 = 3 high and centred on its origin. Raising it by 1.5 puts its foot
      // at the projectile's position, so it stands on the ground instead of being half sunk in it.
      funnel->transform().SetLocalPosition(engine::Vector3(0, 1.5f, 0));
      base = wind;
      break;
    }
  }
  // Replaces whatever default the projectile class has. It runs once for every kind, after the
  // switch, so a case that needs the radius earlier reads it from the recipe.
  base->projectileRadius = recipe.radius;
  engine::GameObject* attack = engine::GameObject::CreateTemplate(name);
  // The link is a handle to the projectile template, not a parent and child relation, so taking or
  // copying an attack does not bring a projectile with it. The attack's other prefabs stay empty
  // here and can be filled in by the dress hook.
  attack->AddComponent<WeaponAttack>()->prefabProjectile = projectile;
  return attack;
}

}  // namespace

// Gives the same template for the same name as long as its object lives, so callers share it and
// must not treat it as their own copy. The two branches differ just in who builds: the effect's
// function, or Build with a recipe.
engine::GameObject* WeaponTemplates::Find(std::string_view name) {
  auto recipe = Recipes().find(name);
  if (recipe == Recipes().end()) {
    auto effect = EffectRecipes().find(name);
    if (effect == EffectRecipes().end()) return nullptr;
    engine::Handle<engine::GameObject>& slot = Made()[effect->first];
    // Building happens on the first request and again when the handle no longer leads to an
    // object. The hook runs right after building and not on later calls, so one installed after a
    // template was made does not reach that template.
    if (!slot) {
      slot = effect->second();
      if (dress && slot) dress(effect->first, *slot);
    }
    return slot.get();
  }
  // The reference stays valid while Build and the hook run, even if they add other templates,
  // because inserting into a std::map does not move its entries.
  engine::Handle<engine::GameObject>& slot = Made()[recipe->first];
  if (!slot) {
    slot = Build(recipe->first, recipe->second);
    // The hook gets the attack template. The projectile it fires has to be reached through the
    // attack's prefabProjectile, since it has no entry of its own.
    if (dress && slot) dress(recipe->first, *slot);
  }
  return slot.get();
}

// Answers from the two recipe tables alone, so asking builds nothing. A name that has a recipe
// counts even before its template exists.
bool WeaponTemplates::Has(std::string_view name) {
  return Recipes().count(name) != 0 || EffectRecipes().count(name) != 0;
}
