// The program's own boot, with nothing installed by the test: every seam the boot promises is
// set by the boot itself, and the default run's stage behaves as those seams say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "combat/aura_attacks.h"
#include "combat/combat_context.h"
#include "core/data/character_data.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/enemy_data.h"
#include "core/data/item_data.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/stats/xp_utility.h"
#include "core/time/late_fixed_update.h"
#include "core/time/my_time.h"
#include "enemies/enemy_special_attack.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "fx/animation_effects.h"
#include "fx/effect_manager.h"
#include "fx/world_animation.h"
#include "interactables/interactable_shady_guy.h"
#include "items/item_base.h"
#include "items/passives/passive_ability.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_animations.h"
#include "player/player_assets.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"
#include "player/shield_bubble.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/simple_encryptor.h"
#include "run/boot/run_hooks.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/stage/effect_templates.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/hud/health_ui.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/progress_buttons.h"
#include "world/spawn_player_portal.h"
#include "world/stage_services.h"

namespace {

using engine::Vector3;

// Counts the physics steps of the scene it is in.
class StepCounter : public engine::Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

class RealBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetSaveAndDataStatics();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp.path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    savedEliteMultiplier = XpUtility::eliteEnemyXpMultiplier;
  }
  void TearDown() override {
    XpUtility::eliteEnemyXpMultiplier = savedEliteMultiplier;
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
    InstallRunHooks();  // the rest of this test program runs with the hooks, as it started
  }

  testsupport::TempFolder temp;
  float savedEliteMultiplier = 0;
};

