/*
 * Wires the game's lower layers to the live run. Combat, items, pickups, enemies and input call
 * static function slots, and the helpers here fill those slots with lambdas that find the stage,
 * player, inventory, pools or effect hub at the moment of the call. InstallRunHooks runs the
 * helpers and the other groups' install functions, RemoveRunHooks empties the slots, and
 * MissingRunHooks names those still unset. When an object is missing, a lambda gives a neutral
 * answer or does nothing, so callers can run between stages or without a player.
 */
#include "run/boot/run_hooks.h"

#include <exception>
#include <memory>

#include "combat/combat_scaling.h"
#include "combat/damage_utility.h"
#include "combat/weapon_attack.h"
#include "core/data/character_data.h"
#include "core/data/data_services.h"
#include "core/data/external_data.h"
#include "core/data/item_data.h"
#include "core/effects/effect_triggers.h"
#include "core/effects/player_status_effects.h"
#include "core/input/my_input_manager.h"
#include "core/offers/rarity.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/stats/stat_inventory.h"
#include "core/stats/stat_utility.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuff.h"
#include "enemies/enemy_special_attack.h"
#include "enemies/enemy_stats.h"
#include "enemies/kill_enemy_trigger.h"
#include "engine/localization/localization.h"
#include "engine/log/log.h"
#include "fx/animation_effects.h"
#include "fx/audio/audio_manager.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "fx/explosions.h"
#include "fx/fx_utility.h"
#include "fx/world_animation.h"
#include "interactables/detect_interactables.h"
#include "items/amount_items.h"
#include "items/credit_cards.h"
#include "items/item_base.h"
#include "items/item_effects.h"
#include "items/item_factory.h"
#include "items/item_inventory.h"
#include "items/item_player.h"
#include "items/item_utility.h"
#include "items/passives/passive_ability.h"
#include "items/xp_damager.h"
#include "mods/lua/android_lua_mods.h"
#include "mods/lua/vantrelo_lua_weapon_session.h"
#include "mods/lua/vantrelo_map_lua_hooks.h"
#include "mods/lua/vantrelo_stacking_item.h"
#include "mods/vantrelo_level_passive.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"
#include "pickups/powerups.h"
#include "platform/android/import/android_profile_import.h"
#include "platform/android/input/android_control_text.h"
#include "platform/android/input/android_input_backend.h"
#include "player/my_player.h"
#include "player/player_animations.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"
#include "player/player_xp.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "run/boot/always_manager.h"
#include "run/boot/audio_hooks.h"
#include "run/boot/chest_hooks.h"
#include "run/boot/crypt_hooks.h"
#include "run/boot/end_screen_hooks.h"
#include "run/boot/fight_hooks.h"
#include "run/boot/hud_hooks.h"
#include "run/boot/map_hooks.h"
#include "run/boot/menu_hooks.h"
#include "run/boot/portal_hooks.h"
#include "run/boot/quest_hooks.h"
#include "run/boot/reward_hooks.h"
#include "run/boot/run_setup_hooks.h"
#include "run/boot/ui_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/run_services.h"
#include "run/inventory/weapon_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "run/run/loading_screen.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "run/stage/stage_population.h"
#include "run/trackers/challenge_rules.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/gold_filter_ui.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/shrine_logs.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/config_warning.h"
#include "ui/menus/current_settings.h"
#include "world/grass_chunk_manager.h"

