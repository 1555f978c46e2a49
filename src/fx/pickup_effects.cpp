#include "fx/pickup_effects.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "core/data/enemy_data.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "fx/effect_manager.h"
#include "fx/explosions.h"
#include "fx/player_camera_shake.h"
#include "core/pools/pool_components.h"
#include "pickups/pickup_templates.h"
#include "pickups/powerups.h"

namespace {

engine::Material* Colored(const std::string& name, engine::Color color) {
  static std::unordered_map<std::string, engine::Material*> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  engine::Material* m = engine::Material::Create("Quillrun/Standard");
  m->SetName(name);
  m->SetColor(color);
  made[name] = m;
  return m;
}

engine::GameObject* Flash(const char* name, engine::Color color, float scale, float lifetime) {
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  engine::GameObject* visual = engine::GameObject::Create("Visual", &root->transform());
  visual->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
  engine::Material* m = Colored(name, color);
  visual->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
  visual->transform().SetLocalScale(engine::Vector3::one * scale);
  root->AddComponent<DestroyObject>()->time = lifetime;
  return root;
}

EStatusEffect StatusOf(EPickup kind) {
  switch (kind) {
    case EPickup::Shield:
      return EStatusEffect::Shield;
    case EPickup::Rage:
      return EStatusEffect::Rage;
    default:
      return EStatusEffect::Haste;
  }
}

}  // namespace

void NukeEffect::Start() {
  radius = PowerupConstants::GetExplosionRadius();
  const engine::Vector3 centre = transform().position();
  // A plain visual is set to the blast's size; an explosion sphere grows to it by itself.
  if (engine::Transform* visual = transform().childCount() > 0 ? transform().GetChild(0) : nullptr)
    if (!visual->gameObject().GetComponent<ExplosionSphere>())
      visual->SetLocalScale(engine::Vector3::one * (2 * radius * sizeMultiplier));
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager) return;
  // Killing changes the registry; the victims are chosen first.
  std::vector<engine::Handle<Enemy>> victims;
  for (const auto& [id, handle] : manager->enemies) {
    Enemy* enemy = handle.get();
    if (!enemy || enemy->IsBoss() || enemy->IsDeadOrDyingNextFrame()) continue;
    if (enemy->enemyData && enemy->enemyData->nukeProtection) continue;
    if ((enemy->GetCenterPosition() - centre).sqrMagnitude() > radius * radius) continue;
    victims.push_back(handle);
  }
  for (engine::Handle<Enemy>& handle : victims) {
    if (Enemy* enemy = handle.get()) {
      enemy->Kill(damageSource);
      ++killed;
    }
  }
}

engine::GameObject* PickupEffectTemplates::Nuke() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("NukeEffect");
  // The blast sphere grows and fades; the kill reaches the whole radius, the sphere shows a tenth
  // of it across, not a screen-filling shell.
  engine::GameObject* visual = engine::GameObject::Create("Visual", &root->transform());
  visual->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
  static engine::Material* shell = [] {
    engine::Material* m = engine::Material::Create("Quillrun/Explosion");
    m->SetName("NukeExplosion");
    engine::Color c = MyColorUtility::PickupToColor(EPickup::Nuke);
    c.a = 0.6f;
    m->SetColor("_MainColor", c);
    return m;
  }();
  visual->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shell);
  auto* sphere = visual->AddComponent<Explosion>();
  sphere->sizeMultiplier = 0.2f;
  sphere->lifeTime = 1;
  sphere->shakePreset = PlayerCameraShake::Preset("explosion");
  root->AddComponent<NukeEffect>()->sizeMultiplier = 0.1f;
  root->AddComponent<DestroyObject>()->time = 1.5f;
  return root;
}

engine::GameObject* PickupEffectTemplates::Aura(EPickup kind) {
  engine::GameObject* root = engine::GameObject::CreateTemplate("Aura");
  auto* aura = root->AddComponent<StatusEffectPickup>();
  aura->ePickup = kind;
  aura->statusEffect = StatusOf(kind);
  engine::GameObject* ring = engine::GameObject::Create("Ring", &root->transform());
  ring->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cylinder);
  engine::Material* m = Colored(engine::Format("Aura{0}", kind), MyColorUtility::PickupToColor(kind));
  ring->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
  ring->transform().SetLocalScale({1.6f, 0.05f, 1.6f});
  return root;
}

void PickupEffectTemplates::Configure(EffectManager& hub) {
  hub.healthPickup = Flash("HealthEffect", MyColorUtility::PickupToColor(EPickup::Health), 1.5f, 0.6f);
  hub.nukePickup = Nuke();
  hub.magnetPickup = Flash("MagnetEffect", MyColorUtility::PickupToColor(EPickup::Magnet), 2, 0.6f);
  hub.stonksPickup = Flash("StonksEffect", MyColorUtility::PickupToColor(EPickup::Stonks), 1.5f, 0.6f);
  hub.shieldPickup = Aura(EPickup::Shield);
  hub.ragePickup = Aura(EPickup::Rage);
  hub.hastePickup = Aura(EPickup::Haste);
  hub.xpSkeletonBreakEffect = Flash("XpSkeletonBreak", {0.4f, 0.8f, 1, 1}, 1.5f, 1);
  hub.goldSkeletonBreakEffect = Flash("GoldSkeletonBreak", {1, 0.85f, 0.2f, 1}, 1.5f, 1);
  hub.pickupOrbFx = PickupTemplates::Orb();
}
