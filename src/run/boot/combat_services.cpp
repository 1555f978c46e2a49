/*
 * Connects combat code to the stage, the player, the pools and the effects by filling the
 * CombatContext::services table and static hooks on the weapon, aura, health and template classes.
 * The callbacks find their objects when they run, with StagePlayer as the shared way to the
 * player, so installing needs no stage. An absent object is reported by false or null, or the call
 * does nothing, and combat must check for that. The three hit callbacks meet in ShowHit.
 * RemoveCombatServices undoes the table and the static hooks together.
 */
#include "run/boot/combat_services.h"

#include "combat/aegis_attack.h"
#include "combat/aura_attacks.h"
#include "combat/combat_context.h"
#include "combat/firefield.h"
#include "combat/projectile_base.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_passive.h"
#include "core/stats/stat_inventory.h"
#include "progression/saves/my_stats.h"
#include "combat/weapon_templates.h"
#include "combat/weapon_utility.h"
#include "core/data/data_services.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/boot/weapon_fx.h"
#include "core/time/my_time.h"
#include "fx/attack_muzzle.h"
#include "fx/audio/random_sfx.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "fx/rotate_object_randomly.h"
#include "fx/fx_utility.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_renderer.h"
#include "player/player_input.h"
#include "ui/hud/crosshair_ui.h"
#include "engine/render/render.h"
#include "player/player_health.h"
#include "core/run_state/run_state.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"

namespace {

// The game manager's player comes first; the player singleton is used when there is no manager or
// the manager has no player yet. The result can still be null, so callers test it.
MyPlayer* StagePlayer() {
  if (GameManager* gm = GameManager::Instance.get())
    if (MyPlayer* player = gm->GetPlayer()) return player;
  return MyPlayer::Instance.get();
}

// The muzzle object follows the projectile that fired; one per attack, made on its first flash.
void MuzzleFlash(WeaponAttack& attack, ProjectileBase& projectile) {
  engine::GameObject* muzzleTemplate = attack.prefabMuzzle.get();
  // The weapon is dereferenced for the cooldown and for the burst values below, so an attack
  // without one stops here.
  if (!muzzleTemplate || !attack.weaponBase) return;
  // This comes after the test above, so an attack with nothing to show does not touch its weapon
  // kind's cooldown.
  if (!FxUtility::TryUseMuzzleCooldown(attack.weaponBase->weaponData->eWeapon, attack.muzzleCooldown)) return;
  const engine::Transform& at = projectile.transform();
  AttackMuzzle* muzzle = nullptr;
  if (engine::GameObject* existing = attack.muzzle.get()) {
    // The kept muzzle may have been switched off since its last flash; it is switched on before it
    // is moved and played.
    if (!existing->activeSelf()) existing->SetActive(true);
    existing->transform().SetPositionAndRotation(at.position(), at.rotation());
    muzzle = existing->GetComponent<AttackMuzzle>();
  } else if (engine::GameObject* made = engine::Instantiate(*muzzleTemplate, at.position(), at.rotation())) {
    attack.muzzle = made;
    muzzle = made->GetComponent<AttackMuzzle>();
    // Quantity and burst interval are set here only when the muzzle is made. Later flashes reuse
    // the object without setting them again; WeaponAttack::setMuzzle is the hook that changes them
    // afterwards.
    if (muzzle)
      muzzle->Set(WeaponUtility::GetAttackQuantity(*attack.weaponBase),
                  WeaponUtility::GetBurstInterval(*attack.weaponBase));
  }
  // Still null when the instantiation gave nothing or the object has no AttackMuzzle component.
  if (muzzle) muzzle->Play();
}

// Player health blocks a hit with the aegis weapon's standing attack while one is up.
class HeldAegis : public IAegisShield {
 public:
  // Held by handle and checked in both methods: with an empty handle IsActive gives false and
  // UseShield does nothing.
  engine::Handle<AegisAttack> attack;
  bool IsActive() const override { return attack && attack->IsActive(); }
  void UseShield(engine::Vector3 blockPoint) override {
    if (AegisAttack* a = attack.get()) a->UseShield(blockPoint);
  }
};

// Hands out one static adapter, re-aimed at the current aegis attack on each successful call. The
// caller does not own the pointer, and one kept from an earlier call follows the newest target.
// Null means there is no player, no aura attacks or no aegis attack; a non-null result may still
// be inactive, so IsActive has to be asked before the shield is used.
IAegisShield* FindAegisShield() {
  static HeldAegis held;
  MyPlayer* player = StagePlayer();
  AuraAttacks* auras = player ? player->playerConstantAttacks.get() : nullptr;
  auto* aegis = auras ? dynamic_cast<AegisAttack*>(auras->aegisAttack.get()) : nullptr;
  if (!aegis) return nullptr;
  held.attack = aegis;
  return &held;
}

// The effect hub's hit effect: from the stage's pool for the source (made from the template, else
// the stage's default hit), placed at the hit and facing back along the movement. Nothing without
// the hub, the pools or a free effect.
void ShowHit(engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, EWeapon weapon,
             engine::GameObject* hitEffect, bool useSfx) {
  // By the weapon: the hub names it from its cache, so a hit builds no text.
  if (EffectManager* hub = EffectManager::Instance.get()) hub->EnemyHitEffect(hitPos, moveDir, hitEnemy, weapon, hitEffect, useSfx);
}

}  // namespace

