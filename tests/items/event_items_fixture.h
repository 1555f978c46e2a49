#pragma once
// The event items' stage: a combat stage whose player holds a run's stats and items and a real
// player health, which the items read and hit through the calls the boot installs (position,
// health, lifesteal, the external damage entry, status effects). Hits on the player go through the
// health's damage entry, so the items hear exactly the events a live player raises.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/combat_context.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "items/item_player.h"
#include "player/player_health.h"
#include "support/item_stage.h"

namespace eventitems {

// The hits enemies took, in order.
struct HitLog {
  struct Hit {
    Enemy* enemy;
    DamageContainer dc;
  };
  std::vector<Hit> hits;
  engine::Event<Enemy*, DamageContainer&>::Token token;
  HitLog() {
    token = Enemy::A_Damage.AddLambda([this](Enemy* e, DamageContainer& dc) { hits.push_back({e, dc}); });
  }
  ~HitLog() { Enemy::A_Damage.RemoveToken(token); }
  HitLog(const HitLog&) = delete;
  HitLog& operator=(const HitLog&) = delete;
  std::vector<Hit> From(std::string_view source) const {
    std::vector<Hit> out;
    for (const Hit& h : hits)
      if (h.dc.damageSource == source) out.push_back(h);
    return out;
  }
};

class EventItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<itemtest::ItemStage>(31, StatModifierList{},
                                                  [this](combattest::CombatStage& stage) { BeforeStart(stage); });
    health = std::make_unique<PlayerHealth>(*world->run.stats);
    health->statusEffects = &world->run.statusEffects;
    health->itemInventory = &world->items();
    health->maxHp = health->hp = 100;
    PlayerHealth* h = health.get();
    engine::GameObject* player = world->stage.player;
    ItemPlayer::position = [player] {
      return std::optional<engine::Vector3>(player->transform().position());
    };
    ItemPlayer::hp = [h] { return h->hp; };
    ItemPlayer::grounded = [this] { return grounded; };
    ItemPlayer::combinedHp = [h] { return h->GetCombinedHp(); };
    ItemPlayer::combinedMaxHp = [h] { return h->GetCombinedMaxHp(); };
    ItemPlayer::canLifesteal = [h] { return h->CanLifesteal(); };
    ItemPlayer::damagePlayerExternal = [h](float damage, float knockback, engine::Vector3 direction,
                                           bool ignoreShield, const std::string& source, DcFlags flags,
                                           EDamageEffect effect, engine::Handle<Enemy> enemy) {
      h->DamagePlayerExternal(damage, knockback, direction, ignoreShield, source, flags, effect, enemy);
    };
    PlayerStatusEffects* effects = &world->run.statusEffects;
    CombatContext::services.statusEffects = [effects] { return effects; };
  }
  void TearDown() override {
    world->items().Cleanup();
    health.reset();
    world.reset();
    MyTime::timeScale = 1;
    MyTime::timescaleTimeRemaining = 0;
  }

  // Runs before the stage's first frame, when the pools are not made yet (their templates).
  virtual void BeforeStart(combattest::CombatStage&) {}

  template <class T>
  T& Hold(EItem item, int copies = 1) {
    world->items().AddItem(item, copies);
    T* held = dynamic_cast<T*>(world->items().GetItem(item));
    EXPECT_NE(held, nullptr);
    return *held;
  }
  // An enemy hit on the player through its damage entry (its damage cooldown cleared first).
  void HitPlayer(float damage, Enemy* attacker = nullptr, DcFlags flags = DcFlags::None,
                 std::string_view source = "Enemy") {
    health->damageCooldown = 0;
    DamageContainer dc(1, source);
    dc.damage = damage;
    dc.enemy = attacker;
    dc.flags = flags;
    health->Damage(dc, false);
  }
  float Stat(EStat stat) const { return world->run.Stat(stat); }
  void StepTo(float time) {
    MyTime::time = time;
    world->Steps(1);
  }

  std::unique_ptr<itemtest::ItemStage> world;
  std::unique_ptr<PlayerHealth> health;
  bool grounded = true;  // the player's movement stands on the floor
};

}  // namespace eventitems
