// The world object probes on the booted program's first stage, started by their switches through
// the stage dispatcher: a seeded pot copy gives its seed's reward kind whatever the run's seed,
// and the chest probes put back the common pool, the statistics, the setting and the banishes.
#include "diagnostics/probes/world_object_probes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/item_data.h"
#include "core/util/my_random.h"
#include "diagnostics/booted_stage.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "engine/random/random.h"
#include "interactables/small_rewards.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/pools/pool_manager.h"

namespace {

using Probe = harnesstest::BootedStageTest;

// A pool that is missing counts as nothing handed out. Otherwise the objects out are those made
// less those idle: 12 made with 9 idle gives 3. Counting this way ignores objects the pool keeps
// ready, which a plain total would include.
int InUse(const StagePools::PoolPtr& pool) {
  return pool ? pool->CountAll() - pool->CountInactive() : 0;
}

// Experience and gold as the pools have them out, health orbs as they lie on the stage.
std::map<EPickup, int> PickupsByKind() {
  std::map<EPickup, int> counts;
  PoolManager* pools = PoolManager::Instance.get();
  // Xp and Gold get an entry even without a pool manager, while Health gets one only when an orb
  // is found, so a caller reading a const map has to allow for a missing Health key.
  counts[EPickup::Xp] = pools ? InUse(pools->xpPool) : 0;
  counts[EPickup::Gold] = pools ? InUse(pools->goldPool) : 0;
  for (Pickup* pickup : engine::FindObjectsOfType<Pickup>())
    if (pickup->ePickup == EPickup::Health) ++counts[EPickup::Health];
  return counts;
}

// In each row used below the two seeds differ, so a pot that drew from the run's generator would
// be working from another sequence than the one its reward was taken from.
struct PotCase {
  int potSeed;
  int runSeed;
  EPickup reward;
};

// GoogleTest finds this overload through the argument's type and shows both seeds in a failure
// instead of the struct's raw bytes.
void PrintTo(const PotCase& c, std::ostream* out) {
  *out << "pot seed " << c.potSeed << ", run seed " << c.runSeed;
}

class PotSeed : public Probe, public testing::WithParamInterface<PotCase> {};

// SystemRandom's first draws for 3, 0 and 23 are 0.11, 0.88 and 0.91: experience, gold, an orb.
TEST_P(PotSeed, ABrokenCopyGivesTheRewardKindItsSeedMakesWhateverTheRunsSeed) {
  const PotCase c = GetParam();
  // Has to be set before Boot so the run starts from the chosen seed. The lambda holds c by
  // reference, which is fine because c lives until the test body ends.
  beforeRun = [&] {
    engine::Random::InitState(c.runSeed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(c.runSeed);
  };
  Boot({"--ez", "quillrun_pot_probe", "true", "--ei", "quillrun_pot_probe_seed", std::to_string(c.potSeed)});
  RunSeconds(12.2);
  ASSERT_EQ(Count("Android pot probe ready: seed=" + std::to_string(c.potSeed)), 1);
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory);
  // Kills would also bring experience and gold on to the stage. With waves and weapons off, a rise
  // in the counts can be put down to the broken pot.
  SavedWaves waves;
  waves.SwitchOff();
  DisabledWeapons weapons;
  weapons.DisableAll(*player->inventory);

  InteractablePot* copy = nullptr;
  for (InteractablePot* pot : engine::FindObjectsOfType<InteractablePot>())
    if (pot->androidProbeSeed == c.potSeed) copy = pot;
  ASSERT_NE(copy, nullptr) << "the probe's copy carries the seed";
  // Whatever was drawn since the probe's start, the break draws from the seed again.
  for (int i = 0; i < 5; ++i) (void)MyRandom::Get().NextDouble();
  // Taken after the five extra draws and right before the break, so that pickups already out
  // cancel in the subtraction below.
  const std::map<EPickup, int> before = PickupsByKind();
  ASSERT_TRUE(copy->Interact());
  // A single frame passes between the break and the second count, which leaves other sources of
  // pickups as little time as possible to add to it.
  engine::Engine::RunFrame(1.0 / 60);
  std::map<EPickup, int> after = PickupsByKind();
  for (EPickup kind : {EPickup::Xp, EPickup::Gold, EPickup::Health}) {
    // With no orb on the stage the earlier map has no Health key, so it is read as 0: one orb
    // afterwards gives 1 - 0 = 1. The later map is not const, and its operator[] fills in a
    // missing kind as 0.
    const int gained = after[kind] - (before.contains(kind) ? before.at(kind) : 0);
    if (kind == c.reward)
      EXPECT_GT(gained, 0) << engine::EnumName(kind);
    else
      EXPECT_EQ(gained, 0) << engine::EnumName(kind);
  }
  weapons.Restore();
  waves.Restore();
}

INSTANTIATE_TEST_SUITE_P(Seeds, PotSeed,
                         testing::Values(PotCase{3, 1, EPickup::Xp}, PotCase{0, 7, EPickup::Gold},
                                         PotCase{23, 31, EPickup::Health}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.potSeed); });