namespace {

// Looked up afresh on each call and null while no stage is loaded. Don't keep the result across a
// scene change.
GameManager* Stage() {
  return GameManager::Instance.get();
}

// Passes the GameManager's state to code that reads RunState. Without a stage the flags are false
// and the numbers 0, so a caller that must tell a real zero from no stage at all asks hasStage
// first.
void InstallStageState() {
  RunState::hasStage = [] { return Stage() != nullptr; };
  RunState::stageMasks = [] {
    // Without a stage the default masks are returned. A mask added to StageMasks must be copied
    // here too, or readers see its default even during a stage.
    StageMasks m;
    if (GameManager* gm = Stage()) {
      m.whatIsGround = gm->whatIsGround;
      m.whatIsProjectileRaycast = gm->whatIsProjectileRaycast;
      m.whatIsEnemy = gm->whatIsEnemy;
      m.whatIsObjects = gm->whatIsObjects;
      m.whatIsPlayer = gm->whatIsPlayer;
      m.whatIsGroundAndObjects = gm->whatIsGroundAndObjects;
      m.whatIsCameraCollision = gm->whatIsCameraCollision;
      m.whatIsBlockingRails = gm->whatIsBlockingRails;
      m.whatIsProjectileObstruction = gm->whatIsProjectileObstruction;
    }
    return m;
  };
  RunState::isPlaying = [] { return Stage() && Stage()->isPlaying; };
  RunState::isGameOver = [] { return Stage() && Stage()->isGameOver; };
  RunState::isCutscene = [] { return Stage() && Stage()->cutscene; };
  RunState::isCrypt = [] { return Stage() && Stage()->isCrypt; };
  RunState::dungeonTimeToComplete = [] { return Stage() ? Stage()->dungeonTimeToComplete : 0.0f; };
  RunState::isDungeonTimerStarted = [] { return Stage() && Stage()->isDungeonTimerStarted; };
  RunState::isDungeonOvertime = [] { return Stage() && Stage()->isDungeonOvertime; };
  RunState::isFinalSwarm = [] { return Stage() && Stage()->IsFinalSwarm(); };
  RunState::isFinalBossDead = [] { return Stage() && Stage()->IsFinalBossDead(); };
  RunState::bossCurses = [] { return Stage() ? Stage()->bossCurses : 0; };
  RunState::gameTimer = [] { return Stage() ? Stage()->gameTimer : 0.0f; };
  RunState::isTimeFreeze = [] { return Stage() && Stage()->IsTimeFreeze(); };
  // Wrapped in a handle and not given as a raw pointer, so a caller can hold it and notice later
  // that the player is gone. Without a stage the handle is empty.
  RunState::stagePlayer = [] { return engine::Handle<MyPlayer>(Stage() ? Stage()->GetPlayer() : nullptr); };
  // Optional, because the origin is a valid place for a player and so can't stand for having none.
  RunState::stagePlayerPosition = []() -> std::optional<engine::Vector3> {
    MyPlayer* player = Stage() ? Stage()->GetPlayer() : nullptr;
    if (!player) return std::nullopt;
    return player->transform().position();
  };
  RunState::stopDungeon = [] {
    if (GameManager* gm = Stage()) gm->StopDungeon();
  };
  RunState::startDungeonTimer = [] {
    if (GameManager* gm = Stage()) gm->StartDungeonTimer();
  };
  RunState::teleportAway = [] {
    if (GameManager* gm = Stage()) gm->OnTeleportAway();
  };
}

// This state comes from MapController, the loading screen and the challenge code, not from the
// GameManager, so it can be asked while no stage object exists. The config, map, stage and
// challenge are plain pointers owned elsewhere, and null means there is none at present.
void InstallRunProgress() {
  RunState::stageIndex = [] { return MapController::GetStageIndex(); };
  // Outside a run the answer is -1, so it can't be mistaken for tier index 0.
  RunState::mapTierIndex = [] { return MapController::runConfig ? MapController::runConfig->mapTierIndex : -1; };
  RunState::isFinalBossStage = [] { return MapController::isFinalBossStage; };
  RunState::currentRunConfig = []() -> const RunConfig* { return MapController::runConfig.get(); };
  // Without a run config the multiplier is 1, which leaves the amount it is applied to unchanged.
  RunState::runSilverMultiplier = [] { return MapController::runConfig ? MapController::runConfig->GetSilverMultiplier() : 1.0f; };
  RunState::isMainMenu = [] { return MapController::IsMainMenu(); };
  RunState::currentMap = []() -> const MapData* { return MapController::currentMap.get(); };
  RunState::currentStage = []() -> const StageData* { return MapController::currentStage.get(); };
  RunState::currentChallenge = []() -> const ChallengeData* {
    return MapController::runConfig ? MapController::runConfig->challenge.get() : nullptr;
  };
  RunState::isLoading = [] { return LoadingScreen::isLoading; };
  // The three enemy values pass straight through when there is no run config: an hp of 100 comes
  // back as 100. With a config, the config alone decides the result.
  RunState::runEnemyHp = [](float hp) { return MapController::runConfig ? MapController::runConfig->GetEnemyHp(hp) : hp; };
  RunState::runEnemySpeed = [](float speed) {
    return MapController::runConfig ? MapController::runConfig->GetEnemySpeed(speed) : speed;
  };
  RunState::runEnemyDamage = [](float damage) {
    return MapController::runConfig ? MapController::runConfig->GetEnemyDamage(damage) : damage;
  };
  RunState::hasChallengeModifier = [](const std::string& name) { return ChallengesTracker::HasChallengeModifier(name); };
  RunState::stageSpawnMultiplier = [](const MapData& map, int stage) {
    return VantreloMapLuaHooks::StageSpawnMultiplier(&map, stage);
  };
}

void InstallPlayer() {
  RunState::playerInventoryInitialized = &MyPlayer::A_PlayerInventoryInitialized;
  // Strictly the stage's own player: without a stage this gives an empty handle, even if a
  // movement object is alive somewhere.
  RunState::stagePlayerBody = [] {
    PlayerMovement* movement = Stage() ? Stage()->GetPlayerMovement() : nullptr;
    return movement ? movement->rb : engine::Handle<engine::Rigidbody>();
  };
  // Unlike stagePlayerBody this also works without a stage, by taking the live PlayerMovement
  // instance. The fallback depends on the stage and not on the result: if a stage exists but has
  // no movement yet, the handle is empty and the instance isn't tried.
  RunState::playerBody = [] {
    PlayerMovement* movement = Stage() ? Stage()->GetPlayerMovement() : PlayerMovement::Instance.get();
    return movement ? movement->rb : engine::Handle<engine::Rigidbody>();
  };
  RunState::stagePlayerMovingDirection = [] {
    MyPlayer* player = Stage() ? Stage()->GetPlayer() : nullptr;
    return player ? player->GetAverageMovingDirection() : engine::Vector3(0, 0, 0);
  };
  // Reads MyPlayer::Instance directly, so it also answers for a player outside a stage, where
  // stagePlayerPosition gives nothing.
  RunState::playerPosition = []() -> std::optional<engine::Vector3> {
    MyPlayer* player = MyPlayer::Instance.get();
    if (!player) return std::nullopt;
    return player->transform().position();
  };
  RunState::playerSpawnDirectionBias = [] {
    MyPlayer* player = MyPlayer::Instance.get();
    return player ? player->GetSpawnDirectionBias() : 0.0f;
  };
  // All three must hold: a player exists, it has started, and it is not dead. A player that has
  // been created but not started yet counts as false.
  RunState::playerStartedAlive = [] {
    MyPlayer* player = MyPlayer::Instance.get();
    return player && player->hasStarted && !player->IsDead();
  };
  // An empty optional means there is no stage inventory, so callers needn't read a made-up level.
  RunState::stageCharacterLevel = []() -> std::optional<int> {
    PlayerInventory* inventory = Stage() ? Stage()->GetPlayerInventory() : nullptr;
    if (!inventory) return std::nullopt;
    return inventory->GetCharacterLevel();
  };
}

// Lets code that sees PlayerInventory only as a name tick it, pause it and read from it. These
// slots take the inventory by reference, so the caller must already have one; only the optional
// parts inside it are tested here.
void InstallPlayerInventory() {
  RunState::takePlayerInventory = [](const std::shared_ptr<CharacterData>& character) {
    return MapController::GetPlayerInventory(character);
  };
  RunState::carriedPlayerInventory = [] { return MapController::inventory; };
  // The three ticks only forward the call. Whoever owns the inventory's timing has to call each
  // from the matching engine step, since nothing here schedules them.
  RunState::inventoryPhysicsTick = [](PlayerInventory& i) { i.PhysicsTick(); };
  RunState::inventoryUpdate = [](PlayerInventory& i) { i.Update(); };
  RunState::inventoryLateUpdate = [](PlayerInventory& i) { i.LateUpdate(); };
  RunState::inventoryHasPassive = [](const PlayerInventory& i, EPassive p) { return i.HasPassive(p); };
  RunState::inventoryCharacterLevel = [](const PlayerInventory& i) { return i.GetCharacterLevel(); };
  // The health and stats slots return plain pointers to parts the inventory owns. They can be null
  // and must not be kept longer than the inventory.
  RunState::inventoryHealth = [](const PlayerInventory& i) { return i.playerHealth.get(); };
  RunState::setInventoryPause = [](PlayerInventory& i, bool pause) { i.pause = pause; };
  RunState::inventoryRemoveStatusEffects = [](PlayerInventory& i) {
    if (i.statusEffects) i.statusEffects->RemoveAllStatusEffects();
  };
  RunState::inventoryStats = [](PlayerInventory& i) { return i.statInventory.get(); };
  RunState::inventoryHasAimableWeapon = [](const PlayerInventory& i) {
    return i.weaponInventory && i.weaponInventory->HasAimableWeapon();
  };
  // The two danger ratios come from separate calculations in PlayerEffects, so one can't stand in
  // for the other. Both are 0 when there are no player effects.
  RunState::playerDangerRatio = [] {
    PlayerEffects* fx = PlayerEffects::Instance.get();
    return fx ? fx->GetDangerRatio() : 0.0f;
  };
  RunState::playerDangerRatioMusic = [] {
    PlayerEffects* fx = PlayerEffects::Instance.get();
    return fx ? fx->GetDangerRatioMusic() : 0.0f;
  };
}

void InstallPools() {
  // Hit effects sit in combat, below the sound components: their sound plays through this.
  AttackHit::playSfx = &FxUtility::PlayHitSfx;
  RunState::takeDamageNumber = []() -> DamageNumbers* {
    PoolManager* pools = PoolManager::Instance.get();
    return pools ? pools->GetDamageNumber() : nullptr;
  };
  // The pool manager itself serves as the stage's pools. It is looked up per call, so a new
  // stage's manager is picked up without installing the hook again.
  StagePools::findCurrent = []() -> StagePools* { return PoolManager::Instance.get(); };
  // Returns the hit effect and, through the last parameter, the pool it belongs to, so that the
  // effect can find its way back. The pool is written only when there is a hit and the pool table
  // exists; otherwise the caller's value stays as it was. A weak pointer is used, so an effect
  // still playing doesn't keep an old stage's pool alive.
  EffectManager::getProjectileHit = [](const std::string& source, engine::GameObject* hitPrefab,
                                       std::weak_ptr<GameObjectPool>& pool) -> AttackHit* {
    PoolManager* pools = PoolManager::Instance.get();
    if (!pools) return nullptr;
    AttackHit* hit = pools->GetProjectileHit(source, hitPrefab);
    // Looked up after GetProjectileHit and under the same source. Indexing would add an empty
    // entry for an unknown source, so the order matters.
    if (hit && pools->projectileHitPools) pool = (*pools->projectileHitPools)[source];
    return hit;
  };
}

// The pickups, coins and silver reach the player, its inventory and its items through these.
void InstallPickups() {
  // This helper is a local, so the slots below capture it by value; a reference would dangle as
  // soon as InstallPickups returns. It goes through MyPlayer::Instance and doesn't need a stage.
  auto inventory = []() -> PlayerInventory* {
    MyPlayer* player = MyPlayer::Instance.get();
    return player ? player->inventory.get() : nullptr;
  };
  PickupServices::playerTransform = []() -> engine::Transform* {
    MyPlayer* player = MyPlayer::Instance.get();
    return player ? &player->transform() : nullptr;
  };
  PickupServices::hasInventory = [inventory] { return inventory() != nullptr; };
  PickupServices::statusEffects = [inventory]() -> PlayerStatusEffects* {
    PlayerInventory* i = inventory();
    return i ? i->statusEffects.get() : nullptr;
  };
  PickupServices::addXp = [inventory](int amount) {
    if (PlayerInventory* i = inventory()) i->AddXp(amount);
  };
  PickupServices::addSilver = [inventory](int amount) {
    if (PlayerInventory* i = inventory()) i->AddSilver(amount);
  };
  PickupServices::changeGold = [inventory](int amount) {
    if (PlayerInventory* i = inventory()) i->ChangeGold(amount);
  };
  // False when the inventory or its health is missing, so a healing pickup is treated as one that
  // can't be used.
  PickupServices::canHeal = [inventory] {
    PlayerInventory* i = inventory();
    return i && i->playerHealth && i->playerHealth->CanHeal();
  };
  // An empty optional means there is no experience object, as distinct from a player with 0
  // experience.
  PickupServices::playerXp = [inventory]() -> std::optional<int> {
    PlayerInventory* i = inventory();
    if (!i || !i->playerXp) return std::nullopt;
    return i->playerXp->GetXpInt();
  };
  PickupServices::itemAmount = [inventory](EItem item) {
    PlayerInventory* i = inventory();
    return i && i->itemInventory ? i->itemInventory->GetAmount(item) : 0;
  };
  // The held item's own rule; an object of another class counts as no effect.
  auto held = [inventory](EItem item) -> ItemBase* {
    PlayerInventory* i = inventory();
    return i && i->itemInventory ? i->itemInventory->GetItem(item) : nullptr;
  };
  // The argument is ignored: the extra shards come from the held item alone. Without it the answer
  // is 0, which adds nothing.
  PickupServices::getExtraShards = [held](int) {
    auto* shard = dynamic_cast<ItemEchoShard*>(held(EItem::EchoShard));
    return shard ? shard->GetExtraShards() : 0;
  };
  PickupServices::getExtraGold = [held](int) {
    auto* glove = dynamic_cast<ItemGoldenGlove*>(held(EItem::GoldenGlove));
    return glove ? glove->GetExtraGold() : 0;
  };
  GoldFilterUI::stonksTime = [] { return PowerupConstants::GetStonksTime(); };
  // The neutral value is 1 here and not 0 as for shards and gold, because this result is a factor:
  // 0 would wipe out the reward of a player without the item.
  PickupServices::getRewardMultiplier = [held](int) {
    auto* pumpkin = dynamic_cast<ItemPumpkin*>(held(EItem::Pumpkin));
    return pumpkin ? pumpkin->GetRewardMultiplier() : 1.0f;
  };
}

// Collects the single hooks of many systems: grass, enemy scaling, special attacks, item and stat
// texts, saves and input. They share no state, so each can be changed by itself, but each also
// needs its entry in RemoveRunHooks or MissingRunHooks where its neighbours have one.
void InstallSubsystemHooks() {
  // An empty optional reports that no setting has been loaded, and leaves the choice of a default
  // to the grass code.
  GrassChunkManager::savedGrassQuality = []() -> std::optional<int> {
    SaveManager* saves = SaveManager::Instance;
    if (!saves || !saves->config) return std::nullopt;
    return saves->config->cfVideoSettings.grass_quality;
  };
  GrassChunkManager::settingUpdated = &CurrentSettings::A_SettingUpdated;
  // The damage container is passed by reference, so the items work on the same object as the
  // caller and not on a copy. Nothing happens when the player has no items.
  Enemy::runPlayerOnHitItems = [](DamageContainer& dc) {
    if (ItemInventory* items = ItemInventory::PlayerItems()) items->PostDamage(dc);
  };
  // Without a player the debuffs use the class's default base damage rather than 0, so they keep a
  // usable number.
  DebuffUtility::playerBaseDamage = [] {
    MyPlayer* player = MyPlayer::Instance.get();
    return player ? player->GetBaseDamage() : MyPlayer::defaultBaseDamage;
  };
  // The run's growth of enemy numbers; it reads the player's stats, so only with a player.
  EnemyStats::hpScalingAddition = [] {
    float base = 0, swarm = 0, stage = 0;
    return PlayerStats::HasStats() ? CombatScaling::GetHpMultiplierAddition(base, swarm, stage) : 0.0f;
  };
  EnemyStats::speedScalingAddition = [] {
    float base = 0, swarm = 0, stage = 0;
    return PlayerStats::HasStats() ? CombatScaling::GetSpeedMultiplierAddition(base, swarm, stage) : 0.0f;
  };
  EnemyStats::knockbackResistanceScalingAddition = [] {
    float base = 0, swarm = 0, stage = 0;
    return PlayerStats::HasStats() ? CombatScaling::GetKnockbackResistanceMultiplierAddition(base, swarm, stage)
                                   : 0.0f;
  };
  // Touching the player deals the enemy's scaled damage.
  DamageUtility::getEnemyDamage = [](const Enemy& enemy) { return EnemyStats::GetDamage(enemy); };
  EnemyStats::damageScalingAddition = [] {
    float base = 0, swarm = 0, stage = 0;
    return PlayerStats::HasStats() ? CombatScaling::GetDamageMultiplierAddition(base, swarm, stage) : 0.0f;
  };
  // A content map's script tunes its stages' enemies, per stage and per kind; ordinary maps: 1.
  EnemyStats::contentMapMultiplier = [](const EnemyData& data, int stage, EnemyStats::MapValue what) {
    return VantreloMapLuaHooks::EnemyMultiplier(RunState::CurrentMap(), stage, data.enemyName,
                                                static_cast<int>(what));
  };
  // Special attacks take their objects and effects from the stage's pool manager.
  EnemySpecialAttackPrefab::takeAttackObject = [](const EnemySpecialAttack& attack) -> engine::GameObject* {
    PoolManager* pools = PoolManager::Instance.get();
    return pools ? pools->GetEnemyAttack(attack) : nullptr;
  };
  // If the pool manager is already gone, the object is switched off instead, so it doesn't stay
  // visible and active in the scene. The effect's return hook below does the same.
  EnemySpecialAttackPrefab::returnAttackObject = [](EnemySpecialAttackPrefab& attack) {
    if (PoolManager* pools = PoolManager::Instance.get()) pools->ReturnEnemyAttack(attack);
    else attack.gameObject().SetActive(false);
  };
  EnemySpecialAttackPrefab::takeAttackEffect = [](const EnemySpecialAttackPrefab& attack) -> engine::GameObject* {
    PoolManager* pools = PoolManager::Instance.get();
    return pools ? pools->GetEnemyAttackFx(attack) : nullptr;
  };
  EnemyAttackEffectPrefab::returnAttackEffect = [](EnemyAttackEffectPrefab& effect) {
    if (PoolManager* pools = PoolManager::Instance.get()) pools->ReturnEnemyAttackFx(effect);
    else effect.gameObject().SetActive(false);
  };
  // The data arrives by value and is moved into the new item, so ownership isn't counted up a
  // second time. The result is turned into a base class pointer explicitly, because the slot deals
  // in ItemBase.
  ItemFactory::createContentPackageItem = [](std::shared_ptr<VantreloItemData> data,
                                             ItemInventory* inventory) {
    return std::unique_ptr<ItemBase>(std::make_unique<VantreloStackingItem>(std::move(data), inventory));
  };
  StatUtility::statTooltip = [](EStat stat, const std::string& color) { return Tooltip::GetTooltipString(stat, color); };
  // Looks up the sentence in the Game_Ui table and puts the given text in place of its upgrade
  // placeholder, so the word order stays with the translation.
  StatUtility::shrineChargeUpgradeText = [](const std::string& upgrade) {
    return LocalizationUtility::GetLocalizedString("Game_Ui", "SHRINE_CHARGE_UPGRADE", {{"upgrade", upgrade}});
  };
  EffectTriggers::pickupKind = [](const Pickup& pickup) { return pickup.ePickup; };
  // Without any UI manager the change is not logged at all; only a UI that lacks its log stores it
  // for later.
  StatInventory::writeShrineLog = [](const StatModifierPtr& modifier) {
    UiManager* ui = UiManager::Instance.get();
    if (!ui) return;
    // A HUD without its log keeps the change for the log that starts next.
    if (ShrineLogs* log = ui->shrineLogs.get())
      log->AddLog(modifier, true);
    else
      ShrineLogs::shownLog.push_back(modifier);
  };
  // When a stage exists its player is used, even if that is null; MyPlayer::Instance is asked only
  // when there is no stage. The other player lookups in these item hooks make the same choice, so
  // they agree on whose health and stats they mean.
  ItemPlayer::maxHp = [] {
    MyPlayer* player = Stage() ? Stage()->GetPlayer() : MyPlayer::Instance.get();
    PlayerHealth* health = player && player->inventory ? RunState::InventoryHealth(*player->inventory) : nullptr;
    return health ? static_cast<float>(health->maxHp) : 0.0f;
  };
  ItemPlayer::heal = [](float amount, bool allowOverheal) {
    MyPlayer* player = Stage() ? Stage()->GetPlayer() : MyPlayer::Instance.get();
    PlayerHealth* health = player && player->inventory ? RunState::InventoryHealth(*player->inventory) : nullptr;
    if (health) health->Heal(amount, allowOverheal);
  };
  ItemPlayer::baseDamage = [] {
    MyPlayer* player = Stage() ? Stage()->GetPlayer() : MyPlayer::Instance.get();
    return player ? player->GetBaseDamage() : 0.0f;
  };
  CreditCardPlayer::statInventory = []() -> StatInventory* {
    MyPlayer* player = Stage() ? Stage()->GetPlayer() : MyPlayer::Instance.get();
    return player && player->inventory ? player->inventory->statInventory.get() : nullptr;
  };
  // The pointer leads into RunUnlockables' own table and isn't a copy, so use it at once and don't
  // keep it while the pool may change. Null means either that no run pool exists or that the
  // rarity has no entry.
  ItemUtility::runItemPool = [](EItemRarity rarity) -> const ItemUtility::ItemPool* {
    if (!RunUnlockables::availableItems) return nullptr;
    auto it = RunUnlockables::availableItems->find(rarity);
    return it == RunUnlockables::availableItems->end() ? nullptr : &it->second;
  };
  // An empty optional covers both unloaded saves and a stat with no entry under that name, so a
  // caller can't tell these two apart. The name is copied into a string for the lookup.
  ItemUtility::lifetimeStat = [](std::string_view name) -> std::optional<float> {
    SaveManager* saves = SaveManager::Instance;
    if (!saves || !saves->stats) return std::nullopt;
    const MyStat* stat = saves->stats->stats.Find(std::string(name));
    if (!stat) return std::nullopt;
    return stat->value;
  };
  // A rarity with an entry but no items left counts as unavailable, so the two tests belong
  // together. The lookup uses find, because indexing would add an empty entry just by asking.
  Rarity::hasAvailableItems = [](EItemRarity rarity) {
    if (!RunUnlockables::availableItems) return false;
    auto it = RunUnlockables::availableItems->find(rarity);
    return it != RunUnlockables::availableItems->end() && !it->second.empty();
  };
  // Not a function slot but a call that hands over the backend object. MissingRunHooks compares
  // the address of the current backend with this one, so both places must name the same instance.
  MyInputManager::SetDeviceBackend(&AndroidInputBackend::Instance());
  // The touch and controller texts follow the language the player picked.
  AndroidControlText::selectedLanguageCode = []() -> std::optional<std::string> {
    const engine::Locale* locale = engine::Localization::SelectedLocale();
    if (!locale) return std::nullopt;
    return locale->code;
  };
  MyInputManager::horizontalNavigationSetting = []() -> std::optional<int> {
    SaveManager* saves = SaveManager::Instance;
    if (!saves || !saves->config) return std::nullopt;
    return saves->config->cfControlSettings.horizontal_navigation;
  };
  // Each link up to the warning window is tested, because saves can be read before the lasting UI
  // exists. A warning raised that early is dropped, not queued.
  SaveManager::showConfigWarning = [](const std::string& reason, const std::string& path) {
    AlwaysManager* root = AlwaysManager::Instance.get();
    if (!root || !root->alwaysUi || !root->alwaysUi->configWarning) return;
    root->alwaysUi->configWarning->ShowWarning(reason, path);
  };
  SaveManager::prepareProfileImport = [](const std::string& cloudRoot, const std::string& account,
                                         bool allowImport) {
    return AndroidProfileImport::Prepare(cloudRoot, account, allowImport);
  };
}

// The items' effects come from the stage's hub: hit effects by source and the gloves' blasts.
void InstallItemEffects() {
  ItemEffects::enemyHitEffect = [](engine::Vector3 hitPos, engine::Vector3 moveDir, bool hitEnemy,
                                   const std::string& source, bool useSfx) {
    EffectManager* hub = EffectManager::Instance.get();
    // Both the hub and the pool manager must be live. The null stands for no special hit prefab,
    // so the source text is what identifies the effect.
    if (hub && PoolManager::Instance) hub->EnemyHitEffect(hitPos, moveDir, hitEnemy, source, nullptr, useSfx);
  };
  ItemEffects::makeGloveEffect = [](EItem glove) -> engine::GameObject* {
    EffectManager* hub = EffectManager::Instance.get();
    if (!hub) return nullptr;
    engine::GameObject* effect = nullptr;
    // An item that is not one of these gloves leaves the effect null and ends in the return below.
    // A new glove needs its own case here, or it will silently have no effect.
    switch (glove) {
      case EItem::GloveBlood: effect = hub->gloveBlood.get(); break;
      case EItem::GloveCurse: effect = hub->gloveCurse.get(); break;
      case EItem::GloveLightning: effect = hub->gloveLightning.get(); break;
      case EItem::GlovePoison: effect = hub->glovePoison.get(); break;
      case EItem::GlovePower: effect = hub->glovePower.get(); break;
      default: break;
    }
    if (!effect) return nullptr;
    engine::GameObject* copy = nullptr;
    // The power glove's effect becomes a child of the player's feet and so moves with them, while
    // the other gloves' copies are made without a parent for the caller to place. Without a feet
    // marker the function returns before copying, so no stray object is left in the scene.
    if (glove == EItem::GlovePower) {
      MyPlayer* player = Stage() ? Stage()->GetPlayer() : MyPlayer::Instance.get();
      engine::Transform* feet = player ? player->feet.get() : nullptr;
      // The window run's player carries its feet marker on its movement.
      if (!feet && player && player->playerMovement) feet = player->playerMovement->feet.get();
      if (!feet) return nullptr;
      copy = engine::Instantiate(*effect, feet);
      // A local position, so the effect stays 0.01 above the feet marker wherever the player goes.
      copy->transform().SetLocalPosition({0, 0.01f, 0});
    } else {
      copy = engine::Instantiate(*effect);
    }
    // The prefab may be stored switched off, so the copy is switched on explicitly.
    copy->SetActive(true);
    return copy;
  };
  ItemEffects::makeCampfire = []() -> engine::GameObject* {
    EffectManager* hub = EffectManager::Instance.get();
    engine::GameObject* fire = hub ? hub->campfire.get() : nullptr;
    if (!fire) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*fire);
    // Handed over switched off, unlike the glove effects: the caller has to place the campfire and
    // switch it on.
    copy->SetActive(false);
    return copy;
  };
  KillEnemyTrigger::tryUnlockAchievement = [](const std::string& name) { MyAchievements::TryUnlock(name); };
  ItemEffects::spawnOpenChest = [](engine::Vector3 point) {
    EffectManager* hub = EffectManager::Instance.get();
    if (hub && hub->openChestNormal) hub->SpawnChestForcePosition(hub->openChestNormal.get(), point);
  };
  ItemEffects::spawnGhost = [](float damage, float duration, const std::string& source) {
    if (EffectManager* hub = EffectManager::Instance.get()) hub->SpawnGhostProjectile(damage, duration, source);
  };
  ItemEffects::magnetEffect = [] {
    if (EffectManager* hub = EffectManager::Instance.get()) hub->MagnetEffect();
  };
  // Returns a copy that is switched off, so the caller can set its position and radius before it
  // is seen. The disableOnFinish flag is set on the copy and not on the prefab, so other users of
  // the prefab keep their own setting.
  ItemEffects::makeLanternExplosion = []() -> engine::GameObject* {
    EffectManager* hub = EffectManager::Instance.get();
    engine::GameObject* blast = hub ? hub->lanternExplosion.get() : nullptr;
    if (!blast) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*blast);
    copy->SetActive(false);
    if (LanternExplosion* sphere = copy->GetComponent<LanternExplosion>()) sphere->disableOnFinish = true;
    return copy;
  };
  // An object without the explosion component is left unchanged.
  ItemEffects::setLanternRadius = [](engine::GameObject& blast, float radius) {
    if (LanternExplosion* sphere = blast.GetComponent<LanternExplosion>()) sphere->SetRadius(radius);
  };
  ItemEffects::zapEffect = [](engine::Vector3 pos) {
    if (EffectManager* hub = EffectManager::Instance.get()) hub->ZapEffect(pos);
  };
  ItemEffects::bullseyeSound = [] {
    if (AudioManager* audio = AudioManager::Instance.get()) audio->Bullseye();
  };
  ItemEffects::flexSound = [] {
    MyPlayer* player = Stage() ? Stage()->GetPlayer() : MyPlayer::Instance.get();
    if (player && player->playerSfxs) player->playerSfxs->Flex();
  };
  // Play returns a value that isn't needed here, and the cast to void says so. An object without
  // an EffectPlayer is skipped.
  ItemEffects::playEffect = [](engine::GameObject& effect) {
    if (EffectPlayer* player = effect.GetComponent<EffectPlayer>()) (void)player->Play();
  };
  ItemEffects::electricalPlugEffect = [] {
    EffectManager* hub = EffectManager::Instance.get();
    if (hub && hub->electricPlugFx) hub->ElectricalPlugEffect();
  };
  // The prefab is tested along with the hub, so a hub set up without this effect just shows
  // nothing.
  ItemEffects::spawnMirrorFx = [](engine::Vector3 pos, engine::Vector3 dir, float size) {
    EffectManager* hub = EffectManager::Instance.get();
    if (hub && hub->mirrorFx) hub->SpawnMirrorFx(pos, dir, size);
  };
  ItemEffects::popupText = [](const std::string& text, engine::Color color, engine::Vector3 pos, int size) {
    if (EffectManager* hub = EffectManager::Instance.get()) hub->PopupText(text, color, pos, size);
  };
  XpDamager::enemyHitEffect = [](engine::Vector3 position, engine::Vector3 direction) {
    // Made once, on the first hit, because the slot below takes a std::string reference and
    // building one for each damaged enemy would be wasted work.
    static const std::string source(XpDamager::damageSource);
    // Goes through ItemEffects and so through the hook set at the top of this function; clearing
    // that hook affects these hits as well.
    ItemEffects::EnemyHitEffect(position, direction, true, source, true);
  };
}

