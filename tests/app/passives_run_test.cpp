// The characters' passives, the dash and the ticking items in the real program: the command line a
// tester types is parsed and booted as main() does, and what the items and passives do is earned
// by play on the test run's stage.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/data/character_data.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "interactables/interactable_chest.h"
#include "items/active_ability.h"
#include "items/passives/passive_ability.h"
#include "items/passives/time_passives.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"

namespace {

// Boots the real program headless and checks what passives, items and the dash do once a run is
// playing. Start takes a command line to a playing stage and fills boot and device, so a test
// calls it before touching the run's singletons. Frame then advances the run one step, keeping the
// player unhurt and the clock from staying stopped at a reward window. The game lives in
// process-wide statics, which SetUp and TearDown reset around a test; one that plays twice does
// the same between its runs.
class PassivesRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TearDown();
    temp = std::make_unique<testsupport::TempFolder>();
    // The helper answers with an error text, so an empty string means success; on a failure here
    // gtest skips the test body.
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp->path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    // Emptied so that extras of one command line, such as the spawn character, do not reach the
    // next boot.
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
  }

  // Boots with the command line and starts its test run; false when either failed.
  bool Start(std::vector<const char*> args) {
    // The parser expects argv as main() gets it, with the program's name first. The vector is a
    // copy, so the caller's list stays as it was.
    args.insert(args.begin(), "quillrun");
    auto parsed = engine::ParseCommandLine(static_cast<int>(args.size()), args.data());
    EXPECT_TRUE(parsed) << parsed.message();
    if (!parsed) return false;
    // Extras and seeds are in place before BootGame, so what boot and the run draw comes after the
    // seeding; the test that plays one seed twice rests on this order.
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    // EXPECT records a failure but goes on, and ASSERT cannot be used in a function returning
    // bool, so the result is kept and tested again to leave early.
    const int booted = BootGame(boot);
    EXPECT_EQ(booted, 0);
    if (booted != 0) return false;
    device = testsupport::UseScriptedInput();
    // At most 1200 frames, so a boot that never reaches the menu cannot hang the test.
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
    const int started = StartGameRun(boot);
    EXPECT_EQ(started, 0);
    if (started != 0) return false;
    // The stage's generation and the spawn portal come first.
    for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frame();
    EXPECT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    return GameManager::Instance && GameManager::Instance->isPlaying;
  }
  // One frame: the player cannot be hurt and reward windows are left without a choice.
  void Frame() {
    // Set again before every step, because the player first appears while Start is still waiting
    // and the game may change these fields itself.
    if (MyPlayer* player = MyPlayer::Instance.get()) {
      player->isInvincible = true;
      player->damageCooldownOverAtTime = 1e9f;
    }
    engine::Engine::RunFrame(boot.dt);
    // While a window holds the clock, frames pass without play, and the loops that count frames
    // would run out with nothing happening.
    if (!MyTime::paused) return;
    if (EncounterWindows* windows = engine::FindObjectOfType<EncounterWindows>();
        windows && windows->activeEncounterWindow)
      windows->RewardFinished();
  }

  std::unique_ptr<testsupport::TempFolder> temp;
  GameBootOptions boot;
  engine::ScriptedInput* device = nullptr;
};

TEST_F(PassivesRunTest, EveryCharactersPassiveHasItsKindAndAWholeDescription) {
  ASSERT_TRUE(Start({"--headless", "--test-run"}));
  DataManager* data = DataManager::Instance;
  ASSERT_NE(data, nullptr);
  // An exact count: adding or removing a character means changing this number too.
  EXPECT_EQ(data->unsortedCharacterData.size(), 21u);
  for (const auto& character : data->unsortedCharacterData) {
    SCOPED_TRACE(std::string(engine::EnumName(character->eCharacter)));
    ASSERT_NE(character->passive, nullptr);
    const auto& passive = character->passive->dummyPassive();
    ASSERT_NE(passive, nullptr);
    EXPECT_EQ(passive->GetPassiveType(), character->passive->ePassive);
    // A character whose kind is None may have the placeholder class; any other kind must have a
    // real one.
    if (character->passive->ePassive != EPassive::None)
      EXPECT_EQ(dynamic_cast<const PassiveAbilityMissing*>(passive.get()), nullptr)
          << "a kind without its class";
    const std::string text = character->passive->GetDescription();
    EXPECT_FALSE(text.empty());
    // A brace left in the text would be a placeholder that was never filled in.
    EXPECT_EQ(text.find('{'), std::string::npos) << text;
  }
}

