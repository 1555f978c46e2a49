#pragma once
// Kills in bulk for the statistics' benchmark and allocation test: saves with empty models, a
// registry holding the luck-tome quest, the statistics tracker, the achievement tracker and the
// enemy log subscribed, ten enemy kinds, eight damage sources and one character (Fox). Kill(n)
// raises n enemy deaths through the death announcement, cycling kinds and sources.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/progression_data.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "progression/log_utility.h"
#include "progression/saves/save_manager.h"
#include "progression/track_stats.h"
#include "run/trackers/achievement_tracker.h"

namespace testsupport {

class KillScene {
 public:
  KillScene() {
    engine::Engine::Reset();
    SaveManager::Instance = nullptr;
    saves_.Init();
    saves_.progression = std::make_shared<ProgressionSaveFile>();
    saves_.stats = std::make_unique<StatsSaveFile>();
    saves_.stats->Init();
    DataManager::Instance = &data_;
    auto luck = std::make_shared<MyAchievement>();
    luck->internalName = "a_luckTome";
    luck->targetValueFloat = 0;  // never placed: the roll is made, the object is not
    data_.achievementsData[luck->internalName] = luck;
    data_.unsortedAchievements.push_back(luck);
    const EEnemy kinds[] = {EEnemy::Skeleton,      EEnemy::GoldenSkeleton, EEnemy::Goblin,
                            EEnemy::GoblinTank,    EEnemy::Wisp,           EEnemy::Ghoul,
                            EEnemy::CactusShooter, EEnemy::XpSkeleton,     EEnemy::SkeletonDusty,
                            EEnemy::GoblinStrong};
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
      kinds_[i] = std::make_shared<EnemyData>();
      kinds_[i]->enemyName = kinds[i];
      enemies_[i] = engine::GameObject::Create("Enemy")->AddComponent<Enemy>();
      enemies_[i]->enemyData = kinds_[i].get();
    }
    const char* sources[] = {"FireStaff", "Bow",     "Katana",    "Thorns",
                             "Mine",      "Tornado", "QuinsMask", "LightningStaff"};
    for (std::size_t i = 0; i < hits_.size(); ++i) hits_[i].Reuse(1, sources[i]);
    TrackStats::playerView = [] { return TrackStats::PlayerView{ECharacter::Fox, true, 3, false}; };
    TrackStats::Init();
    AchievementTracker::Init();
    LogUtility::Init();
  }
  ~KillScene() {
    LogUtility::Cleanup();
    AchievementTracker::Cleanup();
    TrackStats::Cleanup();
    TrackStats::playerView = nullptr;
    DataManager::Instance = nullptr;
    engine::Engine::Reset();
  }
  KillScene(const KillScene&) = delete;
  KillScene& operator=(const KillScene&) = delete;

  void Kill(int n) {
    for (int i = 0; i < n; ++i) {
      DamageContainer& hit = hits_[static_cast<std::size_t>(i) % hits_.size()];
      Enemy::A_EnemyDied.Raise(enemies_[static_cast<std::size_t>(i) % enemies_.size()], hit);
    }
  }

 private:
  SaveManager saves_;
  DataManager data_;
  std::array<std::shared_ptr<EnemyData>, 10> kinds_;
  std::array<Enemy*, 10> enemies_{};
  std::array<DamageContainer, 8> hits_;
};

}  // namespace testsupport