// The template behaviour objects that give items and passives their descriptions.
// What the items and passives ask of the stage player, its movement and its events.
void InstallItemPlayer() {
  // The four event slots hold addresses of static events. Items subscribe through them, so they
  // are valid whether or not a player exists yet.
  ItemPlayer::levelUpEvent = &PlayerXp::A_LevelUp;
  ItemPlayer::checkStopDamageEvent = &PlayerHealth::A_CheckStopDamage;
  ItemPlayer::evadedEvent = &PlayerHealth::A_Evaded;
  ItemPlayer::takeDamageEvent = &PlayerHealth::A_TakeDamage;
  // The common starting point of the slots in this function. With a stage loaded it never falls
  // back to MyPlayer::Instance, so during loading it can be null although a player object exists.
  auto player = []() -> MyPlayer* { return Stage() ? Stage()->GetPlayer() : MyPlayer::Instance.get(); };
  auto movement = [player]() -> PlayerMovement* {
    MyPlayer* p = player();
    return p ? p->Movement() : nullptr;
  };
  // Takes the health through RunState's inventory hook rather than from the inventory directly, so
  // InstallPlayerInventory has to have run before the slots that use it are called.
  auto health = [player]() -> PlayerHealth* {
    MyPlayer* p = player();
    return p && p->inventory ? RunState::InventoryHealth(*p->inventory) : nullptr;
  };
  ItemPlayer::level = [player] {
    MyPlayer* p = player();
    return p && p->inventory ? p->inventory->GetCharacterLevel() : 0;
  };
  ItemPlayer::combinedHp = [health] {
    PlayerHealth* h = health();
    return h ? h->GetCombinedHp() : 0;
  };
  ItemPlayer::combinedMaxHp = [health] {
    PlayerHealth* h = health();
    return h ? h->GetCombinedMaxHp() : 0;
  };
  ItemPlayer::gold = [player] {
    MyPlayer* p = player();
    return p && p->inventory ? p->inventory->gold() : 0.0f;
  };
  // No player gives false, so this alone doesn't prove that somebody is alive; pair it with a slot
  // such as hasInventory where that matters.
  ItemPlayer::isDead = [player] {
    MyPlayer* p = player();
    return p && p->IsDead();
  };
  ItemPlayer::hp = [health] {
    PlayerHealth* h = health();
    return h ? h->hp : 0;
  };
  ItemPlayer::canLifesteal = [health] {
    PlayerHealth* h = health();
    return h && h->CanLifesteal();
  };
  ItemPlayer::damagePlayerExternal = [health](float damage, float knockback, engine::Vector3 direction,
                                              bool ignoreShield, const std::string& source, DcFlags flags,
                                              EDamageEffect effect, engine::Handle<Enemy> enemy) {
    if (PlayerHealth* h = health()) h->DamagePlayerExternal(damage, knockback, direction, ignoreShield, source, flags, effect, enemy);
  };
  ItemPlayer::position = [player]() -> std::optional<engine::Vector3> {
    MyPlayer* p = player();
    if (!p) return std::nullopt;
    return p->transform().position();
  };
  // Always gives a horizontal unit direction. The height is removed and the rest brought to length
  // 1: a forward of (0.6, 0.8, 0) becomes (0.6, 0, 0) and then (1, 0, 0). A player looking
  // straight up leaves nothing to normalize, so lengths below 0.00001 (the test uses the square)
  // give (0, 0, 1), the same answer as for a missing renderer.
  ItemPlayer::facing = [player] {
    MyPlayer* p = player();
    engine::Vector3 f = p && p->playerRenderer ? p->playerRenderer->transform().forward() : engine::Vector3(0, 0, 1);
    f.y = 0;
    return f.sqrMagnitude() < 1e-10f ? engine::Vector3(0, 0, 1) : f.normalized();
  };
  // The input object is fetched through the player and can be missing on its own, which counts as
  // the button not being held.
  ItemPlayer::jumpHeld = [player] {
    MyPlayer* p = player();
    PlayerInput* input = p ? p->Input() : nullptr;
    return input && input->IsHoldingJump();
  };
  ItemPlayer::body = [movement]() -> engine::Rigidbody* {
    PlayerMovement* m = movement();
    return m ? m->GetRb() : nullptr;
  };
  ItemPlayer::wishDir = [movement] {
    PlayerMovement* m = movement();
    return m ? m->GetWishDir() : engine::Vector3();
  };
  ItemPlayer::grounded = [movement] {
    PlayerMovement* m = movement();
    return m && m->grounded;
  };
  ItemPlayer::groundNormal = [movement] {
    PlayerMovement* m = movement();
    return m ? m->DashSurfaceNormal() : engine::Vector3();
  };
  ItemPlayer::speedHorizontal = [movement] {
    PlayerMovement* m = movement();
    return m ? m->GetSpeedHorizontal() : 0.0f;
  };
  ItemPlayer::maxSpeed = [movement] {
    PlayerMovement* m = movement();
    return m ? m->movementValues.GetMaxSpeed() : 0.0f;
  };
  ItemPlayer::baseMoveSpeed = [player] {
    MyPlayer* p = player();
    return p ? p->baseMovementSpeed : 0.0f;
  };
  ItemPlayer::canFloat = [movement] {
    PlayerMovement* m = movement();
    return m && m->CanFloat();
  };
  ItemPlayer::fallSpeed = [movement] {
    PlayerMovement* m = movement();
    return m ? m->HoarderFallSpeed() : 0.0f;
  };
  // Writes the same flag that isDashing reads, so an item that sets it must clear it again when
  // its dash ends. Without a movement object the write is lost.
  ItemPlayer::setDashing = [movement](bool on) {
    if (PlayerMovement* m = movement()) m->isDashing = on;
  };
  ItemPlayer::isDashing = [movement] {
    PlayerMovement* m = movement();
    return m && m->isDashing;
  };
  // A copy of the four numbers at this moment, so it doesn't follow later damage or healing. The
  // order must match the fields of ItemPlayer::Health.
  ItemPlayer::health = [health]() -> std::optional<ItemPlayer::Health> {
    PlayerHealth* h = health();
    if (!h) return std::nullopt;
    return ItemPlayer::Health{h->hp, h->maxHp, h->shield, h->maxShield};
  };
  // Compares objects and not values, so items can tell whether an event is about their own player.
  // The null test comes first; otherwise a null argument would match a player without health.
  ItemPlayer::isOwnHealth = [health](const PlayerHealth* h) { return h && h == health(); };
  ItemPlayer::hasInventory = [player] {
    MyPlayer* p = player();
    return p && p->inventory;
  };
  // Asks for more than hasInventory: the experience object inside the inventory must exist too.
  ItemPlayer::hasXp = [player] {
    MyPlayer* p = player();
    return p && p->inventory && p->inventory->playerXp;
  };
  ItemPlayer::addXp = [player](int amount) {
    MyPlayer* p = player();
    if (p && p->inventory) p->inventory->AddXp(amount);
  };
  ItemPlayer::changeGold = [player](int amount) {
    MyPlayer* p = player();
    if (p && p->inventory) p->inventory->ChangeGold(amount);
  };
  PassiveAbilityFactory::createContentPackagePassive = [](const VantreloLevelPassiveData& data) {
    return std::unique_ptr<PassiveAbility>(std::make_unique<VantreloLevelPassive>(data));
  };
}