TEST_F(RealBootTest, TheBootInstallsEverySeamAndTheDefaultRunsStageUsesThem) {
  // Nothing left from the test program's own setup: only the boot can put these back.
  RemoveRunHooks();
  const std::vector<std::string> before = MissingRunHooks();
  ASSERT_FALSE(before.empty());
  EXPECT_NE(std::find(before.begin(), before.end(), "DataServices::createItem"), before.end());
  EXPECT_NE(std::find(before.begin(), before.end(), "DataServices::createPassive"), before.end());

  SpecialAttackRegistry::Clear();
  SpecialAttackRegistry::ClearKinds();

  GameBootOptions options;
  options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  options.headless = true;
  ASSERT_EQ(BootGame(options), 0);
  EXPECT_EQ(MissingRunHooks(), std::vector<std::string>{});
  EXPECT_TRUE(RunState::IsInstalled());

  // Templates: every built-in item of the content has its behaviour object, and so has every
  // character's passive (made while the records loaded).
  DataManager* data = DataManager::Instance;
  ASSERT_NE(data, nullptr);
  ASSERT_FALSE(data->unsortedItems.empty());
  for (const auto& item : data->unsortedItems) {
    ASSERT_NE(item, nullptr);
    std::shared_ptr<ItemBase> dummy = item->GetDummyItem();
    ASSERT_NE(dummy, nullptr) << "item " << engine::EnumName(item->eItem);
    EXPECT_EQ(dummy->eItem, item->eItem);
  }
  ASSERT_FALSE(data->unsortedCharacterData.empty());
  for (const auto& character : data->unsortedCharacterData) {
    ASSERT_NE(character->passive, nullptr);
    ASSERT_NE(character->passive->dummyPassive(), nullptr) << "passive of " << engine::EnumName(character->eCharacter);
    EXPECT_EQ(character->passive->dummyPassive()->GetPassiveType(), character->passive->ePassive);
  }

  // An elite's experience follows the experience curve's multiplier, whatever it is set to.
  ASSERT_FALSE(data->unsortedEnemies.empty());
  const EnemyData& enemy = *data->unsortedEnemies.front();
  XpUtility::eliteEnemyXpMultiplier = 3.5f;
  EXPECT_EQ(enemy.GetEliteXp(), static_cast<int>(std::lround(static_cast<float>(enemy.xp) * 3.5f)));
  XpUtility::eliteEnemyXpMultiplier = savedEliteMultiplier;
  // The special attacks the enemy kinds name were read with the data.
  // The boot registered the ten attack kinds before, so each of their records has its template.
  for (const char* kind : {"EnemySpecialAttackPrefabSingle", "EnemySpecialAttackFollowing", "EnemySpecialAttackPrefabMulti",
                           "EnemySpecialAttackManyRandom", "EnemyProjectileMud", "EnemyGroundSlam",
                           "EnemySpecialAttackCactusProjectile", "EnemySpecialAttackHitscanMultiple",
                           "EnemySpecialAttackSpinningLasers", "EnemySpecialAttackTargetLaser"})
    EXPECT_TRUE(SpecialAttackRegistry::FindKind(kind)) << kind;
  int withTemplate = 0;
  for (const auto& kind : data->unsortedEnemies)
    for (const std::string& attack : kind->specialAttacks) {
      auto record = SpecialAttackRegistry::Find(attack);
      ASSERT_TRUE(record) << engine::EnumName(kind->enemyName) << " " << attack;
      if (SpecialAttackRegistry::FindKind(record->kind)) {
        EXPECT_TRUE(record->attackPrefab) << attack;
        ++withTemplate;
      }
    }
  EXPECT_GT(withTemplate, 15);

  // The data assets read the saved silver and the achievements service's unlock test through the
  // boot's services: the Forest is open on a fresh profile, the Desert is not.
  ASSERT_TRUE(SaveManager::loaded && SaveManager::Instance->progression);
  SaveManager::Instance->progression->silver = 37;
  EXPECT_EQ(DataServices::GetSilver(), 37);
  SaveManager::Instance->progression->silver = 0;
  ASSERT_TRUE(data->GetMap(EMap::Forest) && data->GetMap(EMap::Desert));
  EXPECT_TRUE(DataServices::IsUnlockableUnlocked(*data->GetMap(EMap::Forest)));
  EXPECT_FALSE(DataServices::IsUnlockableUnlocked(*data->GetMap(EMap::Desert)));

  // The test run's stage (the first map, as a plain launch's menu would start it): one late
  // announcement per physics step reaches a subscriber.
  options.testRun = true;
  ASSERT_EQ(StartGameRun(options), 0);
  for (int i = 0; i < 60 && !(GameManager::Instance && MyPlayer::Instance); ++i) engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(GameManager::Instance) << "the default run's stage did not load";
  ASSERT_TRUE(MyPlayer::Instance);
  EXPECT_TRUE(RunState::HasStage());
  auto* counter = engine::GameObject::Create("StepCounter")->AddComponent<StepCounter>();
  int announcements = 0;
  const auto token = LateFixedUpdate::A_LateUpdate.AddLambda([&announcements] { ++announcements; });
  engine::Engine::RunFrames(30);
  LateFixedUpdate::A_LateUpdate.RemoveToken(token);
  EXPECT_GT(counter->steps, 0);
  EXPECT_EQ(announcements, counter->steps);

  // The stage's effect hub carries the content's effect templates and quest objects.
  EffectManager* hub = EffectManager::Instance.get();
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(EffectTemplates::loaded());
  EXPECT_TRUE(hub->playerDamage && hub->americanExplosionEffect && hub->lanternExplosion && hub->enemyHpBar);
  EXPECT_TRUE(hub->monkeCage && hub->bushQuest && hub->frogQuest1 && !hub->desertGraves.empty());

  // The player's holder of standing attacks is there and sees what the player holds.
  ASSERT_TRUE(MyPlayer::Instance->playerConstantAttacks);
  std::vector<WeaponBase*> held;
  EXPECT_TRUE(AuraAttacks::weaponAddedEvent && AuraAttacks::weaponRemovedEvent && AuraAttacks::weaponToggledEvent &&
              AuraAttacks::inventoryInitializedEvent);
  ASSERT_TRUE(AuraAttacks::heldWeapons && AuraAttacks::heldWeapons(held));
  EXPECT_EQ(held.size(), 1u) << "the starting weapon";

  // A character tile without a usable character shows the scene's icon manager's question mark,
  // which reaches the menus through the boot's icon hook.
  ASSERT_TRUE(IconManager::Instance);
  ASSERT_NE(IconManager::Instance->questionMark, nullptr);
  engine::Canvas* canvas = engine::ui::CreateCanvas("TileCanvas");
  engine::RectTransform* tileRect = engine::ui::CreateChild(canvas->transform(), "CharacterTile");
  tileRect->gameObject().AddComponent<engine::Image>();
  tileRect->gameObject().AddComponent<engine::Button>();
  auto* tile = tileRect->gameObject().AddComponent<MyButtonCharacter>();
  tile->i_icon = engine::ui::CreateChild<engine::Image>(tile->transform(), "Icon");
  tile->SetCharacter(nullptr);
  EXPECT_EQ(tile->i_icon->sprite, IconManager::Instance->questionMark);
  // The low-health vignette shows the player's danger level: a hit down to a tenth of the health
  // raises it, and with the low-health effects switched off it is gone.
  // (The HUD proper shows once the spawn portal has delivered the player.)
  for (int i = 0; i < 1200 && !(UiManager::Instance && UiManager::Instance->hud && UiManager::Instance->hud->activeInHierarchy());
       ++i)
    engine::Engine::RunFrame(1.0 / 60);
  PlayerEffects* effects = PlayerEffects::Instance.get();
  PlayerHealth* health = MyPlayer::Instance->inventory ? MyPlayer::Instance->inventory->playerHealth.get() : nullptr;
  auto* lowHp = engine::FindObjectOfType<LowHpUi>();
  ASSERT_TRUE(effects);
  ASSERT_TRUE(health);
  ASSERT_TRUE(lowHp && lowHp->vignette);
  EXPECT_FLOAT_EQ(lowHp->vignette->color.a, 0.0f);
  health->hp = std::max(1, health->maxHp / 10);
  engine::Engine::RunFrames(20);
  ASSERT_GT(effects->dangerValue, 0.1f);
  EXPECT_NEAR(lowHp->vignette->color.a, effects->dangerValue * lowHp->maxOpacity, 0.05f);
  SaveManager::Instance->config->cfVisualsSettings.low_hp_effects = 0;
  engine::Engine::RunFrames(2);
  EXPECT_FLOAT_EQ(lowHp->vignette->color.a, 0.0f);
  // The stage camera's post-processing: the content's profile with the saved video settings
  // ("bloom" 1: fast), and the freeze look on slow motion.
  engine::Engine::RunFrames(1);
  const engine::PostProcessRecord& post = engine::RenderSystem::lastFrame().postProcess;
  EXPECT_TRUE(post.bloom);
  EXPECT_TRUE(post.bloomFastMode);
  EXPECT_FALSE(post.lensDistortion);
  MyTime::SetTimeScale(0.5f, 0);
  engine::Engine::RunFrames(120);
  EXPECT_TRUE(engine::RenderSystem::lastFrame().postProcess.lensDistortion);
  EXPECT_FLOAT_EQ(engine::RenderSystem::lastFrame().postProcess.saturation, -35);
  MyTime::ResetTimeScale();
}

