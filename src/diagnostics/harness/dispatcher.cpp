// The stage diagnostic dispatcher: 12 s of real time after the creation step it reports the
// player, camera, waves and health, starts the probes that need the player in their fixed order,
// runs its inline checks and subscribes its loggers, all within one frame; only the enemy spawn
// check waits again (2 s) before its movement line.
#include <algorithm>
#include <climits>
#include <string>

#include "combat/enemy_targeting.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/data/unlockable_base.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/inline_checks.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/harness/stage_harness.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_renderer.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "ui/menus/character_menu.h"
#include "world/grass_chunk_manager.h"
#include "world/map_generation_controller.h"
#include "world/stage_objects.h"

using engine::Vector3;

namespace {

// Lets the log lines name an object that may be absent: null reads "none". Handles have to be
// passed as raw pointers.
template <class T>
std::string NameOr(const T* object) {
  return object ? std::string(object->name()) : std::string("none");
}

// The enemy manager's registered enemy with the lowest id, so the pick does not hang on hashing.
Enemy* FirstRegisteredEnemy() {
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!manager) return nullptr;
  // Stays null when the manager holds no enemy that can still be reached, which the weapon probe
  // accepts and logs as "none".
  Enemy* first = nullptr;
  uint32_t firstId = UINT32_MAX;
  for (auto& [id, handle] : manager->enemies)
    if (Enemy* enemy = handle.get(); enemy && id < firstId) {
      // Only entries whose handle still yields an enemy compete. With ids 7, 3 and 9 the result is
      // 3, whatever order the container is walked in.
      first = enemy;
      firstId = id;
    }
  return first;
}

// Dereferences availableItems without a test, so it may only be called once that is known to be
// set, as the dispatcher does.
void ItemPoolsLine() {
  std::string text;
  for (const auto& [rarity, items] : *RunUnlockables::availableItems) {
    // The separator goes in front of each entry but the first, so the list has no trailing comma.
    if (!text.empty()) text += ", ";
    text += engine::Format("{0}={1}", rarity, static_cast<int>(items.size()));
  }
  engine::Log::Info("Original item pools: {0}", text);
}

void DeathCheck(MyPlayer& player) {
  engine::Log::Info("Original death probe: applying lethal external damage");
  // Without an inventory or a health object, the announcement above is all that happens and no
  // damage is dealt.
  if (!player.inventory || !player.inventory->playerHealth) return;
  player.inventory->playerHealth->DamagePlayerExternal(10000, 0, Vector3::zero, true,
                                                       PlayerHealth::externalDamageSource, DcFlags::None,
                                                       EDamageEffect::None, {});
}

