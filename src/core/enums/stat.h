/*
 * Names the stats, the ways a modifier can change one, and the categories stats fall into. A
 * StatModifier joins an EStat and an EStatModifyType with a value: haste, for example, multiplies
 * MoveSpeedMultiplier, and the shield powerup puts a Flat 1 on DamageReductionMultiplier. Each
 * list is an X macro that QR_ENUM expands, so a name and its number stand together in one place.
 */
#pragma once
// Player stats and how modifiers apply to them.
#include <cstdint>

#include "engine/text/enum.h"

// The numbers run from 0 to 56 without a gap, and Unused0 holds 13 so that the stats after it keep
// theirs. Zero is MaxHealth, so a zero-initialized stat is a real stat and not an empty one.
#define QR_ESTAT(X)                     \
  X(MaxHealth, 0)                       \
  X(HealthRegen, 1)                     \
  X(Shield, 2)                          \
  X(Thorns, 3)                          \
  X(Armor, 4)                           \
  X(Evasion, 5)                         \
  X(Evolve, 6)                          \
  X(DamageReductionMultiplier, 7)       \
  X(DamageCooldownMultiplier, 8)        \
  X(SizeMultiplier, 9)                  \
  X(DurationMultiplier, 10)             \
  X(ProjectileSpeedMultiplier, 11)      \
  X(DamageMultiplier, 12)               \
  X(Unused0, 13)                        \
  X(EffectDurationMultiplier, 14)       \
  X(AttackSpeed, 15)                    \
  X(Projectiles, 16)                    \
  X(Lifesteal, 17)                      \
  X(CritChance, 18)                     \
  X(CritDamage, 19)                     \
  X(FireDamage, 20)                     \
  X(IceDamage, 21)                      \
  X(LightningDamage, 22)                \
  X(EliteDamageMultiplier, 23)          \
  X(KnockbackMultiplier, 24)            \
  X(MoveSpeedMultiplier, 25)            \
  X(JumpHeight, 26)                     \
  X(FallDamageReduction, 27)            \
  X(Slam, 28)                           \
  X(PickupRange, 29)                    \
  X(Luck, 30)                           \
  X(GoldIncreaseMultiplier, 31)         \
  X(XpIncreaseMultiplier, 32)           \
  X(ChestIncreaseMultiplier, 33)        \
  X(ChestPriceMultiplier, 34)           \
  X(ShopPriceReduction, 35)             \
  X(Holiness, 36)                       \
  X(Wickedness, 37)                     \
  X(Difficulty, 38)                     \
  X(EliteSpawnIncrease, 39)             \
  X(PowerupBoostMultiplier, 40)         \
  X(PowerupChance, 41)                  \
  X(BurnChance, 42)                     \
  X(FreezeChance, 43)                   \
  X(WeaponBurstCooldown, 44)            \
  X(ProjectileBounces, 45)              \
  X(ExtraJumps, 46)                     \
  X(Overheal, 47)                       \
  X(HealingMultiplier, 48)              \
  X(SilverIncreaseMultiplier, 49)       \
  X(EnemyAmountMultiplier, 50)          \
  X(EnemySizeMultiplier, 51)            \
  X(EnemySpeedMultiplier, 52)           \
  X(EnemyHpMultiplier, 53)              \
  X(EnemyDamageMultiplier, 54)          \
  X(EnemyScalingMultiplier, 55)         \
  X(PoisonDamageMultiplier, 56)
// Difficulty is both a stat (38) and a category (4); the enum's name in front of it tells the two
// apart.
QR_ENUM(EStat, int32_t, QR_ESTAT)

#define QR_ESTATMODIFYTYPE(X) X(Addition, 0) X(Multiplication, 1) X(Flat, 2)
QR_ENUM(EStatModifyType, int32_t, QR_ESTATMODIFYTYPE)

#define QR_ESTATCATEGORY(X) \
  X(Offensive, 0) X(Defensive, 1) X(Movement, 2) X(Utility, 3) X(Difficulty, 4) X(Coolness, 5) X(Null, 6)
QR_ENUM(EStatCategory, int32_t, QR_ESTATCATEGORY)