// What 70 s of the items' test run saw: hits by source, the Hoarder's interval, open chests.
struct ItemsPlay {
  std::map<std::string, int> hits;
  // Stays 0 when the run's passive is not the Hoarder, which then fails the interval check.
  float hoarderInterval = 0;
  int chestsBefore = 0, maxChests = 0;
};

TEST_F(PassivesRunTest, GhostOrbAndLanternHitsArriveByTheirSourcesAndTheHoarderDropsAChest) {
  auto play = [this]() {
    ItemsPlay out;
    EXPECT_TRUE(Start({"--headless", "--test-run", "--es", "quillrun_spawn_character", "Gorm", "--test-items",
                       "BobDead:2,EnergyCore,BobsLantern", "--seed", "41"}));
    // Also catches a failed Start: the result goes back empty and the checks after play report it.
    if (!MapController::inventory || !MapController::inventory->passiveAbility) {
      ADD_FAILURE() << "no run inventory";
      return out;
    }
    EXPECT_EQ(MapController::inventory->passiveAbility->GetPassiveType(), EPassive::Hoarder);
    const auto damaged =
        Enemy::A_Damage.AddLambda([&out](Enemy*, DamageContainer& dc) { ++out.hits[dc.damageSource]; });
    // Both start from the same count, so only a chest that appears later can make maxChests the
    // larger.
    out.chestsBefore = out.maxChests = static_cast<int>(engine::FindObjectsOfType<OpenChest>().size());
    // The player walks forward, so the distance items have distance to count.
    device->Press(engine::KeyCode::W);
    // 4200 frames are 70 s at 60 a second. Chests are counted on every 60th, and the highest count
    // is kept, so one that is gone by the end still counts: 3 before, 4 at a sample and 3 at the
    // end give 4.
    for (int i = 0; i < 4200; ++i) {
      Frame();
      if (i % 60 == 0)
        out.maxChests =
            std::max(out.maxChests, static_cast<int>(engine::FindObjectsOfType<OpenChest>().size()));
    }
    // The handler refers to the local out while the event is static, so it must be gone before
    // play returns.
    Enemy::A_Damage.RemoveToken(damaged);
    if (auto* hoarder = dynamic_cast<PassiveAbilityHoarder*>(MapController::inventory->passiveAbility.get()))
      out.hoarderInterval = hoarder->spawnIntervalSeconds;
    return out;
  };
  const ItemsPlay first = play();
  // at() throws for a missing key; asking count() first turns a source that never hit into 0 and a
  // plain failure.
  EXPECT_GT(first.hits.count("BobDead") ? first.hits.at("BobDead") : 0, 0);
  EXPECT_GT(first.hits.count("EnergyCore") ? first.hits.at("EnergyCore") : 0, 0);
  EXPECT_GT(first.hits.count("BobsLantern") ? first.hits.at("BobsLantern") : 0, 0);
  EXPECT_GT(first.hoarderInterval, 60) << "a chest interval has passed in 70 s of play";
  EXPECT_GT(first.maxChests, first.chestsBefore) << "the Hoarder's chest stands on the stage";
  // The same seed plays the same again.
  TearDown();
  // Gives the second run a new data folder, so nothing saved by the first can alter it.
  SetUp();
  const ItemsPlay second = play();
  // Compares the exact count of every source, including those not checked by name above.
  EXPECT_EQ(second.hits, first.hits);
  EXPECT_EQ(second.maxChests, first.maxChests);
}