// Gives the data layer ways to create and describe items and passives, and gives weapons their
// script session, without the data classes having to know the concrete types.
void InstallFactories() {
  WeaponBase::createSession = [](const std::shared_ptr<WeaponData>& data) {
    return VantreloLuaWeaponSession::For(data);
  };
  // Creates a template item that belongs to no inventory, hence the null. An item the factory
  // refuses with an exception is logged and given as null, so one unknown entry doesn't stop
  // whoever is reading the list. Only exceptions derived from std::exception are caught.
  DataServices::createItem = [](const ItemData& item) -> std::shared_ptr<ItemBase> {
    try {
      return ItemFactory::CreateItem(item.eItem, nullptr);
    } catch (const std::exception& e) {
      engine::Log::Warning("No template item for {0}: {1}", item.eItem, e.what());
      return nullptr;
    }
  };
  DataServices::describeItem = [](ItemBase& item, const std::string& localizedDescription) {
    return item.GetDescription(localizedDescription);
  };
  DataServices::createPassive = [](const PassiveData& passive) -> std::shared_ptr<PassiveAbility> {
    return PassiveAbilityFactory::CreatePassiveAbility(&passive);
  };
  DataServices::describePassive = [](const PassiveAbility& passive, const std::string& localizedDescription) {
    return passive.GetDescription(localizedDescription);
  };
}

