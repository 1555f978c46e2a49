/*
 * Lets the HUD read the run without knowing the classes behind it. Events are handed over as
 * addresses, so meters subscribe to the owners' own static events, while values come through small
 * reader functions called on demand. The usual path is to fetch the inventory first, then pass it
 * to a reader for its health, experience, gold or stats. Several owners hold the slots, so
 * installing, removing and checking have to stay in step.
 */
#include "run/boot/hud_hooks.h"

#include "core/effects/player_status_effects.h"
#include "fx/transition_ui.h"
#include "interactables/interactable_chest.h"
#include "interactables/interactables_status.h"
#include "interactables/portals.h"
#include "interactables/small_rewards.h"
#include "items/passives/combat_passives.h"
#include "pickups/money_utility.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "player/player_xp.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "ui/hud/alert_ui.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/hud_services.h"
#include "ui/hud/item_transfer_icons.h"
#include "ui/hud/shrine_information_ui.h"

namespace {

// Null outside a stage; every reader below that uses it checks for this before touching the
// player.
MyPlayer* StagePlayer() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->GetPlayer() : nullptr;
}

}  // namespace

void InstallHudHooks() {
  using H = HudServices;
  // These are pointers to static events, which outlive any single stage's player and inventory, so
  // they need no renewal when a stage changes.
  H::takeDamage = &PlayerHealth::A_TakeDamage;
  H::heal = &PlayerHealth::A_Heal;
  H::maxValuesChanged = &PlayerHealth::A_MaxValuesChanged;
  H::overhealUpdate = &PlayerHealth::A_OverhealUpdate;
  H::xpAdded = &PlayerXp::A_XpAdded;
  H::levelUp = &PlayerXp::A_LevelUp;
  H::goldChange = &PlayerInventory::A_GoldChange;
  H::chestPriceIncreased = &MoneyUtility::A_ChestPriceIncreased;
  H::weaponAdded = &WeaponInventory::A_WeaponAdded;
  H::weaponRemoved = &WeaponInventory::A_WeaponRemoved;
  AlertUi::bossSpawned = &InteractableBossSpawner::A_BossSpawned;
  ShrineInformationServices::names = [] {
    std::vector<std::string> out;
    for (const auto& [name, record] : InteractablesStatus::interactablesByName) out.push_back(name);
    return out;
  };
  // Gives used and total for one name, so 3 used out of 5 comes back as (3, 5). A name not in the
  // table gives nullopt, which differs from a known one with (0, 0).
  ShrineInformationServices::tally = [](const std::string& name) -> std::optional<std::pair<int, int>> {
    const auto it = InteractablesStatus::interactablesByName.find(name);
    if (it == InteractablesStatus::interactablesByName.end()) return std::nullopt;
    return std::pair<int, int>(it->second.numUsed, it->second.numTotal);
  };
  ShrineInformationServices::interactableUsed = &InteractablesStatus::A_InteractableUsed;
  ShrineInformationServices::interactableSpawned = &InteractablesStatus::A_InteractableSpawned;
  // These two are stored by value and not as pointers or callbacks, which is why the removal calls
  // clear() on them instead of assigning nullptr.
  ShrineInformationServices::cryptChests = InteractableChest::debugNameCrypt;
  ShrineInformationServices::cryptPots = InteractablePot::debugNameCrypt;

  H::playerInventory = []() -> PlayerInventory* {
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->GetPlayerInventory() : nullptr;
  };
  // This reader and the other ones taking a PlayerInventory, PlayerHealth or PlayerXp expect a
  // reference, so the caller must rule out a null pointer first.
  H::healthOf = [](const PlayerInventory& i) { return i.playerHealth.get(); };
  // Copies the six numbers into a HudHealth, so the HUD holds a snapshot that does not follow
  // later changes; it has to read again to see them.
  H::readHealth = [](const PlayerHealth& h) {
    HudHealth out;
    out.hp = h.hp;
    out.maxHp = h.maxHp;
    out.overheal = h.overheal;
    out.maxOverheal = h.maxOverheal;
    out.shield = h.shield;
    out.maxShield = h.maxShield;
    return out;
  };
  H::xpOf = [](const PlayerInventory& i) { return i.playerXp.get(); };
  H::xpTotal = [](const PlayerXp& x) { return x.xp; };
  H::xpLevel = [](const PlayerXp& x) { return x.level; };
  H::goldOf = [](const PlayerInventory& i) { return i.goldInt(); };
  H::statInventoryOf = [](const PlayerInventory& i) { return i.statInventory.get(); };
  H::statusEffectsOf = [](const PlayerInventory& i) { return i.statusEffects.get(); };
  H::chestPrice = [] { return MoneyUtility::GetChestPrice(); };
  H::dangerValue = []() -> std::optional<float> {
    PlayerEffects* effects = PlayerEffects::Instance.get();
    if (!effects) return std::nullopt;
    return effects->dangerValue;
  };
  // Needs both the player and the camera, as the view combines the camera's direction and position
  // with the player's position. With either one absent there is no partial result.
  H::cameraView = []() -> std::optional<H::CameraView> {
    MyPlayer* player = StagePlayer();
    PlayerCamera* camera = PlayerCamera::Instance.get();
    if (!player || !camera) return std::nullopt;
    return H::CameraView{camera->transform().forward(), camera->transform().position(),
                         player->transform().position()};
  };
  TransferIconServices::player = []() -> std::optional<TransferIconServices::PlayerPoint> {
    MyPlayer* player = StagePlayer();
    if (!player) return std::nullopt;
    return TransferIconServices::PlayerPoint{player->transform().position(), player->height};
  };
  // Only a missing player or inventory makes the whole answer empty. Beyond that each part is
  // optional: the has flags tell the reader which fields were filled, so a player without a
  // movement component still reports its weapons and input.
  H::aim = []() -> std::optional<HudAim> {
    MyPlayer* player = StagePlayer();
    if (!player || !player->inventory) return std::nullopt;
    HudAim out;
    const WeaponInventory* weapons = player->inventory->weaponInventory.get();
    out.hasWeaponInventory = weapons != nullptr;
    out.hasAimableWeapon = weapons && weapons->HasAimableWeapon();
    if (const PlayerInput* input = player->Input()) {
      out.hasInput = true;
      out.aiming = input->IsAiming();
    }
    if (const PlayerMovement* movement = player->Movement()) {
      out.hasMovement = true;
      // The movement state crosses as a plain int, so the receiving side depends on the numeric
      // order of that enum.
      out.movementState = static_cast<int>(movement->GetMovementState());
      out.speed = movement->GetSpeed();
    }
    return out;
  };
  H::stageTimeMax = [] {
    GameManager* gm = GameManager::Instance.get();
    // Zero means there is no stage, so a caller must not divide by this value unchecked.
    return gm ? gm->GetStageTimeMax() : 0.0f;
  };
  H::cinematicBarsShowing = [] {
    CinematicBars* bars = CinematicBars::Instance.get();
    return bars && bars->IsShowing();
  };
  H::isMarkedEnemy = [](const Enemy& enemy) { return PassiveAbilityBullseye::IsMarkedEnemy(&enemy); };
  ZapBar::findZapAbility = []() -> PassiveAbilityZooma* {
    MyPlayer* player = StagePlayer();
    // The cast gives null when the player's passive is of another kind, so a non-null result means
    // both that the passive exists and that it is a PassiveAbilityZooma, as chargeOf requires.
    return player && player->inventory ? dynamic_cast<PassiveAbilityZooma*>(player->inventory->passiveAbility.get())
                                       : nullptr;
  };
  ZapBar::chargeOf = [](const PassiveAbilityZooma& zap) { return zap.GetProgress(); };
}

