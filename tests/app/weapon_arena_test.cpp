// Each weapon kind in the arena the real program builds: the command line a tester types
// ("--headless --test-run --test-weapons K --seed S") is parsed and booted as main() does, the
// stage's own spawning loop sends real enemies, and the weapon alone has to hit and kill them with
// its own damage source and its own projectile class. When the weapon is switched off its pools
// get every object back. A row per weapon kind; a kind is added by adding a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "combat/aegis_attack.h"
#include "combat/aura_attacks.h"
#include "combat/projectile_explosives.h"
#include "combat/projectile_arrows.h"
#include "combat/projectile_instant.h"
#include "combat/projectile_melee.h"
#include "combat/projectile_placed.h"
#include "combat/projectile_rigid.h"
#include "combat/projectile_rocket.h"
#include "combat/projectile_scythe.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_passive.h"
#include "combat/weapon_templates.h"
#include "core/data/character_data.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "fx/attack_muzzle.h"
#include "fx/audio/random_sfx.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "platform/android/input/android_controller_bindings.h"
#include "platform/android/input/android_native_input.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/pools/pool_manager.h"
#include "run/run/map_controller.h"
#include "support/data_folder.h"
#include "support/game_statics.h"
#include "support/temp_folder.h"
#include "ui/hud/encounter_windows.h"

namespace {

template <class P>
bool IsA(const ProjectileBase& projectile) {
  return dynamic_cast<const P*>(&projectile) != nullptr;
}

struct ArenaRow {
  const char* weapon;           // the --test-weapons value, one kind
  const char* projectileClass;  // for the messages
  bool (*isProjectile)(const ProjectileBase&);
  int seed;
  // A kill by what the weapon leaves on its enemies (the flask's poison) counts as the weapon's.
  const char* lingeringSource = nullptr;
  // An aura kind: no projectiles and no pools, one standing attack of that class instead.
  bool standing = false;
  // The enemies' hits reach the player's health (kept full instead of invincible): the aegis
  // blocks them.
  bool takesHits = false;
};

void PrintTo(const ArenaRow& row, std::ostream* out) {
  *out << row.weapon << " seed " << row.seed;
}

// Named for the test list: "Katana" and so on.
std::string RowName(const testing::TestParamInfo<ArenaRow>& info) {
  return info.param.weapon;
}

const ArenaRow kRows[] = {
    {"HeroSword", "ProjectileHeroSword", &IsA<ProjectileHeroSword>, 11},
    {"CorruptSword", "ProjectileCringeSword", &IsA<ProjectileCringeSword>, 12},
    {"Katana", "ProjectileKatana", &IsA<ProjectileKatana>, 13},
    {"Hammer", "ProjectileMelee", &IsA<ProjectileMelee>, 14},
    {"Shotgun", "ProjectileShotgun", &IsA<ProjectileShotgun>, 15},
    {"Sniper", "ProjectileSniper", &IsA<ProjectileSniper>, 16},
    {"Scythe", "ProjectileScythe", &IsA<ProjectileScythe>, 17},
    {"Spear", "ProjectileExploding", &IsA<ProjectileExploding>, 21},
    {"Dice", "ProjectileDice", &IsA<ProjectileDice>, 22},
    {"Mine", "ProjectileMines", &IsA<ProjectileMines>, 23},
    {"BloodMagic", "ProjectileBloodMagic", &IsA<ProjectileBloodMagic>, 24},
    {"LightningStaff", "ProjectileLightningBolt", &IsA<ProjectileLightningBolt>, 25},
    {"Flamewalker", "ProjectileFirefield", &IsA<ProjectileFirefield>, 26},
    {"PoisonFlask", "ProjectilePoisonFlask", &IsA<ProjectilePoisonFlask>, 27, "Poison"},
    {"Tornado", "ProjectileWhirlwind", &IsA<ProjectileWhirlwind>, 28},
    {"Rockets", "ProjectileRocket", &IsA<ProjectileRocket>, 29},
    {"Aura", "CombatAura", nullptr, 31, nullptr, true},
    {"Frostwalker", "IceAura", nullptr, 32, nullptr, true},
    {"Chakram", "ChunkersAttack", nullptr, 33, nullptr, true},
    {"DragonsBreath", "ProjectileDragonsBreath", nullptr, 34, nullptr, true},
    {"Whip", "LaserBeamAttack", nullptr, 35, nullptr, true},
    {"Aegis", "AegisAttack", nullptr, 36, nullptr, true, true},
    {"Axe", "ProjectileAxe", &IsA<ProjectileAxe>, 18},
    {"Bananarang", "ProjectileBanana", &IsA<ProjectileBanana>, 19},
    {"BlackHole", "ProjectileBlackHole", &IsA<ProjectileBlackHole>, 20},
    {"Bow", "ProjectileArrow", &IsA<ProjectileArrow>, 21},
    {"BluetoothDagger", "ProjectileBluetooth", &IsA<ProjectileBluetooth>, 22},
};

// What one arena run saw.
struct ArenaTotals {
  int hits = 0, kills = 0, projectiles = 0;
  int otherWeaponHits = 0;  // hits by any other weapon of the run
  int standingAttacks = 0;  // the weapon's standing attacks at the end of the play
  int aegisBlocks = 0;      // charges the aegis spent on blocked hits
  int flashes = 0;          // muzzle plays: a shot clip and the flash at a successful spawn
  float minFlashGap = 1e9f; // least game time between two flashes
  float muzzleCooldown = 0; // the kind's configured muzzle cooldown; 0: no muzzle
  int standingSources = 0, standingSoundPlays = 0;  // the standing attack's sound sources and their plays
  double damage = 0;
  std::string firstOtherSource;
  bool operator==(const ArenaTotals&) const = default;
};

class ArenaFixture : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { Clear(); }

