/*
 * Scales enemy health, speed and damage by map and tier, and works out the run's silver
 * multiplier. The three enemy getters share one lookup in which the graveyard overrides the tier;
 * silver has no such case and reads the tier as chosen.
 */
#include "ui/menus/run_config.h"

#include "core/data/map_data.h"
#include "core/util/text_utility.h"
#include "engine/log/assert.h"
#include "progression/challenge_data.h"

namespace {

bool OnGraveyard(const RunConfig& c) { return c.mapData && c.mapData->eMap == EMap::Graveyard; }

// The graveyard plays at the hardest tier's numbers whatever tier was chosen.
float TierFactor(const RunConfig& c, float graveyard, float tier0, float tier1, float tier2) {
  if (OnGraveyard(c)) return graveyard;
  // A tier outside 0 to 2 leaves the enemy's number unscaled.
  switch (c.mapTierIndex) {
    case 0: return tier0;
    case 1: return tier1;
    case 2: return tier2;
    default: return 1.0f;
  }
}

}  // namespace

float RunConfig::GetEnemyHp(float hp) const { return hp * TierFactor(*this, 1.05f, 0.8f, 0.95f, 1.05f); }

float RunConfig::GetEnemySpeed(float speed) const { return speed * TierFactor(*this, 1.065f, 0.85f, 0.98f, 1.065f); }

float RunConfig::GetEnemyDamage(float value) const { return value * TierFactor(*this, 1.1f, 0.75f, 0.95f, 1.1f); }

int RunConfig::GetIndexToMultiplier() const { return OnGraveyard(*this) ? 2 : mapTierIndex; }

float RunConfig::GetSilverMultiplier() const {
  auto tier = tierSilverMultipliers.find(mapTierIndex);
  // Tiers are 0 to 2; any other is the caller's error, read as no tier bonus.
  QR_ASSERT(tier != tierSilverMultipliers.end(), "no silver multiplier for tier {0}", mapTierIndex);
  float m = tier != tierSilverMultipliers.end() ? tier->second : 1.0f;
  // Only the challenge's part above 1 is added: tier 1 with a challenge of 1.5 gives 1.1 + 0.5 =
  // 1.6, not the product 1.65.
  if (challenge) m += challenge->silverMultiplier - 1.0f;
  return m;
}

std::string RunConfig::GetFormattedSilverMultiplier() const {
  return MyStringUtil::ShowOnlyDecimals(GetSilverMultiplier());
}
