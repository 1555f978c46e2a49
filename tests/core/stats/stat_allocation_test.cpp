// A steady-state physics step of the stat model allocates nothing. This executable replaces the
// global allocator; it only counts while a test asks it to.
#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/stat_run.h"

using testsupport::g_allocations;
using testsupport::g_counting;

namespace {

TEST(StatAllocationTest, SteadyStepsWithMovingChangesAllocateNothing) {
  testsupport::ResetStatStatics();
  {
    testsupport::StatRun run;
    run.AttachPassive();
    testsupport::CallbackItem& item = run.HoldItem(EItem::Beer);
    StatModifierPtr bonus = MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Addition, 0);
    float value = 0;
    // An item and a moving change that follow a value every step, under a long powerup.
    item.onTick = [&](testsupport::CallbackItem& self) {
      self.SetStat({EStat::AttackSpeed, EStatModifyType::Addition, value});
      bonus->modification = value;
      run.statInventory.ChangeMovingStat("bloodMagic", bonus);
    };
    run.statusEffects.AddTimed(EStatusEffect::Haste, 1000,
                               {{EStat::MoveSpeedMultiplier, EStatModifyType::Multiplication, 1.75f}});
    run.statInventory.ChangeStat(MakeStatModifier(EStat::Armor, EStatModifyType::Flat, 0.2f), true, 0, false);
    float t = 0;
    for (int i = 0; i < 5; ++i) run.PhysicsStepAt(t += 0.02f);  // warm-up

    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 200; ++i) {
      value += 0.01f;
      run.PhysicsStepAt(t += 0.02f);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    EXPECT_GT(run.Stat(EStat::DamageMultiplier), 2.9f);
  }
  testsupport::ResetStatStatics();
}

}  // namespace