  void Fresh() {
    Clear();
    temp = std::make_unique<testsupport::TempFolder>();
    ASSERT_EQ(testsupport::UseFreshDataFolder(temp->path()), "");
    AndroidControllerBindings::Unload();
    AndroidNativeInput::ResetState();
  }
  void Clear() {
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

  // Boots the program with `args` as its command line, plays `seconds` of the test run's stage,
  // then switches the row's weapon off and lets its last objects finish.
  ArenaTotals Play(const ArenaRow& row, double seconds) {
    ArenaTotals totals;
    const std::string seed = std::to_string(row.seed);
    const char* argv[] = {"quillrun", "--headless", "--test-run", "--test-weapons",
                          row.weapon, "--seed",     seed.c_str()};
    auto parsed = engine::ParseCommandLine(static_cast<int>(std::size(argv)), argv);
    EXPECT_TRUE(parsed) << parsed.message();
    if (!parsed) return totals;
    engine::LaunchExtras::Instance() = parsed->extras;
    SeedRandomSources(*parsed);
    const GameBootOptions boot = BootOptionsFrom(*parsed, std::string(QUILLRUN_SOURCE_DIR) + "/content");
    EXPECT_EQ(BootGame(boot), 0);
    for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu(); ++i) engine::Engine::RunFrame(boot.dt);
    EXPECT_EQ(StartGameRun(boot), 0);

    const auto kind = engine::ParseEnumExact<EWeapon>(row.weapon);
    EXPECT_TRUE(kind) << row.weapon;
    const std::string source = DataManager::Instance->GetWeapon(*kind)->damageSourceName;
    auto countHit = [&](Enemy*, DamageContainer& dc) {
      if (dc.damageSource == source) {
        ++totals.hits;
        totals.damage += dc.damage;
      } else if (DataManager::Instance && IsWeaponSource(dc.damageSource)) {
        if (totals.otherWeaponHits++ == 0) totals.firstOtherSource = dc.damageSource;
      }
    };
    const auto damaged = Enemy::A_Damage.AddLambda(countHit);
    const auto died = Enemy::A_EnemyDied.AddLambda([&](Enemy*, DamageContainer& dc) {
      if (dc.damageSource == source || (row.lingeringSource && dc.damageSource == row.lingeringSource))
        ++totals.kills;
    });
    float lastFlash = -1, lastFlashFrame = -1;
    const auto spawned = WeaponAttack::A_SpawnedProjectileSuccessfully.AddLambda([&](ProjectileBase* p) {
      if (p && row.isProjectile && row.isProjectile(*p)) ++totals.projectiles;
      // The muzzle plays just before this event, at the spawn that flashed.
      const WeaponAttack* attack = p ? p->weaponAttack.get() : nullptr;
      if (!attack || !attack->muzzle) return;
      totals.muzzleCooldown = attack->muzzleCooldown;
      const AttackMuzzle* muzzle = attack->muzzle->GetComponent<AttackMuzzle>();
      // Every spawn of the frame that flashed sees the play; it is one flash.
      if (!muzzle || muzzle->lastPlayedTime != engine::Time::time() || lastFlashFrame == engine::Time::time()) return;
      lastFlashFrame = engine::Time::time();
      const engine::AudioSource* shot = muzzle->randomSfx ? muzzle->randomSfx->s.get() : nullptr;
      if (!shot || !shot->isPlaying() || !muzzle->ps || !muzzle->ps->isPlaying()) return;
      ++totals.flashes;
      if (lastFlash >= 0) totals.minFlashGap = std::min(totals.minFlashGap, MyTime::time - lastFlash);
      lastFlash = MyTime::time;
    });
    const auto blocked = AegisAttack::A_Used.AddLambda([&](int) { ++totals.aegisBlocks; });
    keepHealthFull = row.takesHits;
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) Frame(boot.dt);
    keepHealthFull = false;
    AegisAttack::A_Used.RemoveToken(blocked);
    totals.standingAttacks = StandingAttacks(*kind);
    for (ConstantAttack* attack : engine::FindObjectsOfType<ConstantAttack>())
      if (attack->weaponBase && attack->weaponBase->weaponData->eWeapon == *kind)
        for (engine::AudioSource* source : attack->GetComponentsInChildren<engine::AudioSource>(true)) {
          ++totals.standingSources;
          totals.standingSoundPlays += source->playCount();
        }

