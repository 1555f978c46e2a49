/*
 * Heals the player on a fixed beat of game time while they stand within a radius taken from the
 * held Beacon. Awake subscribes to the item events and Start does the first refresh; after that a
 * Beacon added or removed runs RefreshStats again, and FixedUpdate works from the radius and heal
 * stored there. OnDestroy has to take both subscriptions back, because the events are static and
 * outlive the zone.
 */
#include "items/healing_zone.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "items/amount_items.h"
#include "items/item_inventory.h"

void HealingZone::Awake() {
  ItemInventory::A_ItemAdded.Add(this, &HealingZone::OnItemAdded);
  ItemInventory::A_ItemRemoved.Add(this, &HealingZone::OnItemRemoved);
  subscribed_ = true;
}

void HealingZone::OnDestroy() {
  if (!subscribed_) return;
  ItemInventory::A_ItemAdded.Remove(this, &HealingZone::OnItemAdded);
  ItemInventory::A_ItemRemoved.Remove(this, &HealingZone::OnItemRemoved);
  subscribed_ = false;
}

void HealingZone::OnItemAdded(EItem eItem) {
  if (eItem == EItem::Beacon) RefreshStats();
}

void HealingZone::OnItemRemoved(EItem eItem, bool) {
  if (eItem == EItem::Beacon) RefreshStats();
}

void HealingZone::Start() {
  RefreshStats();
  // Lie on the ground below: a shrine on a slope gets a tilted circle.
  const engine::Vector3 from = transform().position() + engine::Vector3::up;
  engine::RaycastHit hit;
  // The ray starts 1 above the zone and is 2 long, so it finds ground down to 1 below; with no hit
  // the rotation stays. The tilt is applied on top of the existing rotation, which keeps the
  // heading.
  if (engine::Physics::Raycast(from, engine::Vector3::down, hit, 2, RunState::Masks().whatIsGround)) {
    transform().SetRotation(engine::Quaternion::FromToRotation(transform().up(), hit.normal) * transform().rotation());
  }
}

void HealingZone::RefreshStats() {
  ItemInventory* items = ItemInventory::PlayerItems();
  if (!items) {
    // Only a stage scene places zones, and it always has the player's items.
    engine::Log::Error("HealingZone: no player item inventory to read the Beacon from");
    return;
  }
  ItemBase* held = items->GetItem(EItem::Beacon);
  if (!held) {
    gameObject().SetActive(false);
    return;
  }
  // Set before the cast, so a held item of another class gets these values and not those of an
  // earlier refresh.
  radius = 5;
  healPerInterval = 1;
  if (auto* beacon = dynamic_cast<ItemBeacon*>(held)) {
    radius = beacon->GetRadius();
    healPerInterval = beacon->GetHealingPerInterval();
  }
  transform().SetLocalScale(engine::Vector3::one * radius);
}

void HealingZone::FixedUpdate() {
  if (MyTime::time < nextHealTime) return;
  // The beat is used up before the player is looked up: one missed at 10.0 s is followed by the
  // next at 10.5 s.
  nextHealTime = MyTime::time + healInterval;
  const std::optional<engine::Vector3> player = RunState::StagePlayerPosition();
  if (!player) return;
  if (engine::Vector3::Distance(*player, transform().position()) <= radius) ItemPlayer::Heal(healPerInterval, true);
}

engine::GameObject* HealingZone::CreateTemplate() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("HealingZone");
  root->AddComponent<HealingZone>();
  static engine::Material* material = [] {
    engine::Material* m = engine::Material::Create("Quillrun/UnlitTransparent");
    m->SetName("HealingZone");
    m->SetColor({0.35f, 1.0f, 0.45f, 0.35f});
    return m;
  }();
  // The primitive cylinder is 1 across and 2 high: 2 across and a sliver high makes a disc of radius 1.
  engine::GameObject* disc = engine::GameObject::Create("Circle", &root->transform());
  disc->transform().SetLocalScale({2, 0.02f, 2});
  // Half the disc's height is 0.02, so this lift puts its underside on the ground. At radius 5 the
  // root scales both alike: 10 across and still resting there.
  disc->transform().SetLocalPosition({0, 0.02f, 0});
  disc->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cylinder);
  disc->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return root;
}