void InstallCombatServices() {
  CombatServices& s = CombatContext::services;
  // False leaves the caller's layers as they were; the masks are written only when a game manager
  // is there.
  s.stageLayers = [](CombatLayers& layers) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return false;
    layers.whatIsGround = gm->whatIsGround;
    layers.whatIsEnemy = gm->whatIsEnemy;
    layers.whatIsProjectileRaycast = gm->whatIsProjectileRaycast;
    layers.whatIsProjectileObstruction = gm->whatIsProjectileObstruction;
    return true;
  };
  // Builds the snapshot in two passes: the player's own transform gives usable values first, then
  // the movement's camera and orientation replace them where they exist. Without a movement
  // component, the ground, velocity, wish direction and hasMovement fields keep what the caller
  // passed in, so the caller should start from a fresh CombatPlayer.
  s.player = [](CombatPlayer& out) {
    MyPlayer* player = StagePlayer();
    if (!player) return false;
    out.transform = &player->transform();
    out.cameraRotation = player->transform().rotation();
    out.modelForward = player->transform().forward();
    out.modelRotation = player->transform().rotation();
    out.feetPosition = player->GetFeetPosition();
    out.height = player->height;
    out.feet = player->feet.get();
    if (PlayerMovement* movement = player->playerMovement.get()) {
      if (engine::Transform* cam = movement->playerCam.get()) out.cameraRotation = cam->rotation();
      // Aim and body facing are separate: the camera sets cameraRotation only, while the
      // orientation sets the model's forward, rotation and transform.
      if (engine::Transform* orientation = movement->orientation.get()) {
        out.modelForward = orientation->forward();
        out.modelRotation = orientation->rotation();
        out.model = orientation;
      }
      // The player's own feet transform wins; the movement's is used only when that one is
      // missing.
      if (!out.feet) out.feet = movement->feet.get();
      // The grounded flag alone is not enough, since grinding or wall climbing also rules out
      // standing on the ground.
      out.standsOnGround = movement->grounded && !movement->IsGrinding() && !movement->IsWallClimbing();
      out.velocity = movement->GetVelocity();
      out.wishDir = movement->GetWishDir();
      out.hasMovement = true;
      // A normal of almost no length has no usable direction, so groundNormal then keeps its
      // earlier value. The limit is on the squared length: 1e-10 stands for a length of 1e-5. A
      // normal of (0, 2, 0) has squared length 4 and is stored as (0, 1, 0); a zero vector is
      // skipped.
      if (movement->normalVector.sqrMagnitude() > 1e-10f) out.groundNormal = movement->normalVector.normalized();
    }
    if (PlayerRenderer* renderer = player->playerRenderer.get()) out.hips = renderer->hips.get();
    out.width = player->width;
    return true;
  };
  s.statusEffects = []() -> PlayerStatusEffects* {
    MyPlayer* player = StagePlayer();
    return player && player->inventory ? player->inventory->statusEffects.get() : nullptr;
  };
  // The result tells whether the item pass ran at all; on false the damage and the modifier are
  // unchanged.
  s.preAttack = [](DamageContainer& dc, StatComponents& modifier) {
    ItemInventory* items = ItemInventory::PlayerItems();
    if (!items) return false;
    items->PreAttack(dc, modifier);
    return true;
  };
  // Null when there is no pool manager, so the caller has to check before using the attack.
  s.takeAttack = [](const WeaponBase& weapon) -> WeaponAttack* {
    PoolManager* pools = PoolManager::Instance.get();
    return pools ? pools->GetAttack(weapon) : nullptr;
  };
  s.returnAttack = [](WeaponAttack& attack) {
    if (PoolManager* pools = PoolManager::Instance.get()) pools->ReturnAttack(attack);
  };
  s.takeProjectile = [](const WeaponAttack& attack) -> ProjectileBase* {
    PoolManager* pools = PoolManager::Instance.get();
    return pools ? pools->GetProjectile(attack) : nullptr;
  };
  s.returnProjectile = [](const WeaponAttack& attack, engine::GameObject& projectile) {
    if (PoolManager* pools = PoolManager::Instance.get()) pools->ReturnProjectile(attack, projectile);
  };
  s.muzzleFlash = &MuzzleFlash;
  WeaponAttack::setMuzzle = [](engine::GameObject& muzzle, int quantity, float burstInterval) {
    if (AttackMuzzle* m = muzzle.GetComponent<AttackMuzzle>()) m->Set(quantity, burstInterval);
  };
  // Without a save manager or a loaded config, the defaults of TargetingSettings stand.
  s.targetingSettings = [] {
    TargetingSettings settings;
    if (SaveManager* saves = SaveManager::Instance; saves && saves->config) {
      settings.randomEnemyTargeting = saves->config->cfGameSettings.random_enemy_targeting;
      settings.enemyTargetingMode = saves->config->cfGameSettings.enemy_targeting_mode;
    }
    return settings;
  };
  // Both numbers are written together or not at all; on false hp and maxHp keep the caller's
  // values.
  s.playerCombinedHealth = [](int& hp, int& maxHp) {
    MyPlayer* player = StagePlayer();
    PlayerHealth* health = player && player->inventory ? RunState::InventoryHealth(*player->inventory) : nullptr;
    if (!health) return false;
    hp = health->GetCombinedHp();
    maxHp = health->GetCombinedMaxHp();
    return true;
  };
  // The return value says whether the player is aiming, and hasCamera whether the ray was filled.
  // True with hasCamera false means aiming without a main camera, with the ray untouched; on false
  // neither output has been written.
  s.aimRay = [](engine::Ray& ray, bool& hasCamera) {
    MyPlayer* player = StagePlayer();
    PlayerInput* input = player ? player->Input() : nullptr;
    if (!input || !input->IsAiming()) return false;
    engine::Camera* camera = engine::Camera::main();
    hasCamera = camera != nullptr;
    if (camera) ray = camera->ScreenPointToRay(CrosshairUi::GetCrosshairRaycastPosition());
    return true;
  };
  s.enemyHitEffect = [](engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, EWeapon weapon,
                        engine::GameObject* hitEffect, bool useSfx) {
    ShowHit(hitPos, moveDir, hitEnemy, weapon, hitEffect, useSfx);
  };
  // This hook receives the attack instead of a weapon kind, so kind and hit template are read from
  // it. An attack without a weapon shows no hit.
  WeaponAttack::enemyHitEffect = [](engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy,
                                    const WeaponAttack& attack, bool useSfx) {
    if (!attack.weaponBase) return;
    ShowHit(hitPos, moveDir, hitEnemy, attack.weaponBase->weaponData->eWeapon, attack.prefabHit.get(), useSfx);
  };
  // Fire fields bring no hit template, so null is passed on.
  Firefield::enemyHitEffect = [](engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy, EWeapon weapon,
                                 bool useSfx) {
    ShowHit(hitPos, moveDir, hitEnemy, weapon, nullptr, useSfx);
  };
  s.useWeaponFxCooldown = &FxUtility::TryUseWeaponCooldown;
  // Needs both the pools and an effect to copy; otherwise null, and the caller has nothing to
  // play.
  s.projectileDoneFx = [](std::string_view key, engine::GameObject* effect) -> engine::GameObject* {
    PoolManager* pools = PoolManager::Instance.get();
    return pools && effect ? pools->GetProjectileDoneFx(std::string(key), effect) : nullptr;
  };
  s.playMuzzle = [](engine::GameObject& muzzle) {
    if (AttackMuzzle* m = muzzle.GetComponent<AttackMuzzle>()) (void)m->Play();
  };
  // An effect player, or a bare sound object (the axe's throw, the aegis' use and regrowth).
  s.playEffect = [](engine::GameObject& effect) {
    // An object with both components plays only its effect player; the bare sound is the second
    // choice.
    if (EffectPlayer* player = effect.GetComponent<EffectPlayer>()) (void)player->Play();
    else if (RandomSfx* sfx = effect.GetComponent<RandomSfx>()) sfx->Play(0, 1);
  };
  // Combat's templates cannot carry the effects' spinner, so a spinner object gets one on its
  // first spin.
  s.findNewRotation = [](engine::GameObject& spinner) {
    RotateObjectRandomly* rotate = spinner.GetComponent<RotateObjectRandomly>();
    if (!rotate) rotate = spinner.AddComponent<RotateObjectRandomly>();
    rotate->FindNewRotation();
  };
  // These two are plain function addresses and need no stage object. Dress is in place before
  // AlwaysManager::Awake goes on to load the content and the weapon effects.
  DataServices::findTemplate = &WeaponTemplates::Find;
  WeaponTemplates::dress = &WeaponFx::Dress;
  // Addresses of the static events are handed over, not copies, so a subscription made through
  // them reaches the real event. They are set back to null on removal.
  AuraAttacks::weaponAddedEvent = &WeaponInventory::A_WeaponAdded;
  AuraAttacks::weaponRemovedEvent = &WeaponInventory::A_WeaponRemoved;
  AuraAttacks::weaponToggledEvent = &WeaponInventory::A_WeaponToggled;
  AuraAttacks::inventoryInitializedEvent = &MyPlayer::A_PlayerInventoryInitialized;
  PlayerHealth::findAegisShield = &FindAegisShield;
  // Appends to the caller's list without clearing it. The pointers are borrowed: the inventory
  // keeps the weapons, so the list should not outlive a change to it. True with nothing added
  // means an empty inventory, while false means there was none to read.
  AuraAttacks::heldWeapons = [](std::vector<WeaponBase*>& weapons) {
    MyPlayer* player = StagePlayer();
    if (!player || !player->inventory || !player->inventory->weaponInventory) return false;
    for (auto& [kind, weapon] : player->inventory->weaponInventory->weapons) {
      (void)kind;
      weapons.push_back(weapon.get());
    }
    return true;
  };
  WeaponPassiveBloodMagic::playerStatInventory = []() -> StatInventory* {
    MyPlayer* player = StagePlayer();
    return player && player->inventory ? player->inventory->statInventory.get() : nullptr;
  };
  // Goes straight to the lifetime statistics and bypasses TrackStats::AddValue, so the run's
  // totals do not count it.
  WeaponPassiveBloodMagic::addLifetimeStat = [](const std::string& statistic, float value) {
    (void)MyStats::AddValue(statistic, value);
  };
}

// Assigning a fresh table resets its slots at once, including ones added later. The static hooks
// on other classes lie outside the table, so each needs its own line here when one is added above.
void RemoveCombatServices() {
  CombatContext::services = CombatServices{};
  AuraAttacks::weaponAddedEvent = AuraAttacks::weaponRemovedEvent = AuraAttacks::weaponToggledEvent = nullptr;
  AuraAttacks::inventoryInitializedEvent = nullptr;
  AuraAttacks::heldWeapons = nullptr;
  PlayerHealth::findAegisShield = nullptr;
  WeaponAttack::setMuzzle = nullptr;
  WeaponAttack::enemyHitEffect = nullptr;
  Firefield::enemyHitEffect = nullptr;
  DataServices::findTemplate = nullptr;
  WeaponTemplates::dress = nullptr;
  WeaponPassiveBloodMagic::playerStatInventory = nullptr;
  WeaponPassiveBloodMagic::addLifetimeStat = nullptr;
}