TEST_F(RealBootTest, ThePlayersModelStepsLandsAndSoundsThroughTheBootsSeams) {
  RemoveRunHooks();
  GameBootOptions options;
  options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  options.headless = true;
  ASSERT_EQ(BootGame(options), 0);
  options.testRun = true;
  ASSERT_EQ(StartGameRun(options), 0);
  for (int i = 0; i < 60 && !(MyPlayer::Instance && PlayerCamera::Instance); ++i) engine::Engine::RunFrame(1.0 / 60);
  // The spawn portal carries the player in walking.
  bool walkedIn = false;
  for (int i = 0; i < 600 && !walkedIn; ++i) {
    engine::Engine::RunFrame(1.0 / 60);
    auto* portal = engine::FindObjectOfType<SpawnPlayerPortal>();
    MyPlayer* p = MyPlayer::Instance.get();
    engine::Animator* a = p && p->playerRenderer ? p->playerRenderer->animator.get() : nullptr;
    walkedIn = portal && portal->movePlayer && a && a->GetBool("moving");
  }
  EXPECT_TRUE(walkedIn) << "the portal's walk reaches the model";
  engine::Engine::RunFrames(180);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && PlayerCamera::Instance);
  ASSERT_TRUE(player->playerRenderer);
  engine::GameObject* model = player->playerRenderer->rendererObject.get();
  ASSERT_NE(model, nullptr) << "the character's model replaces the capsule";

  // The player's own sounds are content the boot loaded.
  for (const char* clip : {"slide_start", "slide_loop", "wind", "skate_roll", "hover_loop", "evade", "flex", "grind_loop",
                           "shield_break", "shield_charge", "footstep_soft_1", "footstep_metal_3", "footstep_boots_2"})
    EXPECT_NE(engine::AudioClip::Find(clip), nullptr) << clip;
  PlayerSfxs* sfx = player->playerSfxs.get();
  ASSERT_NE(sfx, nullptr);
  ASSERT_TRUE(sfx->slideLoop && sfx->windAudio);
  EXPECT_EQ(sfx->slideLoop->clip.get(), engine::AudioClip::Find("slide_loop"));
  EXPECT_EQ(sfx->windAudio->clip.get(), engine::AudioClip::Find("wind"));
  EXPECT_TRUE(sfx->CheckGrindSetup().ok()) << sfx->CheckGrindSetup().message();
  // The skater's rolling sound and the hover rider's hum on their models' templates.
  engine::GameObject* skaterModel = PlayerAssets::FindTemplate("characters/Zoraziv");
  ASSERT_NE(skaterModel, nullptr);
  auto* skater = skaterModel->GetComponent<SkatingAnimations>();
  ASSERT_TRUE(skater && skater->skateSfx);
  EXPECT_EQ(skater->skateSfx->clip.get(), engine::AudioClip::Find("skate_roll"));
  engine::GameObject* hoverModel = PlayerAssets::FindTemplate("characters/DodaVeVove");
  ASSERT_NE(hoverModel, nullptr);
  auto* hover = hoverModel->GetComponent<HoverAnimations>();
  ASSERT_TRUE(hover && hover->audioHoverLoop && hover->audioSpin);
  EXPECT_EQ(hover->audioHoverLoop->clip.get(), engine::AudioClip::Find("hover_loop"));
  EXPECT_EQ(hover->audioSpin->clip.get(), engine::AudioClip::Find("hover_spin"));
  // Beside it, the rider's hum whose pitch and loudness follow its speed.
  auto* hum = hoverModel->GetComponent<BloodMageAnimations>();
  ASSERT_NE(hum, nullptr) << "installed by the boot's hook";
  ASSERT_TRUE(hum->audioHoverLoop);
  EXPECT_EQ(hum->audioHoverLoop->clip.get(), engine::AudioClip::Find("shield_hum"));
  EXPECT_TRUE(hum->audioHoverLoop->loop);
  EXPECT_FLOAT_EQ(hum->defaultVolume, hum->audioHoverLoop->volume);
  EXPECT_GT(hum->defaultVolume, 0.0f);
  // The shield power-up's bubble hums, and fades the hum as it shrinks.
  auto* bubbles = player->GetComponent<ShieldBubbleSpawner>();
  ASSERT_TRUE(bubbles && bubbles->bubbleTemplate);
  Shield* bubble = bubbles->bubbleTemplate->GetComponent<Shield>();
  ASSERT_TRUE(bubble && bubble->sfx);
  EXPECT_EQ(bubble->sfx->clip.get(), engine::AudioClip::Find("shield_hum"));

  // A walk's footstep event reaches the effect hub's receiver on the model, at the model's feet
  // (the puffs it takes from the stage's footstep pool: tests/player/player_animations_test.cpp).
  auto* steps = model->GetComponent<AnimationFootstepFx>();
  ASSERT_NE(steps, nullptr) << "installed by the boot's hook";
  ASSERT_TRUE(steps->leftFoot && steps->rightFoot);
  EXPECT_EQ(steps->leftFoot->gameObject().name(), "footL");
  EXPECT_EQ(steps->rightFoot->gameObject().name(), "footR");
  EXPECT_TRUE(steps->leftFoot->IsChildOf(model->transform()));
  EXPECT_TRUE(model->SendMessage("LeftFoot"));
  EXPECT_TRUE(model->SendMessage("RightFoot"));

  // The beam weapon starts at the model's hips bone.
  CombatPlayer seen;
  ASSERT_TRUE(CombatContext::Player(seen));
  ASSERT_NE(player->playerRenderer->hips.get(), nullptr);
  EXPECT_EQ(seen.hips, player->playerRenderer->hips.get());

  // Landings shake the player camera from a fall speed of 8.
  engine::GameObject* shakerObject = PlayerCamera::Instance->shaker.get();
  ASSERT_NE(shakerObject, nullptr);
  auto* shaker = shakerObject->GetComponent<engine::CameraShaker>();
  ASSERT_NE(shaker, nullptr);
  const int before = shaker->activeShakes();
  PlayerMovement::A_Landed.Raise(7.9f);
  EXPECT_EQ(shaker->activeShakes(), before);
  PlayerMovement::A_Landed.Raise(8.0f);
  EXPECT_EQ(shaker->activeShakes(), before + 1);

  // The death sequence ends a hit's flash on the frozen model (its own update stands still).
  PlayerRenderer* renderer = player->playerRenderer.get();
  PlayerHealth* health = player->inventory ? player->inventory->playerHealth.get() : nullptr;
  ASSERT_NE(health, nullptr);
  PlayerHealth::A_TakeDamage.Raise(health, DamageContainer{}, false);
  ASSERT_TRUE(renderer->isDamageFlash);
  PlayerHealth::A_Died.Raise();
  EXPECT_EQ(renderer->animator->speed, 0.0f);
  engine::Engine::RunFrames(30);
  EXPECT_FALSE(renderer->isDamageFlash);
}