// Lua stat mods reach the run's inventory and the player object through these.
void InstallLuaModServices() {
  AndroidLuaMods::services.statInventory = [](PlayerInventory& i) { return i.statInventory.get(); };
  AndroidLuaMods::services.playerStats = [](PlayerInventory& i) { return i.playerStats.get(); };
  // An inventory without an experience object has no level, and the empty optional says so instead
  // of giving 0.
  AndroidLuaMods::services.level = [](PlayerInventory& i) -> std::optional<int> {
    if (!i.playerXp) return std::nullopt;
    return i.playerXp->level;
  };
  AndroidLuaMods::services.playerInventory = []() -> PlayerInventory* {
    MyPlayer* player = MyPlayer::Instance.get();
    return player ? player->inventory.get() : nullptr;
  };
}

}  // namespace

// Fills all groups of slots. The helpers defined above write separate slots and look up their
// objects only when called, so their order among themselves is free; the challenge rules come
// first for the reason given below. A new group needs its install call here, its counterpart in
// RemoveRunHooks and a check in MissingRunHooks.
void InstallRunHooks() {
  // The challenge rule classes must be known before the challenges are read.
  InstallChallengeRules();
  InstallStageState();
  InstallRunProgress();
  InstallPlayer();
  InstallPlayerInventory();
  InstallPools();
  InstallSubsystemHooks();
  InstallPickups();
  InstallFactories();
  InstallItemPlayer();
  InstallItemEffects();
  InstallRunServices();
  InstallRewardHooks();
  InstallChestHooks();
  InstallPortalHooks();
  InstallCryptHooks();
  InstallQuestHooks();
  InstallEndScreenHooks();
  InstallUiHooks();
  InstallMenuHooks();
  InstallRunSetupHooks();
  InstallPopulationHooks();
  InstallHudHooks();
  InstallMapHooks();
  InstallAudioHooks();
  InstallAnimationFootstepFx();
  InstallWorldAnimationHooks();
  InstallLuaModServices();
  InstallFightHooks();
}

