#pragma once
// A challenge: an achievement bound to one map and tier, with rule objects (modifiers) and one win
// condition. The assets are read-only; the challenges tracker plays copies of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/progression_data.h"
#include "core/data/stat_modifier.h"
#include "core/enums/map.h"

struct ChallengeData;

// One rule of a challenge. Most rules are only a name that other code tests; rules with behaviour
// override the hooks. Clone makes the run's private copy, so run state never touches the asset.
class ChallengeModifier {
 public:
  virtual ~ChallengeModifier() = default;

  std::string internalName;            // what HasChallengeModifier answers for
  std::vector<StatModifier> statModifiers;  // applied permanently when the run's first stage starts

  virtual void Init(const ChallengeData& challengeData) = 0;
  virtual void Cleanup() = 0;
  virtual void Tick() {}
  virtual void OnStatsApplied() {}
  virtual std::unique_ptr<ChallengeModifier> Clone() const = 0;

  // Kills the stage player when there is one alive with an inventory; installed by the run layer
  // at boot (unset: no player to kill).
  static inline std::function<void()> killPlayer;
  static void KillPlayer() {
    if (killPlayer) killPlayer();
  }
};

// A rule that is only its name (and its stat changes).
class ChallengeModifierNamed : public ChallengeModifier {
 public:
  void Init(const ChallengeData&) override {}
  void Cleanup() override {}
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierNamed>(*this);
  }
};

class ChallengeWinCondition {
 public:
  virtual ~ChallengeWinCondition() = default;

  std::string localizedString;  // the goal's description, "Table/KEY"
  bool completed = false;

  // The localized goal; empty when unset.
  std::string GetDescription() const;

  virtual void Init(const ChallengeData& challengeData) = 0;
  virtual void Cleanup() = 0;
  virtual std::unique_ptr<ChallengeWinCondition> Clone() const = 0;

  // The condition fired: completes the run's challenge once per copy.
  void ChallengeCompleted();
};

// Completing it is TryUnlock(internalName); under the "crypt" rule its targetValue is the crypt time
// limit in seconds.
struct ChallengeData : MyAchievement {
  ChallengeData() { achievementType = EAchievementType::Challenges; }

  // Shown once the prerequisite is won (none: no prerequisite) and the lifetime statistic
  // "challengesCompleted" has reached requiresNumChallengesCompleted (0: always); without the
  // progression a prerequisite counts as not won, without the statistics a count as not reached.
  bool CanShow() const;
  // The multiplier with only the decimals it needs ("1.25", "2").
  std::string GetSilverMultiplier() const;

  std::string name;  // asset name, for authoring errors
  EMap map = EMap::None;
  int tier = 0;
  float silverMultiplier = 1;  // 1 means no change
  std::string suggestionAuthor;  // credited for the idea in the challenges window; may be empty
  int requiresNumChallengesCompleted = 0;
  std::shared_ptr<const ChallengeData> prerequisiteChallenge;
  std::vector<std::shared_ptr<const ChallengeModifier>> challengeModifiers;
  std::shared_ptr<const ChallengeWinCondition> winCondition;  // required

  // Shown in the quests window once its map is unlocked and its tier won.
  bool IsChallengeVisible() const override;

  // The line of an unlockable that needs this challenge: "[" + the map's name + " " + its tier
  // ("Tier {tier}", from 1) + " - " + the display name.
  std::string GetUnlockRequirement() const override;
  // Another challenge: by map, tier, sortingOrder, then internalName; none: after it; anything
  // else: the achievements' order.
  int CompareTo(const MyAchievement* other) const override;

  // The title with " " + tier + 1 from the second tier on (tier 0 shows the bare title).
  std::string GetDisplayName() const override {
    std::string title = MyAchievement::GetDisplayName();
    if (tier > 0 && localizedName.IsSet() && !title.empty()) {
      title += ' ';
      title += std::to_string(tier + 1);
    }
    return title;
  }
};