// The default run's stage as the boot dresses it: motes and dust that follow the player, trees
// that go see-through between the camera and the player, small decorations drawn only near the
// player, the shrines' hovering gems, and the merchant turning to face the player.
TEST_F(RealBootTest, TheStagesWorldMotionsFollowThePlayerAndTheCamera) {
  RemoveRunHooks();
  GameBootOptions options;
  options.contentDir = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  options.headless = true;
  ASSERT_EQ(BootGame(options), 0);
  options.testRun = true;
  ASSERT_EQ(StartGameRun(options), 0);
  for (int i = 0; i < 120 && !(GameManager::Instance && GameManager::Instance->isPlaying &&
                               MyPlayer::Instance && PlayerCamera::Instance);
       ++i)
    engine::Engine::RunFrame(1.0 / 60);
  ASSERT_TRUE(MyPlayer::Instance && PlayerCamera::Instance);
  engine::Engine::RunFrames(60);  // past the first checks of the sleeping decorations
  const Vector3 player = MyPlayer::Instance->transform().position();

  // The motes and the dust stand where the player stands and are emitting.
  auto* motes = engine::FindObjectOfType<CameraParticles>();
  auto* dust = engine::FindObjectOfType<FogOfWar>();
  ASSERT_TRUE(motes && dust);
  for (engine::Component* c :
       {static_cast<engine::Component*>(motes), static_cast<engine::Component*>(dust)}) {
    EXPECT_LT(Vector3::Distance(c->transform().position(), player), 0.5f) << c->gameObject().name();
    auto* ps = c->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_GT(ps->particleCount(), 0) << c->gameObject().name();
  }

  // Every small decoration shows exactly while the player is within its range.
  int shown = 0, hidden = 0;
  for (DisableOutOfCameraRange* d : engine::FindObjectsOfType<DisableOutOfCameraRange>()) {
    ASSERT_EQ(d->objectsToUse.size(), 1u);
    engine::GameObject* look = d->objectsToUse[0].get();
    ASSERT_NE(look, nullptr);
    const float distance = Vector3::Distance(d->transform().position(), player);
    if (std::fabs(distance - d->range) < 4) continue;  // the player may have moved since the last check
    EXPECT_EQ(look->activeSelf(), distance < d->range) << d->gameObject().name() << " at " << distance;
    ++(look->activeSelf() ? shown : hidden);
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);

  // A tree moved between the camera and the player goes see-through, and comes back once it is
  // moved away again.
  CameraFadeObject* tree = nullptr;
  for (CameraFadeObject* f : engine::FindObjectsOfType<CameraFadeObject>())
    if (engine::Transform* prop = f->transform().parent();
        prop && prop->gameObject().name().rfind("Tree", 0) == 0)
      tree = f;
  ASSERT_NE(tree, nullptr) << "the forest's trees fade";
  ASSERT_TRUE(tree->gameObject().CompareTag("CameraFade"));
  ASSERT_TRUE(tree->renderer && tree->fadeMaterial);
  engine::Material* own = tree->renderer->sharedMaterial();
  const Vector3 treeHome = tree->transform().position();
  const Vector3 head = MyPlayer::Instance->transform().position() + Vector3::up;
  const Vector3 seat = PlayerCamera::Instance->mainCamera()->transform().position();
  tree->transform().SetPosition(head + (seat - head) * 0.5f);
  engine::Physics::SyncTransforms();
  engine::Engine::RunFrames(3);
  EXPECT_EQ(tree->renderer->sharedMaterial(), tree->fadeMaterial.get()) << "see-through in the way";
  EXPECT_TRUE(tree->fading);
  tree->transform().SetPosition(treeHome);
  engine::Physics::SyncTransforms();
  engine::Engine::RunFrames(15);
  EXPECT_FALSE(tree->fading);
  EXPECT_EQ(tree->renderer->sharedMaterial(), own);

  // The shrines' gems hover over their pillars.
  std::vector<FloatingObject2*> gems;
  for (FloatingObject2* g : engine::FindObjectsOfType<FloatingObject2>())
    if (g->gameObject().name() == "Gem") gems.push_back(g);
  ASSERT_FALSE(gems.empty()) << "the stage has shrines";
  const Vector3 gemAt = gems[0]->transform().position();
  engine::Engine::RunFrames(20);
  EXPECT_GT(Vector3::Distance(gems[0]->transform().position(), gemAt), 1e-4f);
  EXPECT_LE(Vector3::Distance(gems[0]->transform().position(), gems[0]->defaultPosition), 0.15f + 1e-4f);
  EXPECT_NE(gems[0]->GetComponent<ObjectAnimation>(), nullptr);

  // A merchant placed beside the player turns (easing) until it faces the player.
  engine::GameObject* merchantTemplate = StageServices::FindTemplate("ShadyGuy");
  ASSERT_NE(merchantTemplate, nullptr);
  const Vector3 here = MyPlayer::Instance->transform().position();
  engine::GameObject* merchant = engine::Instantiate(*merchantTemplate, here + Vector3(10, 0, 0),
                                                     engine::Quaternion::LookRotation(Vector3::up));
  merchant->SetActive(true);
  auto* face = merchant->GetComponentInChildren<LookTowardsPlayer>();
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->onlyXZ && face->lerp);
  engine::Engine::RunFrames(180);
  const Vector3 toPlayer = MyPlayer::Instance->transform().position() - face->transform().position();
  const Vector3 flat = Vector3(toPlayer.x, 0, toPlayer.z).normalized();
  EXPECT_GT(Vector3::Dot(face->transform().forward(), flat), 0.9f);
  EXPECT_GT(Vector3::Dot(face->transform().up(), Vector3::up), 0.99f) << "it stands upright";
}

}  // namespace