// Logs the player's shader and model, starts the motion routine, runs the XP and upgrade probes if
// switched on, subscribes the projectile logger, and ends with the damage and targeting lines of
// the first weapon. Those last two need a weapon with data; the parts before them run without one.
void WeaponDamageBlock(MapGenerationController& controller, StageProbeHarness& harness, MyPlayer& player) {
  // The character's own model, never the first renderer under the player (that is its hat).
  PlayerRenderer* model = player.playerRenderer.get();
  // Each step of this chain passes null on, so a missing model, renderer or material ends as
  // "none" in the log instead of stopping the block.
  engine::SkinnedMeshRenderer* renderer = model ? model->renderer.get() : nullptr;
  engine::Material* material = renderer ? renderer->sharedMaterial() : nullptr;
  engine::Shader* shader = material ? material->shader() : nullptr;
  engine::Texture* albedo = material ? material->GetTexture("_AlbedoMap") : nullptr;
  engine::Log::Info("Original player shader probe: level={0}, shader={1}, albedo={2}",
                    engine::SystemInfo::graphicsShaderLevel(), NameOr(shader), NameOr(albedo));
  engine::Texture* mainTexture = material ? material->mainTexture() : nullptr;
  engine::Log::Info(
      "Original player visual probe: character={0}, selected={1}, renderer={2}, mesh={3}, material={4}, "
      "texture={5}",
      player.character, CharacterMenu::selectedCharacter,
      renderer ? std::string(renderer->gameObject().name()) : "none",
      NameOr(renderer ? renderer->sharedMesh.get() : nullptr), material ? material->name() : "none",
      NameOr(mainTexture));

  // Runs on as a routine of the controller, alongside the rest of this block, which does not wait
  // for it.
  controller.StartRoutine(StageProbeHarness::LogOriginalPlayerMotion(&player));
  if (controller.androidXpProbe)
    if (const ProbeFactory* factory = ProbeStarts::Find("ProbeXpPickup")) {
      ProbeArgs args;
      args.controller = &controller;
      args.player = &player;
      controller.StartRoutine((*factory)(args));
    }
  if (controller.androidUpgradePoolProbe) {
    // The offers are only listed here; none of them is applied to the player.
    const auto offers = InventoryUtility::GetRandomUpgrades();
    std::string list;
    for (const auto& offer : offers) {
      if (!list.empty()) list += ",";
      // An offer that is an UnlockableBase is listed by its internal name, others by GetName().
      // The level follows the colon.
      const auto* asset = dynamic_cast<const UnlockableBase*>(offer.get());
      list +=
          engine::Format("{0}:{1}", asset ? asset->GetInternalName() : offer->GetName(), offer->GetLevel());
    }
    engine::Log::Info("Original upgrade pool probe: count={0}, offers={1}", static_cast<int>(offers.size()),
                      list);
  }
  // Stands before the weapon checks, whose early return would otherwise leave the projectile
  // logger unsubscribed.
  harness.SubscribeProjectile();

  Enemy* enemy = FirstRegisteredEnemy();
  WeaponBase* weapon = nullptr;
  // The empty test guards front(), which is undefined on an empty container.
  if (player.inventory && player.inventory->weaponInventory &&
      !player.inventory->weaponInventory->weapons.empty())
    weapon = player.inventory->weaponInventory->weapons.front().second.get();
  if (!weapon || !weapon->weaponData) return;
  // enemy may be null here, when no enemy is registered; the line below then reads target=none.
  const DamageContainer& dc = WeaponUtility::GetDamageContainer(*weapon, nullptr, enemy, kWorldForward, -1);
  engine::Log::Info(
      "Original weapon damage probe: weapon={0}, target={1}, damage={2}, crit={3}, source={4}, "
      "knockback={5}, proc={6}",
      weapon->weaponData->eWeapon,
      enemy && enemy->enemyData ? engine::ToText(enemy->enemyData->enemyName) : std::string("none"),
      dc.damage, dc.crit, dc.damageSource, dc.knockback, dc.procCoefficient);
  // Only the height of the spawn offset is used, so the origin lies straight above the player's
  // position whichever way the player faces.
  const Vector3 origin = player.transform().position() + Vector3::up * weapon->weaponData->spawnOffset.y;
  const float range = WeaponUtility::GetWeaponRange(*weapon);
  // This target comes from the range search around the origin, so it need not be the enemy used
  // for the damage line above.
  Enemy* target = EnemyTargeting::GetEnemy(origin, range, 0, weapon->weaponData->useVision, nullptr);
  // The distance runs to the enemy's centre, and -1 marks that no target was found.
  engine::Log::Info(
      "Original weapon targeting probe: weapon={0}, target={1}, distance={2}, range={3}",
      weapon->weaponData->eWeapon,
      target && target->enemyData ? engine::ToText(target->enemyData->enemyName) : std::string("none"),
      target ? Vector3::Distance(origin, target->GetCenterPosition()) : -1.0f, range);
}

// Spawns a skeleton through the overload that takes no position and reports where it ended up. The
// enemy spawn check at the end of the dispatcher picks the point itself.
void AutomaticEnemyCheck(MyPlayer& player) {
  EnemyManager* manager = EnemyManager::Instance.get();
  std::shared_ptr<EnemyData> data =
      DataManager::Instance ? DataManager::Instance->GetEnemyData(EEnemy::Skeleton) : nullptr;
  // With the manager or the skeleton data missing nothing is spawned, and the line reads
  // spawned=false, a zero position and distance -1.
  Enemy* enemy = manager && data ? manager->SpawnEnemy(*data, -2, true, EEnemyFlag::None, true) : nullptr;
  const Vector3 position = enemy ? enemy->transform().position() : Vector3::zero;
  engine::Log::Info("Original automatic enemy probe: spawned={0}, position={1}, distance={2}",
                    enemy != nullptr, position,
                    enemy ? Vector3::Distance(position, player.transform().position()) : -1.0f);
}

}  // namespace

