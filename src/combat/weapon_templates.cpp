#include "combat/weapon_templates.h"

#include <map>
#include <string>

#include "combat/projectile_base.h"
#include "combat/projectile_dexecutioner.h"
#include "combat/projectile_explosives.h"
#include "combat/weapon_bodies.h"
#include "engine/physics/physics.h"
#include "combat/projectile_instant.h"
#include "combat/projectile_melee.h"
#include "combat/weapon_attack.h"

namespace {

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
  Mine
};

struct AttackRecipe {
  ProjectileKind projectile;
  float radius;  // the projectile's hit radius before the size multiplier
};

// The straight shots and the executioner's zone; every other kind's projectile lives with its own
// weapon code.
const std::map<std::string, AttackRecipe, std::less<>>& Recipes() {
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
  };
  return recipes;
}

std::map<std::string, engine::Handle<engine::GameObject>, std::less<>>& Made() {
  static std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> made;
  return made;
}

engine::GameObject* Build(const std::string& name, const AttackRecipe& recipe) {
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
      ProjectileHeroSword* sword = recipe.projectile == ProjectileKind::HeroSword
                                       ? projectile->AddComponent<ProjectileHeroSword>()
                                       : projectile->AddComponent<ProjectileCringeSword>();
      // The wave travels on its own once swung; it is the swing's child only so it pools with it.
      sword->movingProjectile = engine::GameObject::Create("Wave", &projectile->transform());
      base = sword;
      break;
    }
    case ProjectileKind::Katana:
      base = projectile->AddComponent<ProjectileKatana>();
      break;
    case ProjectileKind::Shotgun:
      base = projectile->AddComponent<ProjectileShotgun>();
      break;
    case ProjectileKind::Sniper:
      base = projectile->AddComponent<ProjectileSniper>();
      break;
    case ProjectileKind::Scythe:
      base = projectile->AddComponent<ProjectileScythe>();
      break;
    case ProjectileKind::Melee:
      base = projectile->AddComponent<ProjectileMelee>();
      break;
    case ProjectileKind::Exploding: {
      auto* shot = projectile->AddComponent<ProjectileExploding>();
      shot->explosionEffect = WeaponBodies::Effect("effects/SpearExplosion", WeaponBodies::Shape::Sphere,
                                                   engine::Color(1, 0.55f, 0.1f, 1), 2);
      WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Capsule, engine::Color(0.75f, 0.7f, 0.55f, 1),
                           0.45f);
      base = shot;
      break;
    }
    case ProjectileKind::Dice: {
      auto* die = projectile->AddComponent<ProjectileDice>();
      die->diceFx = WeaponBodies::Effect("effects/diceFx", WeaponBodies::Shape::Cube, engine::Color(0.9f, 0.9f, 0.9f, 1), 1.5f);
      die->diceFx6 = WeaponBodies::Effect("effects/diceFx6", WeaponBodies::Shape::Cube, engine::Color(1, 0.2f, 0.2f, 1), 2.5f);
      // The die's body spins; the hook that re-spins it gives the spinner object its spin.
      die->rotator = WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cube,
                                          engine::Color(0.95f, 0.95f, 0.9f, 1), 0.8f, "Spinner");
      base = die;
      break;
    }
    case ProjectileKind::Mine: {
      auto* mine = projectile->AddComponent<ProjectileMines>();
      mine->rb = WeaponBodies::AddBody(*projectile, 0.35f, true, false);
      WeaponBodies::Visual(projectile->transform(), WeaponBodies::Shape::Cylinder, engine::Color(0.25f, 0.25f, 0.28f, 1),
                           0.7f);
      base = mine;
      break;
    }
  }
  base->projectileRadius = recipe.radius;
  engine::GameObject* attack = engine::GameObject::CreateTemplate(name);
  attack->AddComponent<WeaponAttack>()->prefabProjectile = projectile;
  return attack;
}

}  // namespace

engine::GameObject* WeaponTemplates::Find(std::string_view name) {
  auto recipe = Recipes().find(name);
  if (recipe == Recipes().end()) return nullptr;
  engine::Handle<engine::GameObject>& slot = Made()[recipe->first];
  if (!slot) slot = Build(recipe->first, recipe->second);
  return slot.get();
}

bool WeaponTemplates::Has(std::string_view name) {
  return Recipes().count(name) != 0;
}
