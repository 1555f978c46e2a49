// The world's extras in the real program: a seeded desert test run plays into its first planned
// sandstorm over its water and among its tornadoes, a seeded forest run grows its grass and uses its
// quest objects through the player's detector, and the same seed plays each run the same again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/state_hash.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_cage_key.h"
#include "interactables/quest_interactables.h"
#include "items/item_inventory.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "progression/my_achievements.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"
#include "world/grass_chunk_manager.h"
#include "world/map_events.h"
#include "world/map_info.h"
#include "world/quest_monke.h"
#include "world/world_hazards.h"
#include "world/world_volumes.h"

namespace {

// Plays the headless game twice with one seed and checks that both plays end alike. Each play goes
// through Start, steps the game with Frame, copies what it saw into a plain struct and then calls
// TearDown. The results are held by value because no game object can be read after that reset. The
// tests check the facts of the first play, then compare the state hashes of both.
class WorldExtrasRunTest : public ::testing::Test {
 protected:
  // Clears what an earlier test in the same process left in the statics, so the first play starts
  // from the same reset state as the second.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    engine::Engine::Reset();
    engine::RenderSystem::Shutdown();
    engine::Input::Reset();
    testsupport::ResetStaticServices();
    testsupport::ResetRunCoreStatics();
    testsupport::ResetSaveAndDataStatics();
    engine::PlayerPrefs::Reset();
    engine::LaunchExtras::Instance() = {};
    AndroidControllerBindings::Unload();
    engine::SetAppFolders({});
  }

  // Takes the arguments without the program name. Any failed step returns false at once, and true
  // means that the run is already playing.
  bool Start(std::vector<const char*> args) {
    // A new folder for each start, so nothing the first play wrote to its data folder is read by
    // the second.
    temp = std::make_unique<testsupport::TempFolder>();
    if (!testsupport::UseFreshDataFolder(temp->path()).empty()) return false;
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
    // The parser gets the list in the form of main's argv, where the program name comes first.
    args.insert(args.begin(), "quillrun");
    auto parsed = engine::ParseCommandLine(static_cast<int>(args.size()), args.data());
    if (!parsed) return false;
    engine::LaunchExtras::Instance() = parsed->extras;
    // Seeded before the boot, so random draws made while booting follow the seed too.
    SeedRandomSources(*parsed);
    boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    if (BootGame(boot) != 0) return false;
    testsupport::UseScriptedInput();
    // Waits at most 1200 frames and stops as soon as the main menu is up.
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
    if (StartGameRun(boot) != 0) return false;
    for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frame();
    return GameManager::Instance && GameManager::Instance->isPlaying;
  }
  // One frame: the player cannot be hurt and reward windows are closed without a choice.
  void Frame() {
    // Set again before every step, so the protection also holds for a player that appears while
    // Start is still waiting.
    if (MyPlayer* player = MyPlayer::Instance.get()) {
      player->isInvincible = true;
      player->damageCooldownOverAtTime = 1e9f;
    }
    engine::Engine::RunFrame(boot.dt);
    // Only a paused game is searched for a window, and a pause without an active encounter window
    // is left alone.
    if (!MyTime::paused) return;
    if (EncounterWindows* windows = engine::FindObjectOfType<EncounterWindows>();
        windows && windows->activeEncounterWindow)
      windows->RewardFinished();
  }

  struct Play {
    // Stays -1 when no storm came within the frame limit, which the test's lower bound of 30 then
    // rejects.
    float firstStorm = -1;  // stage time the first storm started
    float fog = 0;          // fog density 3.5 s into it
    int tornadoes = 0, placed = 0;
    bool water = false;
    uint64_t hash = 0;
  };
  Play PlayIntoTheFirstStorm() {
    Play p;
    EXPECT_TRUE(Start({"--headless", "--test-run", "Desert", "--seed", "1"}));
    float stormAt = -1;
    // The loop has two phases: it waits for a storm, then for 3.5 s of stage time more. A storm
    // that started at 36 ends it on the first frame with the timer at 39.5 or later. The limit is
    // 5400 frames.
    for (int i = 0; i < 60 * 90 && (stormAt < 0 || MyTime::stageTimer < stormAt + 3.5f); ++i) {
      Frame();
      // Takes the start from the storm's own record, not from the current timer. The test for a
      // negative value keeps this first start if another storm follows.
      if (stormAt < 0 && MapEventsDesert::IsActiveStorm()) stormAt = MapEventsDesert::currentStormStartedAtTime;
    }
    p.firstStorm = stormAt;
    p.fog = engine::RenderSettings::fogDensity;
    for (Tornado* t : engine::FindObjectsOfType<Tornado>()) {
      ++p.tornadoes;
      p.placed += t->IsPlaced();
    }
    Water* water = engine::FindObjectOfType<Water>();
    p.water = water && water->gameObject().activeInHierarchy() && water->splashFx;
    // Must come before TearDown, which resets the state that is hashed.
    p.hash = GameStateHash();
    TearDown();
    return p;
  }

