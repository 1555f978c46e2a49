#include "combat/aura_attacks.h"

#include "combat/combat_context.h"
#include "combat/weapon_base.h"
#include "core/data/data_services.h"
#include "core/data/weapon_data.h"
#include "core/stats/player_stats_new.h"
#include "core/time/my_time.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"

// ---- ConstantAttack -------------------------------------------------------------------------------

void ConstantAttack::Set(WeaponBase* weapon) {
  weaponBase = weapon;
  Init();
}

void ConstantAttack::Awake() {
  if (statToken_) return;
  statToken_ = PlayerStatsNew::A_StatUpdate.AddLambda([this](EStat stat) { OnStatUpdate(stat); });
  weaponStatToken_ = WeaponBase::A_WeaponStatUpdate.AddLambda(
      [this](EStat stat, EWeapon weapon) { OnWeaponStatUpdate(stat, weapon); });
}

void ConstantAttack::OnDestroy() {
  if (!statToken_) return;
  PlayerStatsNew::A_StatUpdate.RemoveToken(statToken_);
  WeaponBase::A_WeaponStatUpdate.RemoveToken(weaponStatToken_);
  statToken_ = weaponStatToken_ = 0;
}

// ---- AuraAttacks ----------------------------------------------------------------------------------

void AuraAttacks::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  // The events the holder heard at Awake are the ones it leaves, even if the hooks change since.
  events_ = {weaponAddedEvent, weaponRemovedEvent, weaponToggledEvent};
  inventoryEvent_ = inventoryInitializedEvent;
  if (events_[0]) tokens_[0] = events_[0]->AddLambda([this](WeaponBase* w) { OnWeaponAdded(w); });
  if (events_[1]) tokens_[1] = events_[1]->AddLambda([this](WeaponBase* w) { OnWeaponRemoved(w); });
  if (events_[2]) tokens_[2] = events_[2]->AddLambda([this](WeaponBase* w) { OnWeaponToggle(w); });
  if (inventoryEvent_)
    tokens_[3] = inventoryEvent_->AddLambda([this](PlayerInventory* i) { OnInventoryInitialized(i); });
}

void AuraAttacks::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  for (int i = 0; i < 3; ++i)
    if (events_[i]) events_[i]->RemoveToken(tokens_[i]);
  if (inventoryEvent_) inventoryEvent_->RemoveToken(tokens_[3]);
}

void AuraAttacks::Start() {
  // Weapons carried over from the previous stage get their objects now.
  Refresh();
  transform().SetParent(nullptr, true);
}

void AuraAttacks::OnInventoryInitialized(PlayerInventory* inventory) {
  (void)inventory;
  Refresh();
}

void AuraAttacks::Refresh() {
  heldScratch_.clear();
  if (!heldWeapons || !heldWeapons(heldScratch_)) return;
  // A copy: adding may run code that asks for the held weapons again.
  const std::vector<WeaponBase*> held = heldScratch_;
  for (WeaponBase* weapon : held) OnWeaponAdded(weapon);
}

void AuraAttacks::OnWeaponAdded(WeaponBase* weaponBase) {
  // A switched-off weapon gets no standing attack either: a refresh (a new stage) walks every
  // held weapon, and would otherwise bring back one the player has switched off.
  if (!weaponBase || !weaponBase->weaponData || !weaponBase->weaponData->isAura || !weaponBase->enabled)
    return;
  heldScratch_.clear();
  if (!heldWeapons || !heldWeapons(heldScratch_)) return;
  const EWeapon kind = weaponBase->weaponData->eWeapon;
  if (auto it = auras.find(kind); it != auras.end() && it->second) return;
  CombatPlayer player;
  // A player without a feet marker (the headless stage's) holds them at its feet position.
  if (!CombatContext::Player(player) || (!player.feet && !player.transform)) return;
  engine::Transform* holder = player.feet ? player.feet : player.transform;
  engine::GameObject* attackTemplate =
      DataServices::findTemplate ? DataServices::findTemplate(weaponBase->weaponData->attack) : nullptr;
  if (!attackTemplate) {
    engine::Log::Error("AuraAttacks: weapon {0} has no attack template \"{1}\"", kind,
                       weaponBase->weaponData->attack);
    return;
  }
  engine::GameObject* made = engine::Instantiate(*attackTemplate, holder, false);
  if (!made) return;
  made->SetActive(true);
  made->transform().SetLocalPosition(engine::Vector3::up * 0.01f);
  if (!player.feet) made->transform().SetPosition(player.feetPosition + engine::Vector3::up * 0.01f);
  ConstantAttack* attack = made->GetComponent<ConstantAttack>();
  if (!attack) {
    engine::Log::Error("AuraAttacks: the attack template of weapon {0} has no ConstantAttack", kind);
    engine::Destroy(made);
    return;
  }
  auras[kind] = attack;
  attack->Set(weaponBase);
  if (kind == EWeapon::Aegis) aegisAttack = attack;
}

void AuraAttacks::OnWeaponRemoved(WeaponBase* weaponBase) {
  if (!weaponBase || !weaponBase->weaponData) return;
  auto it = auras.find(weaponBase->weaponData->eWeapon);
  if (it == auras.end()) return;
  if (ConstantAttack* attack = it->second.get()) {
    // Off at once, so a toggle back on within the frame never finds two objects at work.
    attack->gameObject().SetActive(false);
    engine::Destroy(&attack->gameObject());
  }
  if (it->first == EWeapon::Aegis) aegisAttack = {};
  auras.erase(it);
}

void AuraAttacks::OnWeaponToggle(WeaponBase* weaponBase) {
  if (!weaponBase) return;
  if (weaponBase->enabled)
    OnWeaponAdded(weaponBase);
  else
    OnWeaponRemoved(weaponBase);
}

engine::Vector3 AuraAttacks::GroundAxis(engine::Vector3 origin, engine::Vector3 fallback, int groundMask) {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin + engine::Vector3::up, engine::Vector3::down, hit, 51.0f, groundMask))
    return fallback;
  const engine::Collider* collider = hit.collider();
  if (collider && collider->CompareTag("CameraIgnore")) return fallback;
  return hit.normal;
}

void AuraAttacks::LateUpdate() {
  CombatPlayer player;
  if (!CombatContext::Player(player) || !player.model) return;
  const engine::Vector3 up = player.model->up();
  engine::Vector3 groundUp = up;
  if (auras.contains(EWeapon::Aura) && player.standsOnGround && CombatContext::HasStage())
    groundUp = GroundAxis(player.model->position(), up, CombatContext::Layers().whatIsGround);
  // Set afresh each frame from the game clock: the angle grows with game time and stands still
  // while the game is paused.
  const float angle = MyTime::time * 20.0f;
  for (auto& [kind, handle] : auras) {
    ConstantAttack* attack = handle.get();
    if (!attack || attack->IsManualRotation()) continue;
    const engine::Vector3 axis = kind == EWeapon::Aura ? groundUp : up;
    engine::Transform& t = attack->transform();
    t.SetUp(axis);
    t.Rotate(axis, angle * attack->GetAuraRotationSpeed(), engine::Space::World);
  }
}