TEST_F(PassivesRunTest, TheRunsDashCarriesThePlayer8UnitsThroughAStandingEnemy) {
  ASSERT_TRUE(Start({"--headless", "--test-run", "--seed", "5"}));
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_NE(player, nullptr);
  PlayerMovement* movement = player->Movement();
  ASSERT_NE(movement, nullptr);
  auto* dash = dynamic_cast<AbilityDash*>(MapController::inventory->activeAbility.get());
  ASSERT_NE(dash, nullptr);
  // An enemy of the stage, made to stand 4 units ahead of the player on its way.
  Enemy* blocker = nullptr;
  // Waits up to 1800 frames for a living, active enemy; if several qualify in one frame, the last
  // one visited is taken.
  for (int i = 0; i < 60 * 30 && !blocker; ++i) {
    Frame();
    if (!EnemyManager::Instance) continue;
    for (const auto& [id, handle] : EnemyManager::Instance->enemies)
      if (Enemy* e = handle.get(); e && !e->IsDeadOrDyingNextFrame() && e->gameObject().activeInHierarchy())
        blocker = e;
  }
  ASSERT_NE(blocker, nullptr) << "an enemy came within 30 s";
  // Enough health that the blocker is not killed before the dash reaches it.
  blocker->hp = blocker->maxHp = 1e9f;
  device->Press(engine::KeyCode::W);
  for (int i = 0; i < 20; ++i) Frame();  // running forward
  device->Release(engine::KeyCode::W);
  for (int i = 0; i < 60 && movement->GetSpeedHorizontal() > 0.05f; ++i) Frame();  // and standing again
  const engine::Vector3 from = player->transform().position();
  engine::Vector3 ahead = movement->GetWishDir();
  device->Press(engine::KeyCode::W);
  // The key only shows in the wish direction after a frame has run, so step until it does.
  for (int i = 0; i < 10 && movement->GetWishDir().magnitude() < 0.5f; ++i) Frame();
  ahead = movement->GetWishDir();
  // Flattened so that distances are measured along the ground; the length is checked before
  // normalizing, as a near-zero vector has no useful direction.
  ahead.y = 0;
  ASSERT_GT(ahead.magnitude(), 0.5f);
  ahead = ahead.normalized();
  const engine::Vector3 block = player->transform().position() + ahead * 4;
  blocker->transform().SetPosition(block);
  // The body is moved along with the transform, so physics does not carry on from the old place,
  // and its speed is cleared so it stays in the way.
  if (engine::Rigidbody* body = blocker->rb.get()) {
    body->SetPosition(block);
    body->SetVelocity({});
  }
  const int playerLayer = engine::LayerMask::NameToLayer("Player"),
            enemyLayer = engine::LayerMask::NameToLayer("Enemy");
  // No frame has run since the blocker was placed, so it stands exactly 4 units from this point.
  const engine::Vector3 dashFrom = player->transform().position();
  // Takes effect at once: the flag and the layer rule are checked before another frame runs.
  dash->Use();
  EXPECT_TRUE(movement->isDashing);
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(playerLayer, enemyLayer));
  bool particles = false;
  int frames = 0;
  // The cap makes a dash that never ends fail the check below instead of looping forever.
  while (movement->isDashing && frames < 60) {
    Frame();
    ++frames;
    if (PlayerEffects* effects = player->playerEffects.get(); effects && effects->dashPs)
      particles |= effects->dashPs->isPlaying();
  }
  device->Release(engine::KeyCode::W);
  EXPECT_FALSE(movement->isDashing);
  // The layer rule is global, so leaving it on would let the player pass through every enemy after
  // the dash.
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(playerLayer, enemyLayer));
  EXPECT_TRUE(particles) << "the dash particles play while it lasts";
  const engine::Vector3 to = player->transform().position();
  // Only the part of the move along the dash counts: a move of (1, 0.5, 8) with ahead (0, 0, 1)
  // gives 8. A player stopped by the blocker would get about 4 at most, well short of 7.
  const float along = engine::Vector3::Dot(to - dashFrom, ahead);
  EXPECT_GT(along, 7.0f) << "through the enemy 4 units ahead";
  EXPECT_LT(along, 10.5f);
  (void)from;
}

}  // namespace
