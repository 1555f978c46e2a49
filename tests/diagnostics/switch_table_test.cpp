// The stage controller's launch switches, read from extras built the way the command line builds
// them: each key alone sets its field (and the fields it folds into) and starts the dispatcher
// exactly when its row says so.
#include "diagnostics/harness/switch_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "world/map_generation_controller.h"

namespace {

// What each key must do, written out on its own: key suffix, field suffix ("" for the forest
// route, "=Other" for a key that writes another key's field), int default or -1 for a boolean, and
// whether it alone starts the dispatcher. Folded keys list the fields they also set.
struct Expect {
  const char* key;
  const char* field;
  // Doubles as the kind marker: anything from 0 up makes the row an integer switch, -1 a boolean.
  // An integer switch with a negative default could not be written in this table.
  int intDefault;
  bool triggers;
  // Must name each folded field in full, since the tests do not follow folds from row to row. That
  // is why the forced grass key lists both the highlight field and the plain grass field.
  std::vector<const char*> alsoSets = {};
};

// Compared with the real table index by index, so a new switch needs its row at the same position
// here, not merely somewhere in the list.
const std::vector<Expect> kExpected = {
    {"original_forest", "", -1, true},
    {"enemy_probe", "EnemyProbe", -1, true},
    {"auto_enemy_probe", "AutoEnemyProbe", -1, true},
    {"weapon_damage_probe", "WeaponDamageProbe", -1, true},
    {"bananarang_probe", "BananarangProbe", -1, true},
    {"bow_probe", "BowProbe", -1, true},
    {"axe_probe", "AxeProbe", -1, true},
    {"mine_probe", "MineProbe", -1, true},
    {"dice_probe", "DiceProbe", -1, true},
    {"flamewalker_probe", "FlamewalkerProbe", -1, true},
    {"bloodmagic_probe", "BloodMagicProbe", -1, true},
    {"wireless_dagger_probe", "WirelessDaggerProbe", -1, true},
    {"poison_flask_probe", "PoisonFlaskProbe", -1, true},
    {"tornado_probe", "TornadoProbe", -1, true},
    {"dexecutioner_probe", "DexecutionerProbe", -1, true},
    {"hero_sword_probe", "HeroSwordProbe", -1, true},
    {"corrupt_sword_probe", "CorruptSwordProbe", -1, true},
    {"scythe_probe", "ScytheProbe", -1, true},
    {"aura_probe", "AuraProbe", 0, true},
    {"katana_probe", "KatanaProbe", -1, true},
    {"lightning_weapon_probe", "LightningWeaponProbe", -1, true},
    {"shotgun_probe", "ShotgunProbe", -1, true},
    {"xp_probe", "XpProbe", -1, true},
    {"shrine_probe", "ShrineProbe", -1, false},
    {"greed_shrine_probe", "GreedShrineProbe", -1, false},
    {"cactus_hazard_probe", "CactusHazardProbe", -1, false},
    {"sniper_controller_probe", "SniperControllerProbe", -1, false},
    {"xp_probe_value", "XpProbeValue", 3, false},
    {"upgrade_pool_probe", "UpgradePoolProbe", -1, true},
    {"death_probe", "DeathProbe", -1, true},
    {"gold_probe", "GoldProbe", -1, true},
    {"coin_probe", "CoinProbe", -1, true},
    {"interaction_probe", "InteractionProbe", -1, true},
    {"pot_probe", "PotProbe", -1, true},
    {"pot_achievement_probe", "PotAchievementProbe", -1, false},
    {"weapon_achievement_probe", "WeaponAchievementProbe", -1, false},
    {"item_achievement_probe", "ItemAchievementProbe", -1, false},
    {"tome_achievement_probe", "TomeAchievementProbe", -1, false},
    {"silver_pot_probe", "SilverPotProbe", -1, true},
    {"item_probe", "ItemProbe", -1, true},
    {"chest_selection_probe", "ChestSelectionProbe", -1, true},
    {"chest_award_probe", "ChestAwardProbe", -1, true},
    {"chest_purchase_probe", "ChestPurchaseProbe", -1, true},
    {"chest_window_probe", "ChestWindowProbe", -1, true},
    {"chest_controller_probe", "ChestControllerProbe", -1, true, {"ChestWindowProbe"}},
    {"chest_banish_probe", "ChestBanishProbe", -1, true},
    {"world_chest_probe", "WorldChestProbe", -1, true},
    {"microwave_probe", "MicrowaveProbe", -1, true},
    {"microwave_controller_probe", "MicrowaveControllerProbe", -1, true, {"MicrowaveProbe"}},
    {"enemy_gold_probe", "EnemyGoldProbe", -1, true},
    {"moldy_probe", "MoldyProbe", -1, true},
    {"borgor_probe", "BorgorProbe", -1, true},
    {"burn_probe", "BurnProbe", -1, true},
    {"firefield_probe", "FirefieldProbe", -1, true},
    {"ice_probe", "IceProbe", -1, true},
    {"flex_probe", "FlexProbe", -1, true},
    {"lightning_probe", "LightningProbe", -1, true},
    {"boomer_probe", "BoomerProbe", -1, true},
    {"knockback_probe", "KnockbackProbe", -1, true},
    {"special_attack_probe", "SpecialAttackProbe", -1, true},
    {"hitscan_probe", "HitscanProbe", -1, true},
    {"cactus_probe", "CactusProbe", -1, true},
    {"status_probe", "StatusProbe", -1, true},
    {"boss_probe", "BossProbe", -1, true},
    {"timeline_probe", "TimelineProbe", -1, true},
    {"victory_probe", "VictoryProbe", -1, true},
    {"progress_probe", "ProgressProbe", -1, true},
    {"lifetime_stats_probe", "LifetimeStatsProbe", 0, true},
    {"item_stats_probe", "ItemStatsProbe", -1, true},
    {"more_item_stats_probe", "MoreItemStatsProbe", -1, true},
    {"lifesteal_probe", "LifestealProbe", -1, true},
    {"regen_probe", "RegenProbe", -1, true},
    {"evade_probe", "EvadeProbe", -1, true},
    {"phantom_shroud_probe", "PhantomShroudProbe", -1, true},
    {"cursed_doll_probe", "CursedDollProbe", -1, true},
    {"bobs_lantern_probe", "BobsLanternProbe", -1, true},
    {"idle_juice_probe", "IdleJuiceProbe", -1, true},
    {"beefy_ring_probe", "BeefyRingProbe", -1, true},
    {"spicy_meatball_probe", "SpicyMeatballProbe", -1, true},
    {"grandmas_tonic_probe", "GrandmasTonicProbe", -1, false},
    {"quins_mask_probe", "QuinsMaskProbe", -1, false},
    {"stationary_probe", "StationaryProbe", -1, false},
    {"zorver_probe", "ZorverProbe", -1, true},
    {"ice_crystal_probe", "IceCrystalProbe", -1, true},
    {"input_tip_probe", "InputTipProbe", -1, true},
    {"golden_sneakers_probe", "GoldenSneakersProbe", -1, true},
    {"soul_harvester_probe", "SoulHarvesterProbe", -1, true},
    {"bob_dead_probe", "BobDeadProbe", -1, true},
    {"joes_dagger_probe", "JoesDaggerProbe", -1, true},
    {"final_fight_probe", "FinalFightProbe", -1, true},
    {"pylon_physics_probe", "PylonPhysicsProbe", -1, false},
    {"gameplay_input_probe", "GameplayInputProbe", -1, true},
    {"calcium_animation_probe", "=GameplayInputProbe", -1, true},
    {"challenge_menu_probe", "ChallengeMenuProbe", -1, true},
    {"crypt_limit_probe", "CryptLimitProbe", -1, false},
    {"graveyard_probe", "GraveyardProbe", -1, false},
    {"graveyard_exit_probe", "GraveyardExitProbe", -1, false},
    {"graveyard_boss_probe", "GraveyardBossProbe", -1, false},
    {"graveyard_defeat_probe", "GraveyardDefeatProbe", -1, false},
    {"graveyard_coffins_probe", "GraveyardCoffinsProbe", -1, false},
    {"graveyard_coffin_boss_probe", "GraveyardCoffinBossProbe", -1, false},
    {"graveyard_ghost_combat_probe", "GraveyardGhostCombatProbe", -1, false},
    {"graveyard_boss_attacks_probe", "GraveyardBossAttacksProbe", -1, false},
    {"graveyard_darkness_probe", "GraveyardDarknessProbe", -1, false},
    {"graveyard_boss_strike_probe", "GraveyardBossStrikeProbe", -1, false},
    {"grass_probe", "GrassProbe", -1, true},
    {"grass_highlight_probe", "GrassHighlightProbe", -1, true, {"GrassProbe"}},
    {"grass_forced_probe", "GrassForcedProbe", -1, true, {"GrassHighlightProbe", "GrassProbe"}},
    {"pot_probe_seed", "PotProbeSeed", 0, false},
    {"hud_probe", "HudProbe", -1, false},
};

// Every switch field by name, with its value (booleans as 0 or 1).
std::map<std::string, int> Fields(const MapGenerationController& c) {
  // The boolean entries come from the switch list macro, with the member's own name as the key, so
  // a switch added to that list appears here by itself. The integer fields and the HUD flag are
  // written out by hand and need a new line when one is added.
  std::map<std::string, int> out;
#define QR_READ_FIELD(name) out[#name] = c.name ? 1 : 0;
  QR_HARNESS_BOOL_SWITCHES(QR_READ_FIELD)
#undef QR_READ_FIELD
  out["androidAuraProbe"] = c.androidAuraProbe;
  out["androidXpProbeValue"] = c.androidXpProbeValue;
  out["androidLifetimeStatsProbe"] = c.androidLifetimeStatsProbe;
  out["androidPotProbeSeed"] = c.androidPotProbeSeed;
  // A static of the class, so this entry is the same whichever controller is passed in. Tests that
  // compare two controllers have to clear it or correct for it.
  out["androidHudProbe"] = MapGenerationController::androidHudProbe ? 1 : 0;
  return out;
}

// Goes through the real command line parser, so the switches are read from the same kind of extras
// a launch produces. A parse error is recorded as a test failure and yields empty extras, letting
// the caller carry on without dereferencing a failed result.
engine::LaunchExtras FromArgv(std::vector<std::string> args) {
  std::vector<const char*> argv{"quillrun"};
  // The pointers refer to strings owned by args, the by-value parameter, which outlives the parse.
  // Looping by value here would leave them dangling.
  for (const auto& a : args) argv.push_back(a.c_str());
  auto parsed = engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(parsed) << parsed.message();
  return parsed ? parsed->extras : engine::LaunchExtras{};
}

// Each test starts and ends with a reset engine. The HUD flag and the log level live outside any
// controller object, so they are handled separately, or one test's setting would reach the next.
class SwitchTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    MapGenerationController::androidHudProbe = false;
    // The bare controllers below find no map and say so; that line is not what is tested here.
    stderrLevel = engine::Log::StderrLevel();
    engine::Log::SetStderrLevel(3);
  }
  void TearDown() override {
    engine::Log::SetStderrLevel(stderrLevel);
    MapGenerationController::androidHudProbe = false;
    engine::Engine::Reset();
  }
  int stderrLevel = 1;
  // A controller object outside any stage; its creation finds no map and builds nothing.
  MapGenerationController& Fresh() {
    // The controller belongs to its game object, and callers hold only a reference. Nothing
    // destroys it between calls, so a test may have several at once, one that was read into and
    // another as an untouched baseline.
    auto* go = engine::GameObject::Create("StageController");
    return *go->AddComponent<MapGenerationController>();
  }
};