    // Switched off, the weapon fires no more; what it has out finishes within its duration.
    if (auto inventory = MapController::inventory) inventory->weaponInventory->ToggleWeapon(*kind, false);
    for (int i = 0; i < 60 * 15; ++i) Frame(boot.dt);
    Enemy::A_Damage.RemoveToken(damaged);
    Enemy::A_EnemyDied.RemoveToken(died);
    WeaponAttack::A_SpawnedProjectileSuccessfully.RemoveToken(spawned);

    if (row.standing)
      EXPECT_EQ(StandingAttacks(*kind), 0) << "the switched-off weapon's standing attack is still there";
    else
      ExpectNothingOut(*kind);
    return totals;
  }

  // One frame of play. The player cannot be hurt (standing still among the stage's enemies it
  // would die before the weapon has shown its work), and the tester leaves every reward window (a
  // level-up) without a choice, so the run keeps the one weapon and the clock runs on.
  static void Frame(double dt) {
    if (MyPlayer* player = MyPlayer::Instance.get()) {
      if (keepHealthFull && MapController::inventory && MapController::inventory->playerHealth) {
        PlayerHealth& health = *MapController::inventory->playerHealth;
        health.hp = health.maxHp;
      } else {
        player->isInvincible = true;
        player->damageCooldownOverAtTime = 1e9f;
      }
    }
    engine::Engine::RunFrame(dt);
    if (!MyTime::paused) return;
    if (EncounterWindows* windows = engine::FindObjectOfType<EncounterWindows>();
        windows && windows->activeEncounterWindow)
      windows->RewardFinished();
  }

  static bool IsWeaponSource(const std::string& name) {
    for (const auto& weapon : DataManager::Instance->GetAllWeapons())
      if (weapon && weapon->damageSourceName == name) return true;
    return false;
  }

  static int StandingAttacks(EWeapon kind) {
    int n = 0;
    for (const ConstantAttack* attack : engine::FindObjectsOfType<ConstantAttack>())
      n += attack->weaponBase && attack->weaponBase->weaponData->eWeapon == kind ? 1 : 0;
    return n;
  }

  // No active attack or projectile of the weapon, and its pools hold every object they made.
  static void ExpectNothingOut(EWeapon kind) {
    for (const WeaponAttack* attack : engine::FindObjectsOfType<WeaponAttack>())
      EXPECT_FALSE(attack->weaponBase && attack->weaponBase->weaponData->eWeapon == kind)
          << "an attack of the weapon is still out: " << attack->name();
    for (const ProjectileBase* projectile : engine::FindObjectsOfType<ProjectileBase>())
      EXPECT_FALSE(projectile->weaponBase && projectile->weaponBase->weaponData->eWeapon == kind)
          << "a projectile of the weapon is still out: " << projectile->name();
    PoolManager* pools = PoolManager::Instance.get();
    ASSERT_TRUE(pools);
    for (const auto* keyed : {&pools->weaponAttackPools, &pools->projectilePools}) {
      auto it = keyed->find(kind);
      ASSERT_TRUE(it != keyed->end() && it->second) << "the weapon never took from its pools";
      EXPECT_EQ(it->second->CountAll(), it->second->CountInactive())
          << "objects of the weapon's pool are still out";
    }
  }

  static inline bool keepHealthFull = false;
  std::unique_ptr<testsupport::TempFolder> temp;
};

class WeaponArena : public ArenaFixture, public testing::WithParamInterface<ArenaRow> {};