// Takes the hooks down again, so that static slots don't carry lambdas from one set-up into the
// next. Once this has run the slots are empty, and InstallRunHooks has to be called before the run
// code is used again.
void RemoveRunHooks() {
  RunState::Reset();
  ChallengeModifier::killPlayer = nullptr;
  StagePools::findCurrent = nullptr;
  AttackHit::playSfx = nullptr;
  Enemy::runPlayerOnHitItems = nullptr;
  DebuffUtility::playerBaseDamage = nullptr;
  EnemyStats::hpScalingAddition = nullptr;
  EnemyStats::speedScalingAddition = nullptr;
  EnemyStats::knockbackResistanceScalingAddition = nullptr;
  EnemyStats::damageScalingAddition = nullptr;
  DamageUtility::getEnemyDamage = nullptr;
  EnemyStats::contentMapMultiplier = nullptr;
  EnemySpecialAttackPrefab::takeAttackObject = nullptr;
  EnemySpecialAttackPrefab::returnAttackObject = nullptr;
  EnemySpecialAttackPrefab::takeAttackEffect = nullptr;
  EnemyAttackEffectPrefab::returnAttackEffect = nullptr;
  ItemFactory::createContentPackageItem = nullptr;
  WeaponBase::createSession = nullptr;
  // Clears the group in one call, although its slots were filled in two places:
  // InstallSubsystemHooks and InstallItemPlayer.
  ItemPlayer::Reset();
  PassiveAbilityFactory::createContentPackagePassive = nullptr;
  EffectTriggers::pickupKind = nullptr;
  PickupServices::Reset();
  GoldFilterUI::stonksTime = nullptr;
  StatUtility::statTooltip = nullptr;
  StatUtility::shrineChargeUpgradeText = nullptr;
  StatInventory::writeShrineLog = nullptr;
  Rarity::hasAvailableItems = nullptr;
  // Detaches the input backend object; the next InstallRunHooks attaches it again.
  MyInputManager::SetDeviceBackend(nullptr);
  AndroidControlText::selectedLanguageCode = nullptr;
  MyInputManager::horizontalNavigationSetting = nullptr;
  SaveManager::showConfigWarning = nullptr;
  SaveManager::prepareProfileImport = nullptr;
  DataServices::Reset();
  ItemInventory::findPlayerItemInventory = nullptr;
  ItemEffects::enemyHitEffect = nullptr;
  ItemEffects::makeGloveEffect = nullptr;
  ItemEffects::playEffect = nullptr;
  ItemEffects::makeCampfire = nullptr;
  ItemEffects::spawnOpenChest = nullptr;
  KillEnemyTrigger::tryUnlockAchievement = nullptr;
  GrassChunkManager::savedGrassQuality = nullptr;
  GrassChunkManager::settingUpdated = nullptr;
  ItemEffects::zapEffect = nullptr;
  ItemEffects::spawnGhost = nullptr;
  ItemEffects::magnetEffect = nullptr;
  ItemEffects::makeLanternExplosion = nullptr;
  ItemEffects::setLanternRadius = nullptr;
  ItemEffects::bullseyeSound = nullptr;
  ItemEffects::flexSound = nullptr;
  ItemEffects::electricalPlugEffect = nullptr;
  ItemEffects::spawnMirrorFx = nullptr;
  ItemEffects::popupText = nullptr;
  XpDamager::enemyHitEffect = nullptr;
  // From here on most groups clear themselves through their own remove function, which keeps each
  // list of slots next to the code that fills it.
  RemoveRewardHooks();
  RemoveChestHooks();
  RemovePortalHooks();
  RemoveCryptHooks();
  RemoveQuestHooks();
  RemovePopulationHooks();
  RemoveEndScreenHooks();
  DetectInteractables::setGlyphAction = nullptr;
  RemoveUiHooks();
  RemoveMenuHooks();
  RemoveRunSetupHooks();
  RemoveHudHooks();
  RemoveMapHooks();
  RemoveAudioHooks();
  RemoveAnimationFootstepFx();
  RemoveWorldAnimationHooks();
  AndroidLuaMods::services = {};
  RemoveFightHooks();
}

