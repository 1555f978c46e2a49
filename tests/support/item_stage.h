#pragma once
// A combat stage whose player holds a run's stats and items: the item inventory is the player's
// (its on-hit and pre-attack hooks run for hits on the stage's dummies), it is ticked and its late
// step announced every physics step as the run inventory does, the shared generator and the
// engine's random source are seeded, and the player's base damage, health and heals are numbers
// the test sets and reads. Destroying it puts the boot's hooks back.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/time/late_fixed_update.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "items/item_inventory.h"
#include "items/item_player.h"
#include "run/boot/run_hooks.h"
#include "run/run/game_manager.h"
#include "support/combat_stage.h"
#include "support/stat_run.h"

namespace itemtest {

class ItemStage {
 public:
  explicit ItemStage(uint32_t seed = 1, StatModifierList playerStats = {},
                     const std::function<void(combattest::CombatStage&)>& beforeStart = {})
      : stage(beforeStart), run(WithoutLuckyCrits(std::move(playerStats))) {
    MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
    engine::Random::InitState(seed);
    run.BecomeStagePlayer();
    stage.gameManager->gameTimer = 1;  // the enemy manager steps its enemies (and their debuffs) only then
    ItemInventory* items = &run.items;
    ItemInventory::findPlayerItemInventory = [items] { return items; };
    ItemPlayer::baseDamage = [this] { return baseDamage; };
    ItemPlayer::maxHp = [this] { return maxHp; };
    ItemPlayer::heal = [this](float amount, bool allowOverheal) { heals.push_back({amount, allowOverheal}); };
    LateFixedUpdate::CreateInScene();
    engine::GameObject::Create("ItemTicker")->AddComponent<Ticker>()->owner = this;
  }
  ~ItemStage() {
    run.items.Cleanup();
    InstallRunHooks();
  }
  ItemStage(const ItemStage&) = delete;
  ItemStage& operator=(const ItemStage&) = delete;

  ItemInventory& items() { return run.items; }
  // Steps the physics `n` times (the items tick in each).
  void Steps(int n) { stage.Steps(n); }

  struct Heal {
    float amount;
    bool allowOverheal;
  };

  combattest::CombatStage stage;
  testsupport::StatRun run;  // crit chance 0 unless the test's stats add some
  float baseDamage = 10;
  float maxHp = 100;
  std::vector<Heal> heals;

 private:
  // The player's 1 % base crit chance would make a hit's damage a matter of luck.
  static StatModifierList WithoutLuckyCrits(StatModifierList stats) {
    stats.push_back(MakeStatModifier(EStat::CritChance, EStatModifyType::Flat, -0.01f));
    return stats;
  }

  // The run inventory's share of a physics step: the items, then the stats.
  class Ticker : public engine::Component {
   public:
    static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(-19000); }
    ItemStage* owner = nullptr;
    void FixedUpdate() override {
      if (!owner || MyTime::paused) return;
      owner->run.items.Tick();
      owner->run.stats->Tick();
    }
  };
};

}  // namespace itemtest