TEST_F(SwitchTableTest, RowsAreTheKeysInReadingOrderWithTheirFieldsKindsAndDefaults) {
  const auto table = HarnessSwitches::Table();
  // Stops the test on a mismatch, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(table.size(), kExpected.size());
  std::set<std::string> boolFields, intFields;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const SwitchRow& row = table[i];
    const Expect& e = kExpected[i];
    SCOPED_TRACE(row.key);
    // Row numbers start at 1, so the entry at index 0 has to carry 1.
    EXPECT_EQ(row.row, static_cast<int>(i) + 1);
    EXPECT_EQ(row.key, std::string("quillrun_") + e.key);
    std::string field = e.field;
    // "EnemyProbe" becomes "androidEnemyProbe", and "=GameplayInputProbe" loses its sign and
    // becomes "androidGameplayInputProbe". The forest route stays empty, as it has no field on the
    // controller.
    if (!field.empty()) field = "android" + (field[0] == '=' ? field.substr(1) : field);
    EXPECT_EQ(row.field, field);
    EXPECT_EQ(row.kind == SwitchKind::Int, e.intDefault >= 0);
    if (e.intDefault >= 0) EXPECT_EQ(row.defaultValue, e.intDefault);
    // A row that is read only while its field is off shares that field with another key, so it is
    // left out and the set holds just the rows that own one.
    if (row.boolField && !row.readOnlyWhileFieldOff) boolFields.insert(std::string(row.field));
    if (row.intField) intFields.insert(std::string(row.field));
  }
  // The 110 expected rows, less the forest route, the calcium key and the four integer switches,
  // leave 104 boolean names; the total is 103 with the static HUD flag taken out. Sets are used so
  // that two rows naming the same field by mistake lower the count.
  EXPECT_EQ(boolFields.size(), 103u);
  EXPECT_EQ(intFields.size(), 4u);
}