// HudServices is emptied slot by slot here, so a slot newly set in InstallHudHooks has to be added
// to this list too, or it would keep its value after the removal.
void RemoveHudHooks() {
  using H = HudServices;
  H::takeDamage = nullptr;
  H::heal = nullptr;
  H::maxValuesChanged = nullptr;
  H::overhealUpdate = nullptr;
  H::xpAdded = nullptr;
  H::levelUp = nullptr;
  H::goldChange = nullptr;
  H::chestPriceIncreased = nullptr;
  H::weaponAdded = nullptr;
  H::weaponRemoved = nullptr;
  H::playerInventory = nullptr;
  H::healthOf = nullptr;
  H::readHealth = nullptr;
  H::xpOf = nullptr;
  H::xpTotal = nullptr;
  H::xpLevel = nullptr;
  H::goldOf = nullptr;
  H::statInventoryOf = nullptr;
  H::statusEffectsOf = nullptr;
  H::chestPrice = nullptr;
  H::dangerValue = nullptr;
  H::cameraView = nullptr;
  H::aim = nullptr;
  H::stageTimeMax = nullptr;
  H::cinematicBarsShowing = nullptr;
  H::isMarkedEnemy = nullptr;
  ZapBar::findZapAbility = nullptr;
  ZapBar::chargeOf = nullptr;
  AlertUi::bossSpawned = nullptr;
  TransferIconServices::player = nullptr;
  ShrineInformationServices::names = nullptr;
  ShrineInformationServices::tally = nullptr;
  ShrineInformationServices::interactableUsed = nullptr;
  ShrineInformationServices::interactableSpawned = nullptr;
  ShrineInformationServices::cryptChests.clear();
  ShrineInformationServices::cryptPots.clear();
}

bool HudHooksInstalled() {
  // isMarkedEnemy is tested on its own in addition to HudServices::Installed(). The slots on the
  // other classes are tested here as well, since the two Installed() calls answer for their own
  // classes.
  return HudServices::Installed() && HudServices::isMarkedEnemy && ZapBar::findZapAbility && ZapBar::chargeOf &&
         AlertUi::bossSpawned && TransferIconServices::player && ShrineInformationServices::Installed();
}