// A coroutine that holds controller by reference across its first wait, so the controller must
// still exist when it resumes. The numbered steps run in order, and a co_return on the way drops
// the steps after it.
engine::Routine StageProbeHarness::LogOriginalForestState(MapGenerationController& controller) {
  // The player, the camera and the managers are looked up after this wait, because raw pointers
  // taken before it could be stale by then.
  co_await engine::RealSeconds(dispatcherDelay);

  // 1: grass diagnostics, each only with a grass renderer.
  if (controller.grassRenderer) {
    // The grass checks come before the player lookup, so a stage without a player or camera still
    // gets them.
    if (controller.androidGrassProbe) InlineChecks::Run("GrassLog", controller, nullptr);
    if (controller.androidGrassHighlightProbe) InlineChecks::Run("GrassHighlight", controller, nullptr);
    if (controller.androidGrassForcedProbe) InlineChecks::Run("GrassForced", controller, nullptr);
  }
  // 2, 3: the player and the camera.
  MyPlayer* player = StagePlayer();
  PlayerCamera* playerCamera = PlayerCamera::Instance.get();
  // The steps below use both pointers without testing them again. Leaving here also means that no
  // probe is started and no logger is subscribed.
  if (!player || !playerCamera) {
    engine::Log::Info("Original Forest diagnostic: player or camera missing");
    co_return;
  }
  // May be null; the report then shows cameraEnabled=false and mask=0.
  engine::Camera* camera = playerCamera->gameObject().GetComponentInChildren<engine::Camera>(true);
  StageProbeHarness& harness = Of(controller);
  GameManager* manager = GameManager::Instance.get();

  // 4: the weapon probes.
  ProbeStarts::Start(controller, ProbeStartPoint::Weapons, player);
  // 5: back from the stage boss.
  if (controller.androidBossProbe && MapController::index > 0) {
    // Compares object identity, to show whether the same inventory came through the stage change.
    // The null test keeps a missing inventory from matching an unset androidBossInventory.
    PlayerInventory* inventory = player->inventory.get();
    engine::Log::Info(
        "Boss probe destination: index={0}, stage={1}, sameInventory={2}, inventoryPaused={3}, "
        "stageTimer={4:F1}, playing={5}",
        MapController::index,
        MapController::currentStage ? MapController::currentStage->name : std::string("none"),
        inventory != nullptr && inventory == MapGenerationController::androidBossInventory,
        inventory ? inventory->pause : false, MyTime::stageTimer, manager ? manager->isPlaying : false);
  }
  // 6-8: the state report.
  const Vector3 position = player->transform().position();
  engine::RaycastHit hit;
  // The ray starts one unit above the player's position so that it does not begin in the ground.
  // groundDistance includes that unit: a position exactly on the ground logs 1.
  const bool found = engine::Physics::Raycast(position + Vector3::up, Vector3::down, hit, 500);
  engine::Collider* ground = found ? hit.collider() : nullptr;
  engine::Log::Info(
      "Original Forest diagnostic: player={0}, active={1}, camera={2}, rotation={3}, state={4}, "
      "cameraEnabled={5}, mask={6}, "
      "ground={7}, groundDistance={8}, playing={9}, generating={10}",
      position, player->gameObject().activeInHierarchy(), playerCamera->transform().position(),
      playerCamera->transform().eulerAngles(), playerCamera->cameraState, camera ? camera->enabled() : false,
      camera ? camera->cullingMask : 0,
      ground ? std::string(ground->gameObject().name()) : std::string("none"), found ? hit.distance : -1.0f,
      manager ? manager->isPlaying : false, MapGenerationController::isGenerating);
  EnemyManager* enemies = EnemyManager::Instance.get();
  // -1 means there is no enemy manager, as distinct from 0, a manager without enemies.
  engine::Log::Info("Original Forest waves: count={0}, stageCount={1}", enemies ? enemies->numEnemies : -1,
                    enemies ? enemies->GetEnemiesFromSummoner(0) : -1);
  // A missing health object is logged as zeros.
  PlayerHealth* health = player->inventory ? player->inventory->playerHealth.get() : nullptr;
  engine::Log::Info("Original Forest health: hp={0}, shield={1}, overheal={2}", health ? health->hp : 0,
                    health ? health->shield : 0.0f, health ? health->overheal : 0.0f);
  // 9: the probes after the report.
  ProbeStarts::Start(controller, ProbeStartPoint::AfterReport, player);
  // 10, 11: lifetime statistics, then the item pools and the chest checks.
  // A check that throws ends the dispatcher here, after its own clean-up; what started goes on.
  if (controller.androidLifetimeStatsProbe != 0)
    InlineChecks::LifetimeStats(controller.androidLifetimeStatsProbe);
  // ItemPoolsLine dereferences this pointer, so the test must stay around it. The chest checks
  // share the condition and are skipped with it.
  if (RunUnlockables::availableItems) {
    ItemPoolsLine();
    if (controller.androidChestPurchaseProbe) InlineChecks::ChestPurchase(*player);
    if (controller.androidChestAwardProbe) InlineChecks::ChestAward(*player);
    if (controller.androidChestSelectionProbe) InlineChecks::ChestSelection();
  }
  // 12, 13: the probes after the pools and the standalone probes.
  ProbeStarts::Start(controller, ProbeStartPoint::AfterPools, player);
  ProbeStarts::Start(controller, ProbeStartPoint::Standalone, player);
  // 14: the inline checks.
  if (controller.androidChallengeMenuProbe) InlineChecks::ChallengeRun(*player);
  if (controller.androidItemProbe) InlineChecks::PumpkinItem(*player);
  if (controller.androidItemStatsProbe) InlineChecks::ItemStats(*player);
  if (controller.androidMoreItemStatsProbe) InlineChecks::MoreItemStats(*player);
  if (controller.androidInteractionProbe) InlineChecks::InteractionObject(*player);
  if (controller.androidGoldProbe) InlineChecks::Gold(*player);
  // 15: the player's damage, whatever the switches.
  harness.SubscribeForestDamage();
  // 16-18.
  if (controller.androidDeathProbe) DeathCheck(*player);
  if (controller.androidWeaponDamageProbe) WeaponDamageBlock(controller, harness, *player);
  if (controller.androidAutoEnemyProbe) AutomaticEnemyCheck(*player);
  // 19: the enemy spawn check, which waits 2 s for its movement line.
  if (!controller.androidEnemyProbe) co_return;
  // Starts 6 units ahead of the player and 10 above. With a reach of 30, the ray finds ground from
  // 10 units above the player's level to 20 below it.
  const Vector3 from = player->transform().position() + player->transform().forward() * 6 + Vector3::up * 10;
  engine::RaycastHit below;
  if (!engine::Physics::Raycast(from, Vector3::down, below, 30)) {
    engine::Log::Info("Original enemy probe: no ground");
    co_return;
  }
  EnemyManager* spawner = EnemyManager::Instance.get();
  std::shared_ptr<EnemyData> data =
      DataManager::Instance ? DataManager::Instance->GetEnemyData(EEnemy::Skeleton) : nullptr;
  // Kept as a handle because the enemy may be destroyed during the wait below. It is placed on the
  // ground point that the ray hit.
  engine::Handle<Enemy> enemy =
      spawner && data ? spawner->SpawnEnemy(*data, below.point, -1, true, EEnemyFlag::None, false, 1)
                      : nullptr;
  // This raw pointer is used only up to the wait and is fetched again after it.
  Enemy* e = enemy.get();
  engine::Log::Info("Original enemy probe: spawned={0}, hp={1}, height={2}, position={3}", e != nullptr,
                    e ? e->hp : 0.0f, e ? e->meshHeight : 0.0f,
                    e ? e->transform().position() : Vector3::zero);
  // The line above has already reported spawned=false, so there is no movement to wait for.
  if (!e) co_return;
  // Copied before the wait, as the enemy itself may be gone afterwards.
  const Vector3 start = e->transform().position();
  // The player can vanish during the wait too, so the raw pointer is not used after it.
  engine::Handle<MyPlayer> heldPlayer = player;
  const float before = Vector3::Distance(start, player->transform().position());
  co_await engine::RealSeconds(2);
  // Both handles are resolved again here, and each gives null if its object no longer exists.
  e = enemy.get();
  MyPlayer* p = heldPlayer.get();
  // An enemy that is gone counts as not having moved: end equals start, and distanceAfter is
  // measured from there.
  const Vector3 end = e ? e->transform().position() : start;
  // distanceAfter uses the player's position at this moment, so its difference from distanceBefore
  // holds the movement of both. It is -1 when the player is gone.
  engine::Log::Info(
      "Original enemy probe movement: start={0}, end={1}, distanceBefore={2}, distanceAfter={3}", start, end,
      before, p ? Vector3::Distance(end, p->transform().position()) : -1.0f);
}
