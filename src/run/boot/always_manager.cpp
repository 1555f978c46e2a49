#include "run/boot/always_manager.h"
#include "run/boot/weapon_fx.h"
#include "enemies/enemy_walk.h"

#include "combat/enemy_targeting.h"
#include "core/data/data_manager.h"
#include "core/stats/stat_utility.h"
#include "core/stats/xp_utility.h"
#include "core/time/my_time.h"
#include "enemies/attacks/attack_kinds.h"
#include "enemies/debuff_factory.h"
#include "enemies/enemy_attack_content.h"
#include "engine/log/log.h"
#include "fx/fx_utility.h"
#include "fx/post_processing.h"
#include "interactables/interactables_status.h"
#include "pickups/money_utility.h"
#include "player/player_assets.h"
#include "player/player_renderer.h"
#include "progression/challenge_content.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_data_services.h"
#include "progression/saves/save_manager.h"
#include "progression/steam/steam_manager.h"
#include "run/boot/combat_services.h"
#include "run/boot/run_hooks.h"
#include "run/boot/scope_resets.h"
#include "run/stage/effect_templates.h"
#include "run/trackers/progression.h"
#include "ui/framework/window_manager.h"
#include "world/stage_assets.h"

void AlwaysManager::Awake() {
  // A second copy (a scene holding one was loaded again) takes no part at all.
  if (AlwaysManager* live = Instance.get(); live && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  registered_ = true;
  engine::DontDestroyOnLoad(gameObject());
  // What the layers below the run and the data assets read from above them (the run's state, offer
  // texts, saved shop levels and ranks, the item and passive templates). The hooks look their
  // sources up when asked, so installing them first changes no boot step; they must precede the
  // content, whose passive records make their templates as they load.
  InstallRunHooks();
  StatUtility::InstallDataServices();
  InstallSaveDataServices();
  // Combat reaches the stage (masks, player, pools, items, settings) through these.
  InstallCombatServices();
  // The run and stage scopes reset as scenes come and go.
  ScopeResets::Install();

  if (saveManager) saveManager->Init();
  // Subscribers of the data announcement (the content-package loader) run inside this call, so
  // package content exists before any save is read.
  if (dataManager) {
    engine::Status loaded = dataManager->LoadContent(contentDir);
    // The stage generator's data is checked against the maps just read, and is there before the
    // announcement: content maps are copied from the built-in maps' stage data inside it.
    if (loaded)
      if (engine::Status stages = StageAssets::Load(contentDir, dataManager->maps); !stages)
        engine::Log::Error("Stage data failed to load: {0}", stages.message());
    if (loaded) loaded = dataManager->Load();
    if (!loaded) engine::Log::Error("Game data failed to load: {0}", loaded.message());
    if (loaded)
      if (engine::Status challenges = ChallengeContent::Load(contentDir, *dataManager); !challenges)
        engine::Log::Error("Challenges failed to load: {0}", challenges.message());
    // The enemies' special attacks, checked against the enemy kinds that name them and against the
    // attack kinds, which register first.
    RegisterSpecialAttackKinds();
    if (loaded)
      if (engine::Status attacks = EnemyAttackContent::Load(contentDir, dataManager.get()); !attacks)
        engine::Log::Error("Enemy attacks failed to load: {0}", attacks.message());
    // The player's models, skins and hats.
    if (engine::Status models = PlayerAssets::Load(contentDir); !models)
      engine::Log::Error("Player models failed to load: {0}", models.message());
    // The stages' effect templates and quest objects.
    if (engine::Status effects = EffectTemplates::Load(contentDir); !effects)
      engine::Log::Error("Effects failed to load: {0}", effects.message());
    // Every kind's walk is made now, before any run: meshes made at a kind's first spawn would
    // be new engine objects in the middle of a seeded run.
    if (loaded)
      for (const auto& enemy : dataManager->unsortedEnemies)
        if (enemy) (void)EnemyWalks::For(*enemy);
    // The weapons' muzzles, trails and sounds, dressed onto their templates as they are made.
    if (engine::Status weaponFx = WeaponFx::Load(contentDir.string()); !weaponFx)
      engine::Log::Error("Weapon effects failed to load: {0}", weaponFx.message());
    // The stage camera's post-processing look (a built-in one stands when it cannot be read).
    if (engine::Status post =
            post_processing::LoadStageProfile((contentDir / "data" / "post_profile.json").string());
        !post)
      engine::Log::Error("Post-processing profile failed to load: {0}", post.message());
  }
  // The player renderer's material copies start from this preset.
  if (!playerMaterialPreset) playerMaterialPreset = PlayerAssets::MaterialPreset();
  PlayerRenderer::playerMaterialPreset = [] {
    AlwaysManager* always = Instance.get();
    return always && always->playerMaterialPreset ? always->playerMaterialPreset.get()
                                                  : PlayerAssets::MaterialPreset();
  };
  if (steamManager) steamManager->Load();
  if (engine::GameObject* input = inputManagerObject.get()) input->SetActive(true);
  if (engine::GameObject* events = eventSystem.get()) events->SetActive(true);

  EnemyTargeting::Init();
  XpUtility::Init();
  Progression::Init();
  MyTime::Init();
  MoneyUtility::Init();
  FxUtility::Init();
  DebuffFactory::Init();
  InteractablesStatus::Init();

  if (SaveManager* saves = SaveManager::Instance) saves->Load(false);
}

void AlwaysManager::Start() {
  if (!registered_) return;
  WindowManager::RefreshCursor();
}

void AlwaysManager::Update() {
  if (!registered_) return;
  WindowManager::Update();
  MyTime::Update();
  MyAchievements::Update();
}

void AlwaysManager::FixedUpdate() {
  if (!registered_) return;
  MyTime::FixedUpdate();
  ChallengesTracker::Tick();
}

void AlwaysManager::OnDestroy() {
  if (!registered_) return;
  // The experience table, the save manager, the data registry and the platform-service manager
  // have no teardown.
  MyTime::Cleanup();
  Progression::Cleanup();
  MoneyUtility::Cleanup();
  FxUtility::Cleanup();
  EnemyTargeting::Cleanup();
  RemoveCombatServices();
  DebuffFactory::Cleanup();
  InteractablesStatus::Cleanup();
  ScopeResets::Remove();
}