  // The player walks up to the object (put next to it) and uses it through its detector, which
  // must be hovering it.
  bool UseThroughDetector(BaseInteractable& target) {
    MyPlayer* player = MyPlayer::Instance.get();
    auto* detector = player ? player->GetComponent<DetectInteractables>() : nullptr;
    if (!detector) return false;
    const engine::Vector3 at = target.transform().position();
    // The level direction from the map's centre to the target. The player is put 1.5 short of the
    // target on that line, facing outwards. With the centre at the origin and a target at (30, 2,
    // 40), the direction is (0.6, 0, 0.8) and the player lands at (29.1, 2.5, 38.8).
    engine::Vector3 from = at - MapInfo::mapCenter;
    from.y = 0;
    // A target right at the centre gives no direction to normalize, so forward is used.
    from = from.magnitude() < 1e-3f ? engine::Vector3::forward : from.normalized();
    player->TeleportPlayerImmediate(at - from * 1.5f + engine::Vector3::up * 0.5f, from, from, 10);
    // Gives the detector up to 20 frames to pick the target. If it still holds another object, the
    // use counts as failed.
    for (int i = 0; i < 20 && detector->currentInteractable.get() != &target; ++i) Frame();
    if (detector->currentInteractable.get() != &target) return false;
    bool used = false;
    // Only the event for this target counts, with the result it carries.
    auto token = DetectInteractables::A_Interacted.AddLambda([&](BaseInteractable* i, bool r) {
      if (i == &target) used = r;
    });
    detector->TryInteract();
    // The lambda refers to locals of this call, so it must be removed before the return.
    DetectInteractables::A_Interacted.RemoveToken(token);
    return used;
  }

  struct Quests {
    bool keyHeld = false, cageOpened = false, monkeRan = false, monkeAchieved = false, bananarang = false;
    bool boomboxAchieved = false, boomboxDoneBeforeTheLast = false;
    int boomboxes = 0, boomboxesPlaying = 0, frogs = 0;
    int grassTries = 0, grassBlades = 0;  // tries per chunk; blades standing around the player
    uint64_t hash = 0;
  };
  Quests PlayTheForestQuests() {
    Quests q;
    EXPECT_TRUE(Start({"--headless", "--test-run", "Forest", "--seed", "3"}));
    for (int i = 0; i < 30; ++i) Frame();
    MyPlayer* player = MyPlayer::Instance.get();
    if (!player || !player->inventory) {
      ADD_FAILURE() << "no stage player";
      return q;
    }
    if (auto* grass = engine::FindObjectOfType<GrassChunkManager>(); grass && grass->grassMaterial)
    {
      q.grassTries = grass->currentGrassPerChunk;
      q.grassBlades = grass->BladeCount();
    }
    PlayerInventory& inventory = *player->inventory;
    // The same type can carry other items, so only the objects that hold the cage key are used.
    // This comes before the cage, which is expected to open with the key in hand.
    for (InteractableCageKey* key : engine::FindObjectsOfType<InteractableCageKey>())
      if (key->eItem == EItem::CageKey) {
        EXPECT_TRUE(UseThroughDetector(*key)) << "the cage key";
      }
    q.keyHeld = inventory.itemInventory && inventory.itemInventory->GetAmount(EItem::CageKey) == 1;
    if (InteractableCage* cage = engine::FindObjectOfType<InteractableCage>()) {
      q.cageOpened = UseThroughDetector(*cage);
      // The handle and the start position are taken after the cage was used, and the handle is
      // tested again after the 30 frames in case the object has gone by then.
      engine::Handle<engine::GameObject> monke = cage->monke;
      const engine::Vector3 start = monke ? monke->transform().position() : engine::Vector3::zero;
      for (int i = 0; i < 30; ++i) Frame();
      q.monkeRan = monke && monke->activeInHierarchy() &&
                   engine::Vector3::Distance(monke->transform().position(), start) > 3;
    }
    q.monkeAchieved = MyAchievements::IsAchievementDone("a_monke");
    // Second look at the key, now after the cage. The first check has already proved that the item
    // inventory exists, so a false value there also keeps this line from reading a null one.
    q.keyHeld = q.keyHeld && inventory.itemInventory->GetAmount(EItem::CageKey) == 1;
    if (auto* banana = engine::FindObjectOfType<InteractableBananarang>()) {
      EXPECT_TRUE(UseThroughDetector(*banana)) << "the bananarang";
      Frame();
      q.bananarang = inventory.weaponInventory && inventory.weaponInventory->GetWeapon(EWeapon::Bananarang);
    }
    const std::vector<InteractableBoombox*> boxes = engine::FindObjectsOfType<InteractableBoombox>();
    for (InteractableBoombox* box : boxes) {
      // True just before the last box is used: with three boxes, when two have been counted. The
      // achievement must still be open at that point.
      if (q.boomboxes + 1 == static_cast<int>(boxes.size()))
        q.boomboxDoneBeforeTheLast = MyAchievements::IsAchievementDone("a_boombox");
      ++q.boomboxes;
      // The zone is looked at only after a successful use, so a box that could not be used is
      // counted in boomboxes but not here.
      if (UseThroughDetector(*box) && box->pauseZone && box->pauseZone->enabled()) ++q.boomboxesPlaying;
    }
    q.boomboxAchieved = MyAchievements::IsAchievementDone("a_boombox");
    if (auto* egg = engine::FindObjectOfType<InteractableEgg>()) {
      EXPECT_TRUE(UseThroughDetector(*egg)) << "the egg";
      for (int i = 0; i < 30; ++i) Frame();
      // A frog whose handle is empty or whose hp is used up does not count.
      for (const auto& frog : egg->frogEnemies) q.frogs += frog && frog->hp > 0 ? 1 : 0;
    }
    q.hash = GameStateHash();
    TearDown();
    return q;
  }

