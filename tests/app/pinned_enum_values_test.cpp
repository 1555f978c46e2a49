/*
 * Checks that named enum members still carry the numbers listed here, one test per enum. The lists
 * go through one shared template helper, which looks each member up by name at run time and
 * compares its number with the listed one; the last test casts members directly instead. The check
 * runs one way: a member that no list names goes unnoticed, so a new member whose number gets
 * stored needs its own entry. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/enums/enums.h"
#include "diagnostics/remnants/friction_modifier.h"
#include "enemies/debuff_type.h"
#include "enemies/enemy_special_attack.h"
#include "items/active_ability.h"
#include "player/camera/player_camera.h"
#include "player/player_movement.h"
#include "progression/saves/stats_save_file.h"

namespace {

// Saves, content packages, pools and mods store these numbers. A member that moves or is renamed
// remaps every stored value without an error, so each fixed number is pinned here by name.
struct Pin {
  // A view, not a copy: the lists below pass string literals, which live as long as the program. A
  // name built at run time would have to outlive the check.
  std::string_view name;
  // Signed and 64 bits wide, so a negative member such as EWeapon's None, -1, compares as itself.
  int64_t value;
};

// E appears in no parameter, so it can't be deduced and each call has to name it.
template <class E>
void ExpectPinned(const std::vector<Pin>& pins) {
  for (const Pin& pin : pins) {
    const auto parsed = engine::ParseEnumExact<E>(pin.name);
    // Returns from this helper at the first missing name, because the next line dereferences the
    // result. Later pins of that list stay unchecked until the name is found again.
    ASSERT_TRUE(parsed.has_value()) << engine::EnumTypeName<E>() << "." << pin.name << " is missing";
    // Does not stop the loop, so a shift shows its whole extent. If EPickup were numbered
    // implicitly, a member inserted before Nuke would report Nuke as 4 instead of 3, and then
    // every pin after it.
    EXPECT_EQ(static_cast<int64_t>(*parsed), pin.value) << engine::EnumTypeName<E>() << "." << pin.name;
  }
}

// Single bits plus one combination: BypassAll is 5, BypassEvade 1 with BypassAegis 4. It does not
// include IgnoreArmor, 16, so a new bypass bit would change BypassAll's number as well if it were
// added to it.
TEST(PinnedEnumValues, DcFlags) {
  ExpectPinned<DcFlags>({
    {"None", 0}, {"BypassEvade", 1}, {"BossDamage", 2}, {"BypassAegis", 4}, {"BypassAll", 5},
    {"FinalBossDamage", 8}, {"IgnoreArmor", 16},
  });
}

TEST(PinnedEnumValues, EAbiltiyActive) {
  ExpectPinned<EAbiltiyActive>({
    {"Dash", 0},
  });
}

TEST(PinnedEnumValues, EAchievementDifficulty) {
  ExpectPinned<EAchievementDifficulty>({
    {"Easy", 0}, {"Medium", 1}, {"Hard", 2}, {"Cooked", 3},
  });
}

TEST(PinnedEnumValues, EAchievementType) {
  ExpectPinned<EAchievementType>({
    {"General", 0}, {"Characters", 1}, {"Weapons", 2}, {"Challenges", 3}, {"Items", 4},
    {"Tomes", 5}, {"Skins", 6}, {"Hats", 7},
  });
}

TEST(PinnedEnumValues, EAmplificationMode) {
  ExpectPinned<EAmplificationMode>({
    {"Bounce", 0}, {"Pierce", 1}, {"ShieldStack", 2},
  });
}

TEST(PinnedEnumValues, ECameraState) {
  ExpectPinned<ECameraState>({
    {"Portal", 0}, {"Player3rd", 1}, {"Player1st", 2}, {"Death", 3},
  });
}

// Only two members are pinned. Under implicit numbering the far one guards the stretch between
// them: one member inserted after Fox would push Roberto from 20 to 21. A swap of two members in
// between would pass.
TEST(PinnedEnumValues, ECharacter) {
  ExpectPinned<ECharacter>({
    {"Fox", 0}, {"Roberto", 20},
  });
}

// Shares names with EDebuff but not numbers: Poison is 3 here and 1 there, Echo 8 against 16,
// Bloodmark 9 against 64. A cast from one enum to the other gives a wrong effect, so convert by
// member.
TEST(PinnedEnumValues, EDamageEffect) {
  ExpectPinned<EDamageEffect>({
    {"None", 0}, {"Zorv", 1}, {"Megacrit", 2}, {"Poison", 3}, {"Lightning", 4}, {"Fire", 5},
    {"Execute", 6}, {"Cursed", 7}, {"Echo", 8}, {"Bloodmark", 9},
  });
}

// Each member is one bit, so several fit in one value: Poison with Burn is 1 + 4 = 5. A further
// member has to take an unused power of two, the next one after these being 128.
TEST(PinnedEnumValues, EDebuff) {
  ExpectPinned<EDebuff>({
    {"Poison", 1}, {"Freeze", 2}, {"Burn", 4}, {"Stun", 8}, {"Echo", 16}, {"Charm", 32},
    {"Bloodmark", 64},
  });
}

TEST(PinnedEnumValues, EElement) {
  ExpectPinned<EElement>({
    {"Neutral", 0}, {"Lightning", 1}, {"Ice", 2}, {"Fire", 3}, {"Bleed", 4},
  });
}

// The chest members do not form one range: three sit at 3 to 5, the other two at 10 and 11. Code
// that tests for a chest by range would miss the later ones.
TEST(PinnedEnumValues, EEncounter) {
  ExpectPinned<EEncounter>({
    {"Levelup", 0}, {"RandomStats", 1}, {"GreedAltar", 2}, {"ChestNormal", 3}, {"ChestFree", 4},
    {"ChestEvil", 5}, {"Moai", 6}, {"ShadyGuy", 7}, {"BalanceShrine", 8}, {"Microwave", 9},
    {"ChestFreeCrypt", 10}, {"ChestGhost", 11},
  });
}

TEST(PinnedEnumValues, EEncounterEffect) {
  ExpectPinned<EEncounterEffect>({
    {"StatChange", 0}, {"EGold", 1}, {"EHealth", 2}, {"StatChangeBalanceShrine", 3},
  });
}

// A sparse list: the four GhostGrave members are pinned as an unbroken run, 44 to 47, right after
// GhostKing at 43, while the gaps, such as 1 to 38, are not checked by name.
TEST(PinnedEnumValues, EEnemy) {
  ExpectPinned<EEnemy>({
    {"Skeleton", 0}, {"GhostRed", 39}, {"GhostKing", 43}, {"GhostGrave1", 44}, {"GhostGrave2", 45},
    {"GhostGrave3", 46}, {"GhostGrave4", 47}, {"FrogRed", 53},
  });
}

TEST(PinnedEnumValues, EEnemyAttack) {
  ExpectPinned<EEnemyAttack>({
    {"RootSpikes", 0}, {"StoneSpikes", 1}, {"PoisonSpikes", 2}, {"PoisonSpikeProjectiles", 3},
    {"CactusProjectile", 4}, {"SandPillar", 5}, {"BanditSlice", 6}, {"SniperShot", 7},
    {"GroundSlam", 8}, {"MudSplash", 9}, {"GhostBoss", 10}, {"GhostBossSpike", 11},
    {"BonePillar", 12},
  });
}

// AnyBoss is a mask, not a kind: 54 is Boss 2 + StageBoss 4 + SummonerMiniboss 16 + FinalBoss 32.
// Elite, 1, and Challenge, 8, are outside it, so an enemy with only those bits does not match.
TEST(PinnedEnumValues, EEnemyFlag) {
  ExpectPinned<EEnemyFlag>({
    {"None", 0}, {"Elite", 1}, {"Boss", 2}, {"StageBoss", 4}, {"Challenge", 8},
    {"SummonerMiniboss", 16}, {"FinalBoss", 32}, {"AnyBoss", 54},
  });
}

// Both equals Top and Bottom combined, 1 + 2 = 3, so the numbers also work as two bits.
TEST(PinnedEnumValues, EFillType) {
  ExpectPinned<EFillType>({
    {"Nothing", 0}, {"Top", 1}, {"Bottom", 2}, {"Both", 3},
  });
}

TEST(PinnedEnumValues, EFrictionSurface) {
  ExpectPinned<EFrictionSurface>({
    {"Normal", 0}, {"Ice", 1},
  });
}

TEST(PinnedEnumValues, EHat) {
  ExpectPinned<EHat>({
    {"None", 0}, {"Headset", 22},
  });
}

TEST(PinnedEnumValues, EHpBarColor) {
  ExpectPinned<EHpBarColor>({
    {"Red", 0}, {"White", 1}, {"Yellow", 2}, {"Blue", 3}, {"Magenta", 4},
  });
}

// Pins an unbroken run from 0 to 87. To keep the stored numbers valid, a new item goes after
// WizardsHat with 88 or higher, and a retired one has to leave its number unused.
TEST(PinnedEnumValues, EItem) {
  ExpectPinned<EItem>({
    {"Key", 0}, {"Beer", 1}, {"SpikyShield", 2}, {"Zorver", 3}, {"SlipperyRing", 4},
    {"CowardsCloak", 5}, {"GymSauce", 6}, {"Battery", 7}, {"PhantomShroud", 8},
    {"ForbiddenJuice", 9}, {"DemonBlade", 10}, {"GrandmasSecretTonic", 11}, {"GiantFork", 12},
    {"MoldyCheese", 13}, {"GoldenSneakers", 14}, {"SpicyMeatball", 15}, {"Chonkplate", 16},
    {"LightningOrb", 17}, {"IceCube", 18}, {"DemonicBlood", 19}, {"DemonicSoul", 20},
    {"BeefyRing", 21}, {"Dragonfire", 22}, {"GoldenGlove", 23}, {"GoldenShield", 24},
    {"ZaWarudo", 25}, {"OverpoweredLamp", 26}, {"Feathers", 27}, {"Ghost", 28},
    {"SluttyCannon", 29}, {"TurboSocks", 30}, {"ShatteredWisdom", 31}, {"EchoShard", 32},
    {"SuckyMagnet", 33}, {"Backpack", 34}, {"Clover", 35}, {"Campfire", 36}, {"Rollerblades", 37},
    {"Skuleg", 38}, {"EagleClaw", 39}, {"Scarf", 40}, {"Anvil", 41}, {"Oats", 42},
    {"CursedDoll", 43}, {"EnergyCore", 44}, {"ElectricPlug", 45}, {"BobDead", 46},
    {"SoulHarvester", 47}, {"Mirror", 48}, {"JoesDagger", 49}, {"WeebHeadset", 50},
    {"SpeedBoi", 51}, {"Gasmask", 52}, {"ToxicBarrel", 53}, {"HolyBook", 54}, {"BrassKnuckles", 55},
    {"IdleJuice", 56}, {"Kevin", 57}, {"Borgar", 58}, {"Medkit", 59}, {"GamerGoggles", 60},
    {"UnstableTransfusion", 61}, {"BloodyCleaver", 62}, {"CreditCardRed", 63},
    {"CreditCardGreen", 64}, {"BossBuster", 65}, {"LeechingCrystal", 66}, {"TacticalGlasses", 67},
    {"Cactus", 68}, {"CageKey", 69}, {"IceCrystal", 70}, {"TimeBracelet", 71},
    {"GloveLightning", 72}, {"GlovePoison", 73}, {"GloveBlood", 74}, {"GloveCurse", 75},
    {"GlovePower", 76}, {"Wrench", 77}, {"Beacon", 78}, {"GoldenRing", 79}, {"QuinsMask", 80},
    {"CryptKey", 81}, {"OldMask", 82}, {"Snek", 83}, {"Pot", 84}, {"BobsLantern", 85},
    {"Pumpkin", 86}, {"WizardsHat", 87},
  });
}

// Not interchangeable with ERarity, which starts with New: Common is 0 here and 1 there, Rare 1
// against 3, Legendary 3 against 5.
TEST(PinnedEnumValues, EItemRarity) {
  ExpectPinned<EItemRarity>({
    {"Common", 0}, {"Rare", 1}, {"Epic", 2}, {"Legendary", 3}, {"Corrupted", 4}, {"Quest", 5},
  });
}

// The maps are powers of two, so a set of them fits in one number: Forest with Desert is 3.
// Numbering them 0, 1, 2, 3 would make Hell look like that pair.
TEST(PinnedEnumValues, EMap) {
  ExpectPinned<EMap>({
    {"None", 0}, {"Forest", 1}, {"Desert", 2}, {"Hell", 4}, {"Graveyard", 8},
  });
}

TEST(PinnedEnumValues, EMapType) {
  ExpectPinned<EMapType>({
    {"Tiles", 0}, {"ProceduralMesh", 1},
  });
}

TEST(PinnedEnumValues, EMeshForHat) {
  ExpectPinned<EMeshForHat>({
    {"Default", 0}, {"Low", 1}, {"Lowest", 2},
  });
}

// States are single bits and the two Category members are masks over them: CategoryCrouched 12 is
// Crouching 4 + Sliding 8, and CategoryFootstepNoise 34 is Walking 2 + Wallrunning 32. Idle has a
// bit of its own, so standing still is 1, not 0.
TEST(PinnedEnumValues, EMovementState) {
  ExpectPinned<EMovementState>({
    {"Idle", 1}, {"Walking", 2}, {"Crouching", 4}, {"Sliding", 8}, {"CategoryCrouched", 12},
    {"Airborne", 16}, {"Wallrunning", 32}, {"CategoryFootstepNoise", 34},
  });
}

TEST(PinnedEnumValues, EMyStat) {
  ExpectPinned<EMyStat>({
    {"kills", 0}, {"goldEarned", 1}, {"goldSpent", 2}, {"chestsOpened", 3}, {"itemsPickedUp", 4},
    {"eliteKills", 5}, {"bossKills", 6}, {"xpGained", 7}, {"skeletonKills", 8},
    {"damageReductionArmorAsKnight", 9}, {"damageReductionArmor", 10}, {"projectilesFired", 11},
    {"evades", 12}, {"potsBroken", 13}, {"shrineSucc", 14}, {"fireKills", 15}, {"shrineCharge", 16},
    {"lifestealHealing", 17}, {"shrineChallenge", 18}, {"crits", 19}, {"chestsBought", 20},
    {"minibossKills", 21}, {"runs", 22}, {"silverEarned", 23}, {"cactusKillsWithThorns", 24},
    {"lightningKills", 25}, {"standingStillKills", 26}, {"bloodMagicProcs", 27},
    {"finalBossKills", 28}, {"icecubeFreezes", 29}, {"foxWispsKills", 30}, {"powerupsUsed", 31},
    {"goblinKills", 32}, {"minibossKillsCalcium", 33}, {"killsInTornadoWithTornado", 34},
    {"moldyCheeseProcs", 35}, {"questsCompleted", 36}, {"challengesCompleted", 37},
    {"wallhugs", 38}, {"unlocksPurchased", 39}, {"shrineChargeSandstorm", 40}, {"aegisBlocks", 41},
    {"silver", 42}, {"microwavesExploded", 43}, {"shadyGuysBlack", 44}, {"shadyGuysBlue", 45},
    {"shadyGuysPink", 46}, {"shadyGuysGold", 47}, {"quinsMaskKillsAsAthena", 48},
    {"kevinPunches", 49}, {"birdoFlyingMinesKills", 50},
  });
}

// None sits in the middle, at 9. A zeroed value therefore means Bullseye, not the absence of a
// passive, and a test against zero is no test for None.
TEST(PinnedEnumValues, EPassive) {
  ExpectPinned<EPassive>({
    {"Bullseye", 0}, {"RngBlessing", 1}, {"SpeedDemon", 2}, {"Reinforced", 3}, {"Flowstate", 4},
    {"CritHappens", 5}, {"Warrior", 6}, {"Flex", 7}, {"WallClimb", 8}, {"None", 9}, {"Float", 10},
    {"Enduring", 11}, {"Plague", 12}, {"Quantum", 13}, {"Shadowstep", 14}, {"Gamba", 15},
    {"Vampire", 16}, {"Curse", 17}, {"Stonks", 18}, {"LockIn", 19}, {"Zap", 20}, {"Hoarder", 21},
  });
}

TEST(PinnedEnumValues, EPickup) {
  ExpectPinned<EPickup>({
    {"Xp", 0}, {"Gold", 1}, {"Health", 2}, {"Nuke", 3}, {"Time", 4}, {"Shield", 5}, {"Rage", 6},
    {"Haste", 7}, {"Stonks", 8}, {"Magnet", 9}, {"Silver", 10},
  });
}

TEST(PinnedEnumValues, ERarity) {
  ExpectPinned<ERarity>({
    {"New", 0}, {"Common", 1}, {"Uncommon", 2}, {"Rare", 3}, {"Epic", 4}, {"Legendary", 5},
  });
}

TEST(PinnedEnumValues, EShopItem) {
  ExpectPinned<EShopItem>({
    {"Refresh", 0}, {"Skip", 1}, {"Banish", 2}, {"Weapons", 3}, {"Tomes", 4}, {"Gold", 5},
    {"Silver", 6}, {"Boombox", 7}, {"Toggler", 8},
  });
}

// The numbers 6 to 9 between Extra1 and Extra6 are not pinned by name; the members after the gap
// still catch a shift that reaches them.
TEST(PinnedEnumValues, ESkinType) {
  ExpectPinned<ESkinType>({
    {"Default", 0}, {"Kills", 1}, {"Speedrun", 2}, {"FinalBoss", 3}, {"Gold", 4}, {"Extra1", 5},
    {"Extra6", 10}, {"Crypt", 11}, {"Custom1", 12},
  });
}

TEST(PinnedEnumValues, ESpeedrunTime) {
  ExpectPinned<ESpeedrunTime>({
    {"Crypt", 0},
  });
}

// Unused0 keeps number 13 occupied. Dropping it and closing the gap would move
// EffectDurationMultiplier from 14 to 13 and every later stat down by one.
TEST(PinnedEnumValues, EStat) {
  ExpectPinned<EStat>({
    {"MaxHealth", 0}, {"HealthRegen", 1}, {"Shield", 2}, {"Thorns", 3}, {"Armor", 4},
    {"Evasion", 5}, {"Evolve", 6}, {"DamageReductionMultiplier", 7},
    {"DamageCooldownMultiplier", 8}, {"SizeMultiplier", 9}, {"DurationMultiplier", 10},
    {"ProjectileSpeedMultiplier", 11}, {"DamageMultiplier", 12}, {"Unused0", 13},
    {"EffectDurationMultiplier", 14}, {"AttackSpeed", 15}, {"Projectiles", 16}, {"Lifesteal", 17},
    {"CritChance", 18}, {"CritDamage", 19}, {"FireDamage", 20}, {"IceDamage", 21},
    {"LightningDamage", 22}, {"EliteDamageMultiplier", 23}, {"KnockbackMultiplier", 24},
    {"MoveSpeedMultiplier", 25}, {"JumpHeight", 26}, {"FallDamageReduction", 27}, {"Slam", 28},
    {"PickupRange", 29}, {"Luck", 30}, {"GoldIncreaseMultiplier", 31}, {"XpIncreaseMultiplier", 32},
    {"ChestIncreaseMultiplier", 33}, {"ChestPriceMultiplier", 34}, {"ShopPriceReduction", 35},
    {"Holiness", 36}, {"Wickedness", 37}, {"Difficulty", 38}, {"EliteSpawnIncrease", 39},
    {"PowerupBoostMultiplier", 40}, {"PowerupChance", 41}, {"BurnChance", 42}, {"FreezeChance", 43},
    {"WeaponBurstCooldown", 44}, {"ProjectileBounces", 45}, {"ExtraJumps", 46}, {"Overheal", 47},
    {"HealingMultiplier", 48}, {"SilverIncreaseMultiplier", 49}, {"EnemyAmountMultiplier", 50},
    {"EnemySizeMultiplier", 51}, {"EnemySpeedMultiplier", 52}, {"EnemyHpMultiplier", 53},
    {"EnemyDamageMultiplier", 54}, {"EnemyScalingMultiplier", 55}, {"PoisonDamageMultiplier", 56},
  });
}

TEST(PinnedEnumValues, EStatCategory) {
  ExpectPinned<EStatCategory>({
    {"Offensive", 0}, {"Defensive", 1}, {"Movement", 2}, {"Utility", 3}, {"Difficulty", 4},
    {"Coolness", 5}, {"Null", 6},
  });
}

TEST(PinnedEnumValues, EStatModifyType) {
  ExpectPinned<EStatModifyType>({
    {"Addition", 0}, {"Multiplication", 1}, {"Flat", 2},
  });
}

// Also overlaps other enums by name only: Poison is 9 here but 1 in EDebuff, and Stonks is 3 here
// but 8 in EPickup.
TEST(PinnedEnumValues, EStatusEffect) {
  ExpectPinned<EStatusEffect>({
    {"Haste", 0}, {"Rage", 1}, {"Shield", 2}, {"Stonks", 3}, {"TimeFreeze", 4},
    {"Invulnerability", 5}, {"Slow", 6}, {"Freeze", 7}, {"Bleed", 8}, {"Poison", 9},
    {"BossPoison", 10},
  });
}

// The leading E belongs to the member names themselves, so the pins have to spell it.
TEST(PinnedEnumValues, ETimelineEvent) {
  ExpectPinned<ETimelineEvent>({
    {"EAddEnemyCard", 0}, {"EMiniBoss", 1}, {"ESwarm", 2},
  });
}

TEST(PinnedEnumValues, ETome) {
  ExpectPinned<ETome>({
    {"Damage", 0}, {"Agility", 1}, {"Cooldown", 2}, {"Quantity", 3}, {"Knockback", 4}, {"Armor", 5},
    {"Health", 6}, {"Regeneration", 7}, {"Size", 8}, {"ProjectileSpeed", 9}, {"Duration", 10},
    {"Evasion", 11}, {"Attraction", 12}, {"Luck", 13}, {"Xp", 14}, {"Golden", 15},
    {"Precision", 16}, {"Shield", 17}, {"Blood", 18}, {"Thorns", 19}, {"Bounce", 20},
    {"Cursed", 21}, {"Silver", 22}, {"Balance", 23}, {"Chaos", 24}, {"Gambler", 25},
    {"Hoarder", 26},
  });
}

// None is -1 because 0 is a real weapon, FireStaff. A zeroed field thus holds a weapon, and
// storing None in an unsigned field would turn it into a large positive number.
TEST(PinnedEnumValues, EWeapon) {
  ExpectPinned<EWeapon>({
    {"None", -1}, {"FireStaff", 0}, {"Scythe", 30},
  });
}

// None comes last, at 3, so a zeroed value means Island.
TEST(PinnedEnumValues, MapEdgeFillType) {
  ExpectPinned<MapEdgeFillType>({
    {"Island", 0}, {"Walls", 1}, {"Trees", 2}, {"None", 3},
  });
}

// Names the members in code instead of by string, so a renamed one stops the build rather than
// failing the test. The numbers differ from EMovementState, where Crouching is 4 and Sliding 8.
TEST(PinnedEnumValues, CrouchState) {
  EXPECT_EQ(static_cast<int>(PlayerMovement::CrouchState::None), 0);
  EXPECT_EQ(static_cast<int>(PlayerMovement::CrouchState::Crouching), 1);
  EXPECT_EQ(static_cast<int>(PlayerMovement::CrouchState::Sliding), 2);
}

}  // namespace