// What the chest probes hold for their duration.
struct ChestState {
  // Compared by address and position, so an equal item in another slot, or the same items in
  // another order, counts as a change.
  std::vector<const ItemData*> common;
  std::map<std::string, float> stats;
  int skipAnimation = 0, horizontalNavigation = 0, banishes = 0, banishesUsed = 0;

  // Dereferences the item pools, the save manager and the player without checks, so call it only
  // once the stage is up; the test asserts the player, its inventory and the pools first.
  static ChestState Read() {
    ChestState s;
    for (const auto& item : (*RunUnlockables::availableItems)[EItemRarity::Common])
      s.common.push_back(item.get());
    for (const char* name : {"chestsOpened", "chestsBought", "itemsPickedUp", "goldEarned", "goldSpent"})
      s.stats[name] = MyStats::GetStat(name);
    const ConfigSaveFile& config = *SaveManager::Instance->config;
    s.skipAnimation = config.cfGameSettings.skip_chest_animation;
    s.horizontalNavigation = config.cfControlSettings.horizontal_navigation;
    const PlayerInventory& inventory = *MyPlayer::Instance->inventory;
    s.banishes = inventory.banishes;
    s.banishesUsed = inventory.banishesUsed;
    return s;
  }
};

struct ChestCase {
  const char* name;
  std::vector<std::string> extras;
  // Counted from the end of the 11 second lead-in, not from boot: the world chest case with 39 is
  // read about 50 seconds into the run.
  double seconds;    // until the probe has ended
  const char* last;  // its last line
};

void PrintTo(const ChestCase& c, std::ostream* out) {
  *out << c.name;
}

class ChestRestore : public Probe, public testing::WithParamInterface<ChestCase> {
 protected:
  SavedWaves waves;
  DisabledWeapons weapons;
};

TEST_P(ChestRestore, TheProbePutsBackThePoolTheStatisticsTheSettingAndTheBanishes) {
  const ChestCase& c = GetParam();
  beforeRun = [] {
    engine::Random::InitState(31);
    MyRandom::random = std::make_unique<engine::SystemRandom>(31);
  };
  Boot(c.extras);
  // The marker values below must be in place before the probe saves its own copy. Written later,
  // they would be replaced when it puts the older ones back.
  RunSeconds(11);
  ASSERT_TRUE(MyPlayer::Instance && MyPlayer::Instance->inventory && RunUnlockables::availableItems);
  // Nothing of the run's own play changes the statistics meanwhile.
  waves.SwitchOff();
  weapons.DisableAll(*MyPlayer::Instance->inventory);
  // With a single common item, neither a changed order nor a pool cut down to one entry could be
  // told from an untouched pool.
  ASSERT_GT((*RunUnlockables::availableItems)[EItemRarity::Common].size(), 1u);
  // Values a probe that forgot one would visibly leave changed.
  MyStats::SetValueForce("chestsOpened", 4);
  // The five statistics get different values, none of them zero, so a reset, a swap of two names
  // or a leftover increment shows up in the comparison.
  MyStats::SetValueForce("chestsBought", 3);
  MyStats::SetValueForce("itemsPickedUp", 9);
  MyStats::SetValueForce("goldEarned", 120);
  MyStats::SetValueForce("goldSpent", 45);
  SaveManager::Instance->config->cfGameSettings.skip_chest_animation = 1;
  SaveManager::Instance->config->cfControlSettings.horizontal_navigation = 1;
  MyPlayer::Instance->inventory->banishes = 3;
  MyPlayer::Instance->inventory->banishesUsed = 2;
  const ChestState before = ChestState::Read();
  RunSeconds(c.seconds);
  // The closing line proves that the clean-up was due before the state is read again. The lambda
  // runs only on failure and lists the probe lines logged so far.
  ASSERT_EQ(Count(c.last), 1) << "the probe ended; " << [&] {
    std::string t;
    for (auto& l : lines)
      if (l.text.find("probe") != std::string::npos) t += l.text + "\n";
    return t;
  }();
  const ChestState after = ChestState::Read();
  EXPECT_EQ(after.common, before.common) << "the common pool, in order";
  EXPECT_EQ(after.stats, before.stats);
  EXPECT_EQ(after.skipAnimation, before.skipAnimation);
  EXPECT_EQ(after.horizontalNavigation, before.horizontalNavigation);
  EXPECT_EQ(after.banishes, before.banishes);
  EXPECT_EQ(after.banishesUsed, before.banishesUsed);
  EXPECT_FALSE(HasError());
  weapons.Restore();
  waves.Restore();
}

// The timeout case covers the path on which the controller never opens the chest: the probe gives
// up, and must still restore everything. The names become part of the test names, so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Probes, ChestRestore,
    testing::Values(
        ChestCase{"window", {"--ez", "quillrun_chest_window_probe", "true"}, 10, "Chest window probe taken:"},
        ChestCase{
            "banish", {"--ez", "quillrun_chest_banish_probe", "true"}, 10, "Chest window probe banish:"},
        ChestCase{"padTimeout",
                  {"--ez", "quillrun_chest_controller_probe", "true"},
                  33,
                  "Chest window probe: controller open timed out"},
        ChestCase{
            "worldChest", {"--ez", "quillrun_world_chest_probe", "true"}, 39, "World chest probe result:"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
