/*
 * Builds the template objects that the stage's pickups, coins and effects are copied from, out of
 * primitive meshes and coloured materials. The collectable orbs start from a shared root that
 * carries the trigger collider and the Pickup component, and each builder then adds its looks and
 * wires the handles its component needs. Coins, silver and bursts have no collider or Pickup here.
 * Materials come from one cache by name, so building the templates again reuses them. The player's
 * pickup sphere is the exception: it is created directly as a child of the given player.
 */
#include "pickups/pickup_templates.h"

#include <string>
#include <unordered_map>

#include "core/util/my_color_utility.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "pickups/powerups.h"
#include "world/world_volumes.h"

#include "ui/hud/minimap.h"
namespace {

// Materials live as long as the program; each stage's templates share them.
engine::Material* Colored(const char* name, engine::Color color) {
  // The name alone is the key: a second call with the same name and another colour gets the first
  // material, colour unchanged. Each look therefore needs its own name.
  static std::unordered_map<std::string, engine::Material*> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  engine::Material* m = engine::Material::Create("Quillrun/Standard");
  made[name] = m;
  m->SetName(name);
  m->SetColor(color);
  m->SetEnableInstancing(true);  // hundreds of orbs draw in one call
  return m;
}

// The scale goes on the new child, not on the parent, so resizing a visual leaves the root's
// collider radius as it was set.
engine::MeshRenderer* Visual(engine::GameObject& parent, const char* name, engine::PrimitiveType shape,
                             engine::Material* material, float scale) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent.transform());
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(shape);
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(material);
  go->transform().SetLocalScale(engine::Vector3::one * scale);
  return renderer;
}

engine::GameObject* PickupRoot(const char* name, EPickup kind) {
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  // NameToLayer gives a negative number for a layer that isn't defined; the root then keeps its
  // default layer.
  if (int layer = engine::LayerMask::NameToLayer("Pickup"); layer >= 0) root->SetLayer(layer);
  auto* sphere = root->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(PickupTemplates::pickupColliderRadius);
  // As a trigger the sphere reports overlaps through Pickup::OnTriggerStay and doesn't push bodies
  // away.
  sphere->SetIsTrigger(true);
  auto* pickup = root->AddComponent<Pickup>();
  pickup->ePickup = kind;
  pickup->collider = sphere;
  return root;
}

}  // namespace

engine::GameObject* PickupTemplates::Xp() {
  engine::GameObject* root = PickupRoot("XpPickup", EPickup::Xp);
  auto* looks = root->AddComponent<XpVisuals>();
  looks->pickup = root->GetComponent<Pickup>();
  // The orb's own scale is the tier's (1, 1.25, 1.5); the glow above it sizes it once.
  engine::GameObject* glow = engine::GameObject::Create("Glow", &root->transform());
  // Scales multiply down the hierarchy: a middle-tier orb ends up at 0.35 x 1.25 = 0.4375. Keeping
  // the base size on this parent lets the tier scale be set outright on the orb without losing it.
  glow->transform().SetLocalScale(engine::Vector3::one * 0.35f);
  looks->ps = Visual(*glow, "Orb", engine::PrimitiveType::Sphere, Colored("XpOrb", {1, 1, 1, 1}), 1);
  return root;
}

engine::GameObject* PickupTemplates::Gold() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("GoldCoin");
  // The coin's behaviour is all in MoneyFlying, which gets the renderer of the visual through ps.
  auto* coin = root->AddComponent<MoneyFlying>();
  coin->ps = Visual(*root, "Coin", engine::PrimitiveType::Cylinder, Colored("Coin", {1, 0.85f, 0.2f, 1}), 0.4f);
  return root;
}

engine::GameObject* PickupTemplates::Silver() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("SilverSpark");
  root->AddComponent<SilverFlying>();
  Visual(*root, "Spark", engine::PrimitiveType::Sphere, Colored("Silver", {0.85f, 0.9f, 1, 1}), 0.3f);
  return root;
}