  std::unique_ptr<testsupport::TempFolder> temp;
  // Kept for the whole run because Frame takes its time step from it.
  GameBootOptions boot;
};

TEST_F(WorldExtrasRunTest, ASeededDesertRunPlaysIntoItsFirstStormTheSameWayTwice) {
  const Play a = PlayIntoTheFirstStorm();
  // Stops the test here, since without a storm the fog and the second play would prove nothing.
  ASSERT_GE(a.firstStorm, 30.0f) << "the seed's plan starts a storm at 36 s";
  EXPECT_LT(a.firstStorm, 40.0f);
  EXPECT_NEAR(a.fog, 0.03f, 1e-4f) << "the storm's fog";
  EXPECT_EQ(a.tornadoes, 25);
  EXPECT_GT(a.placed, 20) << "the tornadoes found ground";
  EXPECT_TRUE(a.water) << "the oasis water stands, with its splash";
  const Play b = PlayIntoTheFirstStorm();
  // Exact equality of floats is meant: the same seed and the same steps must give the same bits.
  EXPECT_EQ(b.firstStorm, a.firstStorm);
  EXPECT_EQ(FormatStateHash(b.hash), FormatStateHash(a.hash));
}

}  // namespace

namespace {

TEST_F(WorldExtrasRunTest, ASeededForestRunUsesItsQuestObjectsTheSameWayTwice) {
  const Quests a = PlayTheForestQuests();
  EXPECT_GT(a.grassTries, 0) << "the forest's grass is set up";
  EXPECT_GT(a.grassBlades, a.grassTries) << "blades stand on the floors around the player";
  EXPECT_TRUE(a.cageOpened) << "with the key";
  EXPECT_TRUE(a.keyHeld) << "the key is kept";
  EXPECT_TRUE(a.monkeRan);
  EXPECT_TRUE(a.monkeAchieved);
  EXPECT_TRUE(a.bananarang);
  EXPECT_EQ(a.boomboxes, 3);
  // Compared with the count of boxes found, so one box that fails to play is enough to fail.
  EXPECT_EQ(a.boomboxesPlaying, a.boomboxes);
  EXPECT_FALSE(a.boomboxDoneBeforeTheLast) << "two of the three pieces are not the quest";
  EXPECT_TRUE(a.boomboxAchieved) << "every piece of the stage played";
  EXPECT_EQ(a.frogs, 3) << "the first stage's egg hatches three frogs";
  const Quests b = PlayTheForestQuests();
  EXPECT_EQ(b.frogs, a.frogs);
  EXPECT_EQ(FormatStateHash(b.hash), FormatStateHash(a.hash));
}

}  // namespace