TEST_P(WeaponArena, TheWeaponAloneHitsAndKillsTheStagesEnemiesAndGetsItsObjectsBack) {
  const ArenaRow& row = GetParam();
  const ArenaTotals totals = Play(row, 60);
  EXPECT_GT(totals.hits, 0) << "no hit with " << row.weapon;
  EXPECT_GT(totals.kills, 0) << "no kill with " << row.weapon;
  if (row.takesHits) EXPECT_GT(totals.aegisBlocks, 0) << "no enemy hit was blocked";
  if (row.standing) {
    EXPECT_EQ(totals.projectiles, 0);
    EXPECT_EQ(totals.standingAttacks, 1) << "one " << row.projectileClass << " stands while the weapon is held";
  } else {
    EXPECT_GT(totals.projectiles, 0) << "no " << row.projectileClass << " spawned";
  }
  EXPECT_EQ(totals.otherWeaponHits, 0) << "another weapon hit too: " << totals.firstOtherSource;
  // What the kind is dressed with sounds while it fights: a muzzle flashes with its shot clip, no
  // faster than its cooldown and the muzzle's own 0.06 s; a standing attack plays its sounds.
  const engine::GameObject* attackTemplate = WeaponTemplates::Find("attacks/" + std::string(row.weapon));
  const WeaponAttack* dressed = attackTemplate ? attackTemplate->GetComponent<WeaponAttack>() : nullptr;
  if (dressed && dressed->prefabMuzzle) {
    EXPECT_GT(totals.flashes, 0) << "the muzzle never played";
    EXPECT_GE(totals.minFlashGap, std::max(totals.muzzleCooldown, 0.06f) - 1e-4f);
  } else if (!row.standing) {
    EXPECT_EQ(totals.flashes, 0);
  }
  if (totals.standingSources > 0) EXPECT_GT(totals.standingSoundPlays, 0) << "the standing attack stayed silent";
  ASSERT_TRUE(MapController::inventory);
  const WeaponInventory& held = *MapController::inventory->weaponInventory;
  const EWeapon starting = MapController::inventory->characterData->weapon->eWeapon;
  if (starting != *engine::ParseEnumExact<EWeapon>(row.weapon)) {
    ASSERT_TRUE(held.GetWeapon(starting));
    EXPECT_FALSE(held.GetWeapon(starting)->enabled) << "the starting weapon stays switched off";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WeaponArena, testing::ValuesIn(kRows), RowName);

// One seed, one outcome: the same launch line twice gives the same totals.
TEST_F(ArenaFixture, OneSeedGivesEqualTotalsTwice) {
  // The axe: its hits go through the class's tally, paid late in the frame.
  const ArenaRow row = *std::find_if(std::begin(kRows), std::end(kRows),
                                     [](const ArenaRow& r) { return std::string_view(r.weapon) == "Axe"; });
  const ArenaTotals first = Play(row, 30);
  Fresh();
  const ArenaTotals second = Play(row, 30);
  EXPECT_GT(first.hits, 0);
  EXPECT_EQ(first.hits, second.hits);
  EXPECT_EQ(first.kills, second.kills);
  EXPECT_EQ(first.projectiles, second.projectiles);
  EXPECT_EQ(first.damage, second.damage);
}

// Fixed-seed runs long enough for the two passives to show: Blood Magic's kills stack max health,
// the die's sixes stack the weapon's own crit chance.
const ArenaRow& RowOf(const char* weapon) {
  for (const ArenaRow& row : kRows)
    if (std::string(row.weapon) == weapon) return row;
  throw std::out_of_range(weapon);
}

TEST_F(ArenaFixture, BloodMagicAndDicePassivesStackOverAFixedSeedRun) {
  for (const char* weapon : {"BloodMagic", "Dice"}) {
    SCOPED_TRACE(weapon);
    Fresh();
    const ArenaRow& row = RowOf(weapon);
    const ArenaTotals totals = Play(row, 150);
    EXPECT_GT(totals.kills, 0);
    ASSERT_TRUE(MapController::inventory);
    WeaponBase* held = MapController::inventory->weaponInventory->GetWeapon(*engine::ParseEnumExact<EWeapon>(weapon));
    ASSERT_TRUE(held && held->passive);
    if (auto* blood = dynamic_cast<WeaponPassiveBloodMagic*>(held->passive.get())) {
      EXPECT_GT(blood->stacks, 0) << "no kill ever stacked max health";
    } else {
      auto* dice = dynamic_cast<WeaponPassiveDice*>(held->passive.get());
      ASSERT_TRUE(dice);
      EXPECT_GT(dice->stacks, 0) << "no six was counted";
      EXPECT_NEAR(held->GetValue(EStat::CritChance), held->GetBaseValue(EStat::CritChance) + 0.005f * dice->stacks,
                  1e-4f);
    }
  }
}

// The same launch line twice gives the same totals for a blast, a rigid-body and a standing weapon.
TEST_F(ArenaFixture, OneSeedGivesEqualTotalsTwiceForBlastRigidAndStandingWeapons) {
  for (const char* weapon : {"Spear", "PoisonFlask", "Aura"}) {
    SCOPED_TRACE(weapon);
    Fresh();
    const ArenaTotals first = Play(RowOf(weapon), 30);
    Fresh();
    const ArenaTotals second = Play(RowOf(weapon), 30);
    EXPECT_GT(first.hits, 0);
    EXPECT_EQ(first, second);
  }
}

}  // namespace