engine::GameObject* PickupTemplates::Powerup() {
  // Health is only a starting kind; GenericPowerupPrefab::Set writes the real one into the Pickup
  // each time the object is dressed.
  engine::GameObject* root = PickupRoot("PowerupPickup", EPickup::Health);
  Pickup* pickup = root->GetComponent<Pickup>();
  // The Pickup copy constructor carries floatOffset over, so setting it once on the template is
  // enough for its copies to bob by 0.3 instead of the default 0.25.
  pickup->floatOffset = 0.3f;
  auto* prefab = root->AddComponent<GenericPowerupPrefab>();
  prefab->pickup = pickup;
  prefab->ps = Visual(*root, "Glow", engine::PrimitiveType::Sphere, Colored("PowerupGlow", {1, 1, 1, 1}), 0.8f);
  prefab->iconRenderer = Visual(*root, "Icon", engine::PrimitiveType::Cube, Colored("PowerupIcon", {1, 1, 1, 1}), 0.45f);
  prefab->iconRenderer->transform().SetLocalPosition({0, 0.75f, 0});
  prefab->minimapRenderer = Visual(*root, "Minimap", engine::PrimitiveType::Quad, Colored("PowerupMinimap", {1, 1, 1, 1}), 1);
  prefab->minimapRenderer->transform().SetLocalPosition({0, 8, 0});
  prefab->minimapRenderer->gameObject().SetLayer(MinimapLayer());  // drawn by the minimap camera only
  // These materials serve twice in GenericPowerupPrefab::Set: the minimap quad takes the material
  // itself, while the icon cube keeps PowerupIcon and only borrows the texture and colour. A new
  // powerup kind needs a material here and a case in GetMinimapMaterial.
  auto icon = [](EPickup kind, const char* name) { return Colored(name, MyColorUtility::PickupToColor(kind)); };
  prefab->hpMaterial = icon(EPickup::Health, "IconHealth");
  prefab->nukeMaterial = icon(EPickup::Nuke, "IconNuke");
  prefab->timeFreezeMaterial = icon(EPickup::Time, "IconTime");
  prefab->shieldMaterial = icon(EPickup::Shield, "IconShield");
  prefab->rageMaterial = icon(EPickup::Rage, "IconRage");
  prefab->hasteMaterial = icon(EPickup::Haste, "IconHaste");
  prefab->stonksMaterial = icon(EPickup::Stonks, "IconStonks");
  prefab->magnetMaterial = icon(EPickup::Magnet, "IconMagnet");
  return root;
}

engine::GameObject* PickupTemplates::PickupFlash() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("PickupFlash");
  root->AddComponent<PickupEffect>();
  Visual(*root, "Flash", engine::PrimitiveType::Sphere, Colored("PickupFlash", {1, 1, 0.8f, 1}), 0.6f);
  return root;
}

engine::GameObject* PickupTemplates::GoldBurst() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("GoldBurst");
  Visual(*root, "Burst", engine::PrimitiveType::Sphere, Colored("GoldBurst", {1, 0.8f, 0.1f, 1}), 1.2f);
  return root;
}

engine::GameObject* PickupTemplates::Orb() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("PowerupOrb");
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->SetMass(1);
  auto* sphere = root->AddComponent<engine::SphereCollider>();
  // Unlike the pickups' sphere this one stays solid, because PickupOrb learns of its landing from
  // OnCollisionEnter, which a trigger wouldn't raise.
  sphere->SetRadius(0.3f);
  auto* orb = root->AddComponent<PickupOrb>();
  orb->rb = body;
  orb->trail = Visual(*root, "Trail", engine::PrimitiveType::Sphere, Colored("OrbTrail", {1, 1, 1, 1}), 0.6f);
  engine::GameObject* hit = engine::GameObject::Create("HitEffect", &root->transform());
  Visual(*hit, "Ring", engine::PrimitiveType::Cylinder, Colored("OrbHit", {1, 1, 1, 1}), 1.0f);
  // The ring starts hidden, and the orb holds a handle to it so that it can be shown later.
  hit->SetActive(false);
  orb->hitEffect = hit;
  return root;
}

engine::GameObject* PickupTemplates::AttachDetectPickups(engine::GameObject& player) {
  engine::GameObject* go = engine::GameObject::Create("DetectPickups", &player.transform());
  go->SetTag(kPlayerTag);
  go->SetLayer(player.layer());
  auto* sphere = go->AddComponent<engine::SphereCollider>();
  sphere->SetIsTrigger(true);
  // A starting radius only; DetectPickups holds the collider through its handle and sets the
  // radius from the stat.
  sphere->SetRadius(1);
  go->AddComponent<DetectPickups>()->collider = sphere;
  return go;
}
