#include "progression/challenges_tracker.h"

#include <stdexcept>

#include "core/run_state/run_state.h"
#include "progression/my_achievements.h"

void ChallengeWinCondition::ChallengeCompleted() {
  if (completed) return;
  completed = true;
  ChallengesTracker::CompleteChallenge();
}

void ChallengesTracker::Init() {
  Cleanup();
  RunState::A_NewRunStarted.Add(&ChallengesTracker::OnNewRunStarted);
}

void ChallengesTracker::Cleanup() {
  RunState::A_NewRunStarted.Remove(&ChallengesTracker::OnNewRunStarted);
  CleanupChallengeModifiers();
}

void ChallengesTracker::CleanupChallengeModifiers() {
  for (auto& modifier : challengeModifiers) modifier->Cleanup();
  challengeModifiers.clear();
  if (winCondition) {
    winCondition->Cleanup();
    winCondition.reset();
  }
}

const ChallengeData* ChallengesTracker::GetCurrentChallenge() {
  return RunState::CurrentChallenge();
}

void ChallengesTracker::Tick() {
  for (auto& modifier : challengeModifiers) modifier->Tick();
}

bool ChallengesTracker::HasChallengeModifier(const std::string& internalName) {
  return modifierNames.count(internalName) != 0;
}

std::vector<std::string> ChallengesTracker::GetChallengeModifiers() {
  return std::vector<std::string>(modifierNames.begin(), modifierNames.end());
}

bool ChallengesTracker::HasChallenge() { return GetCurrentChallenge() && !challengeModifiers.empty(); }

void ChallengesTracker::CompleteChallenge() {
  const ChallengeData* challenge = GetCurrentChallenge();
  if (!challenge) return;
  MyAchievements::TryUnlock(challenge->internalName);
  // Raised also for a challenge completed in an earlier run: the notice shows every win.
  A_ChallengeCompleted.Raise(challenge);
}

void ChallengesTracker::OnNewRunStarted() {
  victory = false;
  modifierNames.clear();
  CleanupChallengeModifiers();

  const ChallengeData* challenge = GetCurrentChallenge();
  if (!challenge) return;
  for (const auto& authored : challenge->challengeModifiers) {
    if (!authored) continue;
    auto copy = authored->Clone();
    copy->Init(*challenge);
    modifierNames.insert(copy->internalName);
    challengeModifiers.push_back(std::move(copy));
  }
  // An authoring error: the rules copied so far stay active, as the run has already begun.
  if (!challenge->winCondition) throw std::logic_error("Challenge has no win condition: " + challenge->name);
  winCondition = challenge->winCondition->Clone();
  winCondition->Init(*challenge);
}