// Returns a readable name for each check that fails, in the order of the checks; an empty list
// means that everything tested here is set. It only looks at the slots and calls none of them, so
// it needs no stage or player.
std::vector<std::string> MissingRunHooks() {
  std::vector<std::string> missing;
  // Takes a plain bool, and function objects convert to bool only when asked explicitly, which is
  // why the calls below carry a cast.
  auto check = [&missing](bool set, const char* name) {
    if (!set) missing.emplace_back(name);
  };
  // Covers the whole RunState group with one entry. The two lines after it name single slots, so
  // one gap there can show up twice in the list.
  check(RunState::IsInstalled(), "RunState (every hook)");
  check(static_cast<bool>(RunState::isCutscene), "RunState::isCutscene");
  check(static_cast<bool>(RunState::playerStartedAlive), "RunState::playerStartedAlive");
  check(static_cast<bool>(ChallengeModifier::killPlayer), "ChallengeModifier::killPlayer");
  check(static_cast<bool>(Enemy::runPlayerOnHitItems), "Enemy::runPlayerOnHitItems");
  check(static_cast<bool>(DebuffUtility::playerBaseDamage), "DebuffUtility::playerBaseDamage");
  check(static_cast<bool>(EnemyStats::hpScalingAddition), "EnemyStats::hpScalingAddition");
  check(static_cast<bool>(EnemyStats::speedScalingAddition), "EnemyStats::speedScalingAddition");
  check(static_cast<bool>(EnemyStats::knockbackResistanceScalingAddition),
        "EnemyStats::knockbackResistanceScalingAddition");
  check(static_cast<bool>(EnemyStats::damageScalingAddition), "EnemyStats::damageScalingAddition");
  check(static_cast<bool>(DamageUtility::getEnemyDamage), "DamageUtility::getEnemyDamage");
  check(static_cast<bool>(EnemyStats::contentMapMultiplier), "EnemyStats::contentMapMultiplier");
  // The four hooks belong together: taking an object without a way to return it is no use, so one
  // missing slot reports the whole set.
  check(static_cast<bool>(EnemySpecialAttackPrefab::takeAttackObject) &&
            static_cast<bool>(EnemySpecialAttackPrefab::returnAttackObject) &&
            static_cast<bool>(EnemySpecialAttackPrefab::takeAttackEffect) &&
            static_cast<bool>(EnemyAttackEffectPrefab::returnAttackEffect),
        "EnemySpecialAttackPrefab (attack objects and effects)");
  check(static_cast<bool>(StagePools::findCurrent), "StagePools::findCurrent");
  check(static_cast<bool>(AttackHit::playSfx), "AttackHit::playSfx");
  check(static_cast<bool>(ItemFactory::createContentPackageItem), "ItemFactory::createContentPackageItem");
  check(static_cast<bool>(WeaponBase::createSession), "WeaponBase::createSession");
  check(static_cast<bool>(EffectTriggers::pickupKind), "EffectTriggers::pickupKind");
  // This entry answers for the three named slots only; a new pickup slot isn't covered until it is
  // added to the condition.
  check(static_cast<bool>(PickupServices::playerTransform) && static_cast<bool>(PickupServices::changeGold) &&
            static_cast<bool>(PickupServices::itemAmount),
        "PickupServices (player, inventory, items)");
  check(static_cast<bool>(GoldFilterUI::stonksTime), "GoldFilterUI::stonksTime");
  check(static_cast<bool>(StatUtility::statTooltip), "StatUtility::statTooltip");
  check(static_cast<bool>(StatUtility::shrineChargeUpgradeText), "StatUtility::shrineChargeUpgradeText");
  check(static_cast<bool>(StatInventory::writeShrineLog), "StatInventory::writeShrineLog");
  check(static_cast<bool>(Rarity::hasAvailableItems), "Rarity::hasAvailableItems");
  check(static_cast<bool>(ItemUtility::runItemPool), "ItemUtility::runItemPool");
  check(static_cast<bool>(ItemPlayer::maxHp), "ItemPlayer::maxHp");
  check(static_cast<bool>(ItemPlayer::baseDamage), "ItemPlayer::baseDamage");
  check(static_cast<bool>(ItemPlayer::heal), "ItemPlayer::heal");
  check(static_cast<bool>(CreditCardPlayer::statInventory), "CreditCardPlayer::statInventory");
  check(static_cast<bool>(ItemUtility::lifetimeStat), "ItemUtility::lifetimeStat");
  // Compares addresses rather than testing for null, so a different backend also counts as a
  // missing one.
  check(&MyInputManager::DeviceBackend() == &AndroidInputBackend::Instance(),
        "MyInputManager::SetDeviceBackend");
  check(static_cast<bool>(AndroidControlText::selectedLanguageCode), "AndroidControlText::selectedLanguageCode");
  check(static_cast<bool>(MyInputManager::horizontalNavigationSetting),
        "MyInputManager::horizontalNavigationSetting");
  check(static_cast<bool>(SaveManager::showConfigWarning), "SaveManager::showConfigWarning");
  check(static_cast<bool>(SaveManager::prepareProfileImport), "SaveManager::prepareProfileImport");
  check(static_cast<bool>(DataServices::createItem), "DataServices::createItem");
  check(static_cast<bool>(DataServices::describeItem), "DataServices::describeItem");
  check(static_cast<bool>(DataServices::createPassive), "DataServices::createPassive");
  check(static_cast<bool>(DataServices::describePassive), "DataServices::describePassive");
  // ItemPlayer keeps its own list of slots and can add several names here, one for each empty
  // slot.
  for (const char* name : ItemPlayer::Missing()) missing.emplace_back(name);
  check(static_cast<bool>(PassiveAbilityFactory::createContentPackagePassive),
        "PassiveAbilityFactory::createContentPackagePassive");
  // The next three and the item inventory lookup after them aren't set by the helpers above, so if
  // one is reported, look at the other install functions that InstallRunHooks calls.
  check(static_cast<bool>(DataServices::getWeaponLevel), "DataServices::getWeaponLevel");
  check(static_cast<bool>(DataServices::getTomeLevel), "DataServices::getTomeLevel");
  check(static_cast<bool>(DataServices::describeSpecialTome), "DataServices::describeSpecialTome");
  check(static_cast<bool>(ItemInventory::findPlayerItemInventory), "ItemInventory::findPlayerItemInventory");
  check(static_cast<bool>(ItemEffects::enemyHitEffect) && static_cast<bool>(ItemEffects::makeGloveEffect) &&
            static_cast<bool>(ItemEffects::playEffect) && static_cast<bool>(ItemEffects::makeCampfire) &&
            static_cast<bool>(ItemEffects::spawnOpenChest) && static_cast<bool>(ItemEffects::zapEffect) &&
            static_cast<bool>(ItemEffects::bullseyeSound) && static_cast<bool>(ItemEffects::flexSound) &&
            static_cast<bool>(ItemEffects::spawnGhost) && static_cast<bool>(ItemEffects::magnetEffect) &&
            static_cast<bool>(ItemEffects::makeLanternExplosion) && static_cast<bool>(ItemEffects::setLanternRadius),
        "ItemEffects (hit effects, gloves)");
  check(static_cast<bool>(ItemEffects::electricalPlugEffect) && static_cast<bool>(ItemEffects::spawnMirrorFx) &&
            static_cast<bool>(ItemEffects::popupText),
        "ItemEffects (plug, mirror, popup text)");
  check(static_cast<bool>(XpDamager::enemyHitEffect), "XpDamager::enemyHitEffect");
  check(static_cast<bool>(KillEnemyTrigger::tryUnlockAchievement), "KillEnemyTrigger::tryUnlockAchievement");
  // The second operand is a pointer to an event and not a function object, so it needs no cast.
  check(static_cast<bool>(GrassChunkManager::savedGrassQuality) && GrassChunkManager::settingUpdated,
        "GrassChunkManager (saved grass quality, settings event)");
  // Group checks like this one give a single yes or no. To find the slot behind a reported group,
  // go to that group's own Installed function.
  check(RewardHooksInstalled(), "the reward windows' hooks");
  check(ChestHooksInstalled(), "the chests' hooks");
  check(RunSetupHooksInstalled(), "the run-setup windows' hooks");
  check(static_cast<bool>(EffectManager::getProjectileHit), "EffectManager::getProjectileHit");
  check(PortalHooksInstalled(), "the altars' and portals' hooks");
  check(CryptHooksInstalled(), "the crypt's and graves' hooks");
  check(QuestHooksInstalled(), "the quest objects' hooks (frog health bars, music filter)");
  check(PopulationHooksInstalled(), "the shrines' hooks");
  check(EndScreenHooksInstalled(), "the pause window's and end screens' hooks");
  check(static_cast<bool>(DetectInteractables::setGlyphAction), "DetectInteractables::setGlyphAction");
  check(UiHooksInstalled(), "the menus' hooks (gold of the paid buttons, binding capture)");
  check(MenuHooksInstalled(), "the main menu's and map selection's hooks");
  check(HudHooksInstalled(), "the HUD meters' hooks (player, inventory, pickups)");
  check(MapHooksInstalled(), "the objectives', maps', tips' and settings rows' hooks");
  check(AudioHooksInstalled(), "the sounds' hooks (pickups, menu buttons)");
  check(static_cast<bool>(PlayerModelHooks::addFootstepFx), "PlayerModelHooks::addFootstepFx");
  check(WorldAnimationHooksInstalled(),
        "the props' fade and range and the hover hum (StageAssets::dressProp)");
  check(AndroidLuaMods::ServicesInstalled(), "AndroidLuaMods::services (the stat mods' inventory and player)");
  check(FightHooksInstalled(), "the attacks' and boss arenas' hooks (player, weapons, effects, camera)");
  return missing;
}