TEST_F(SwitchTableTest, EachKeyAloneSetsItsFieldAndStartsTheDispatcherAsItsRowSays) {
  for (const Expect& e : kExpected) {
    const std::string key = std::string("quillrun_") + e.key;
    SCOPED_TRACE(key);
    const bool isInt = e.intDefault >= 0;
    // The integer 2 differs from both defaults in use, 0 and 3, so a switch that was not read
    // cannot pass for one that was.
    const engine::LaunchExtras extras = FromArgv({isInt ? "--ei" : "--ez", key, isInt ? "2" : "true"});
    MapGenerationController& c = Fresh();
    // Cleared on each turn because the flag is shared by all controllers and would otherwise carry
    // over from an earlier key.
    MapGenerationController::androidHudProbe = false;
    // The forest route is not stored on the controller, so it is read on its own and handed to the
    // dispatcher check as an argument.
    const bool forest = HarnessSwitches::ReadForestRoute(extras);
    HarnessSwitches::Read(c, extras);

    const std::map<std::string, int> got = Fields(c);
    // A controller that Read never touched supplies the baseline. Its HUD entry already shows
    // whatever Read just wrote to the shared flag, so it is set back to 0 by hand. The experience
    // value is set to 3, which is what Read gives when that key is absent.
    std::map<std::string, int> want = Fields(Fresh());
    want["androidHudProbe"] = 0;
    want["androidXpProbeValue"] = 3;
    // The forest key skips this block and so expects the bare baseline. For the aura key the block
    // sets androidAuraProbe to 2, and for the calcium key it steps over the equals sign and sets
    // the gameplay input field to 1.
    if (*e.field) {
      const std::string field = e.field[0] == '=' ? e.field + 1 : e.field;
      want["android" + field] = isInt ? 2 : 1;
    }
    for (const char* also : e.alsoSets) want[std::string("android") + also] = 1;
    // Compares the whole map, not just the named field, so a key that also changes a field not
    // listed in its row fails here.
    EXPECT_EQ(got, want);
    EXPECT_EQ(forest, *e.field == '\0');
    EXPECT_EQ(HarnessSwitches::WantsDispatcher(c, forest), e.triggers);
  }
}

