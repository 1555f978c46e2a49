#pragma once
// The final fight probe: from whatever stage the dispatcher starts it on, it takes the run
// straight into the final-boss stage, keeps the player unhurt there, walks the boss through its
// three damage thresholds and their pylon sets (charged directly, or by standing in their zones
// with the physical pylons switch), kills it, takes the exit portal and writes the fight, the
// boss achievements, the challenge rewards and the victory save to the log. It lives on an object
// of its own that survives the scene load; its status routine writes one line every 4 s of real
// time and destroys the object after the 30th, ending whatever of it still runs.
//
// Switches read by Begin: three variants that replace the threshold fight once the boss can be
// hurt (rim image first, then weapon transfer, then weapon fight; see final_fight_variants.h),
// "quillrun_final_keep_stage_probe" (the final stage keeps the run's index) and
// "quillrun_final_instant_boss_probe" (no thresholds: the boss dies right after the "before"
// achievement line). The threshold fight reads "quillrun_energy_core_probe" (one earlier final
// boss kill seeded).
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/routines/routines.h"

class BossPylon;
class Enemy;
class FinalFightController;
class PlayerInventory;

class AndroidFinalFightProbe : public engine::Component {
 public:
  static constexpr const char* objectName = "Android final fight probe";
  static constexpr int statusLines = 30;
  static constexpr int weaponFightStatusLines = 110;
  static constexpr float statusInterval = 4;                    // real seconds
  static constexpr float damageableDeadline = 60;               // real seconds
  static constexpr float thresholds[] = {0.74f, 0.49f, 0.24f};  // of the boss's maximum health

  bool physicalPylons = false;
  bool weaponFight = false;     // "quillrun_final_weapon_fight_probe"
  bool weaponTransfer = false;  // "quillrun_final_transfer_probe"; a Sword is given first
  bool bossRim = false;         // "quillrun_final_rim_probe"
  bool keepStageForComparison = false;
  bool instantBossForComparison = false;

  // Makes one more probe object; the dispatcher calls it once it has found the player. A bridge
  // failure propagates, leaving the object with the switches read so far.
  static void Begin(bool physicalPylons);
  // "Boss achievement probe: {stage} ..." for the run's character and the stored records.
  static void LogBossAchievements(std::string_view stage);

  void Start() override { StartRoutine(Status()); }
  // In the final-boss scene the player takes no damage while the probe exists.
  void Update() override;

 private:
  engine::Routine Status();
  engine::Routine ExerciseFight();
  engine::Routine PhysicalPass(std::vector<BossPylon*> pylons);
  engine::Routine CheckChallengeNotification();
  // The variants (final_fight_variants.cpp).
  engine::Routine CheckBossRim(engine::Handle<Enemy> boss);
  engine::Routine ExerciseTransfers(engine::Handle<FinalFightController> fight);
  engine::Routine ExerciseWeaponFight(engine::Handle<FinalFightController> fight, engine::Handle<Enemy> boss);

  const PlayerInventory* inventory_ = nullptr;  // compared, never read
};
