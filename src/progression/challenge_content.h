#pragma once
// The challenges of our maps, read from content/data/challenges.json into the registry: each one
// becomes an achievement of its own name, and the stage of its map and tier lists it (file order),
// so the challenges window finds a tier's challenges through the stage.
//
//   [{"id": "a_forestGlass", "map": "Forest", "tier": 0, "sortingOrder": 1, "silverMultiplier": 1.2,
//     "name": "Challenges/a_forestGlass_NAME", "description": "Challenges/a_forestGlass_DESC",
//     "suggestionAuthor": "", "requiresNumChallengesCompleted": 0, "prerequisite": "a_other",
//     "isEnabled": true, "difficulty": "Medium",
//     "targetValue": 0,  // crypt challenges: the crypt's time limit in seconds (above 0)
//     "modifiers": [{"class": "Stats", "name": "glass", "stats": [{"stat": "MaxHealth", "type":
//     "Multiplication", "value": 0.5}]},
//                   {"class": "Speedrun", "name": "speedrun", "timeLimitMinutes": 12}],
//     "winCondition": {"type": "ReachFinalSwarm", "text": "Challenges/WIN_FINAL_SWARM"}}]
// A name-only class (NoItems, NoWeapons, NoXp, NoMovement, Minimalist, InvertedControls) carries a
// name the game tests; Speedrun, Blind and CryptEscape are named "speedrun", "blind" and "crypt".
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "progression/challenge_data.h"

class DataManager;
struct StageData;

// Completes its challenge when any stage's final swarm starts.
class ChallengeWinConditionReachFinalSwarm : public ChallengeWinCondition {
 public:
  ~ChallengeWinConditionReachFinalSwarm() override { Cleanup(); }
  ChallengeWinConditionReachFinalSwarm() = default;
  ChallengeWinConditionReachFinalSwarm(const ChallengeWinConditionReachFinalSwarm& other)
      : ChallengeWinCondition(other) {}
  void Init(const ChallengeData& challengeData) override;
  void Cleanup() override;
  std::unique_ptr<ChallengeWinCondition> Clone() const override;

 private:
  uint64_t token_ = 0;
};

class ChallengeContent {
 public:
  // The rule and win-condition classes by the name a record's "class" and "type" give; the
  // progression layer's own are there from the start, the run layer adds its own at boot.
  using ModifierClass = std::function<std::shared_ptr<ChallengeModifier>()>;
  using WinConditionClass = std::function<std::shared_ptr<ChallengeWinCondition>()>;
  static std::map<std::string, ModifierClass>& ModifierClasses();
  static std::map<std::string, WinConditionClass>& WinConditionClasses();
  static void RegisterModifierClass(const std::string& name, ModifierClass make);
  static void RegisterWinConditionClass(const std::string& name, WinConditionClass make);

  // Reads the file below contentDir (a missing file is no challenges) and adds its challenges to
  // the loaded registry. Nothing is added when any record is unsound; the error names the file,
  // the record and the field.
  static engine::Status Load(const std::filesystem::path& contentDir, DataManager& data);
  // The stage's challenges in its list's order, disabled ones included; names the registry does
  // not know are left out. Empty without a registry.
  static std::vector<std::shared_ptr<const ChallengeData>> ForStage(const StageData& stage);
};
