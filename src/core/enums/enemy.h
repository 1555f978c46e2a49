/*
 * Defines enemy kinds, spawn roles and wave types as X-macro lists that QR_ENUM expands. Kinds and
 * wave types are plain numbers holding one value at a time, while roles are bits that can be
 * combined. AnyBoss is the mask 2 + 4 + 16 + 32 = 54, which leaves out Elite (1) and Challenge
 * (8). An elite stage boss is 1 + 4 = 5, and 5 & 54 gives 4, so a nonzero result marks a boss.
 */
#pragma once
// Enemy kinds. The numbers are stored and fixed; our own kinds take numbers past the fixed ones.
#include <cstdint>

#include "engine/text/enum.h"

// Families are not contiguous: ghosts sit at 15 to 17, at 39 and from 43 on, so a number range
// does not identify one. Inserting a kind in the middle and renumbering the rest would change the
// meaning of stored values; a new kind takes the next free number, after 57.
#define QR_EENEMY(X)              \
  X(Skeleton, 0)                  \
  X(GoldenSkeleton, 1)            \
  X(XpSkeleton, 2)                \
  X(SkeletonDusty, 3)             \
  X(ArmoredSkeleton, 4)           \
  X(ArmoredSkeletonDusty, 5)      \
  X(Goblin, 6)                    \
  X(GoblinStrong, 7)              \
  X(GoblinTank, 8)                \
  X(Wisp, 9)                      \
  X(Ghoul, 10)                    \
  X(Bandit, 11)                   \
  X(CactusShooter, 12)            \
  X(BoomerSpider, 13)             \
  X(MinibossGolem, 14)            \
  X(Ghost, 15)                    \
  X(GreaterGhost, 16)             \
  X(GhostPurple, 17)              \
  X(Wraith, 18)                   \
  X(SkeletonKing, 19)             \
  X(Slime, 20)                    \
  X(SlimeGiant, 21)               \
  X(Bat, 22)                      \
  X(Mushroom, 23)                 \
  X(MushroomToxic, 24)            \
  X(Treant, 25)                   \
  X(Wolf, 26)                     \
  X(Boar, 27)                     \
  X(Scorpion, 28)                 \
  X(Mummy, 29)                    \
  X(SandWorm, 30)                 \
  X(Vulture, 31)                  \
  X(Djinn, 32)                    \
  X(Imp, 33)                      \
  X(Demon, 34)                    \
  X(HellHound, 35)                \
  X(LavaGolem, 36)                \
  X(FireElemental, 37)            \
  X(Zombie, 38)                   \
  X(GhostRed, 39)                 \
  X(Banshee, 40)                  \
  X(Gargoyle, 41)                 \
  X(CryptSpider, 42)              \
  X(GhostKing, 43)                \
  X(GhostGrave1, 44)              \
  X(GhostGrave2, 45)              \
  X(GhostGrave3, 46)              \
  X(GhostGrave4, 47)              \
  X(GhostInvincible, 48)          \
  X(Lich, 49)                     \
  X(Necromancer, 50)              \
  X(FrogGreen, 51)                \
  X(FrogBlue, 52)                 \
  X(FrogRed, 53)                  \
  X(ForestGuardian, 54)           \
  X(DesertColossus, 55)           \
  X(HellLord, 56)                 \
  X(Archon, 57)
// No QR_ENUM_FLAGS follows for kinds, because their numbers are not bits: 1 | 2 would give 3,
// which is SkeletonDusty.
QR_ENUM(EEnemy, int32_t, QR_EENEMY)

// Roles an enemy was spawned with. AnyBoss covers every boss-like role; elites are not bosses.
#define QR_EENEMYFLAG(X)                                                                        \
  X(None, 0) X(Elite, 1) X(Boss, 2) X(StageBoss, 4) X(Challenge, 8) X(SummonerMiniboss, 16) \
  X(FinalBoss, 32) X(AnyBoss, 54)
QR_ENUM(EEnemyFlag, int32_t, QR_EENEMYFLAG)
QR_ENUM_FLAGS(EEnemyFlag)

// The kinds of an enemy wave, as the alert banner tells them apart.
#define QR_EWAVETYPE(X) \
  X(Normal, 0)          \
  X(Swarm, 1)           \
  X(Boss, 2)            \
  X(FinalSwarm, 3)
QR_ENUM(EWaveType, int32_t, QR_EWAVETYPE)