TEST_F(SwitchTableTest, DefaultsFoldsAndTheCalciumStandIn) {
  // Nothing set: every field off, the experience value 3, no dispatcher.
  MapGenerationController& none = Fresh();
  HarnessSwitches::Read(none, FromArgv({}));
  for (const auto& [name, value] : Fields(none))
    EXPECT_EQ(value, name == "androidXpProbeValue" ? 3 : 0) << name;
  EXPECT_FALSE(HarnessSwitches::WantsDispatcher(none, false));

  // Here set lists only the fields that differ from the defaults; the rest are expected to keep
  // their baseline value.
  struct Case {
    std::vector<std::string> argv;
    std::map<std::string, int> set;
    bool dispatcher;
  };
  // The first two cases give the calcium and gameplay input keys opposite values in both orders,
  // and either one being true is enough to turn the shared field on. The experience case shows
  // that an explicit 0 is kept and not replaced by the default 3.
  const std::vector<Case> cases = {
      // The calcium key is not read once the gameplay input key is on.
      {{"--ez", "quillrun_gameplay_input_probe", "true", "--ez", "quillrun_calcium_animation_probe", "false"},
       {{"androidGameplayInputProbe", 1}},
       true},
      {{"--ez", "quillrun_gameplay_input_probe", "false", "--ez", "quillrun_calcium_animation_probe", "true"},
       {{"androidGameplayInputProbe", 1}},
       true},
      // Any value but 0 triggers; an aura value no weapon answers to still does.
      {{"--ei", "quillrun_aura_probe", "4"}, {{"androidAuraProbe", 4}}, true},
      {{"--ei", "quillrun_aura_probe", "-1"}, {{"androidAuraProbe", -1}}, true},
      {{"--ei", "quillrun_xp_probe_value", "0"}, {{"androidXpProbeValue", 0}}, false},
      // A key of another type reads as its default.
      {{"--ei", "quillrun_enemy_probe", "1"}, {{"androidXpProbeValue", 3}}, false},
      {{"--ez", "quillrun_shrine_probe", "true", "--ez", "quillrun_hud_probe", "true"},
       {{"androidShrineProbe", 1}, {"androidHudProbe", 1}},
       false},
  };
  for (const Case& c : cases) {
    // Element 0 is the option, such as --ez, and element 1 the first key, which identifies the
    // case in a failure message.
    SCOPED_TRACE(c.argv[1]);
    MapGenerationController::androidHudProbe = false;
    MapGenerationController& controller = Fresh();
    HarnessSwitches::Read(controller, FromArgv(c.argv));
    const std::map<std::string, int> got = Fields(controller);
    std::map<std::string, int> want = Fields(Fresh());
    want["androidHudProbe"] = 0;
    want["androidXpProbeValue"] = 3;
    // Applied after the defaults so that a case can override them: the explicit experience value
    // of 0 replaces the 3 set just above.
    for (const auto& [name, value] : c.set) want[name] = value;
    EXPECT_EQ(got, want);
    // None of these cases uses the forest key, so the route is passed as false and the answer
    // depends on the controller's fields alone.
    EXPECT_EQ(HarnessSwitches::WantsDispatcher(controller, false), c.dispatcher);
  }
}

}  // namespace
