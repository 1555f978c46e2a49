#pragma once
// Two passive observers, each installed at start-up on a persistent object by its launch switch.
// They change nothing in the game and write no files; they watch one thing and log it.
//
//   AndroidEnemyDissolveObserver  the first enemy death of the process whose enemy dissolves: its
//                                 model takes the dissolve material, without GPU instancing, and
//                                 the amount rises until the dissolve finishes (at most 8 s).
//   AndroidGhostSaveObserver      whether "a_scythe" is done once progression has loaded, and at
//                                 every progression save.
#include "engine/core/core.h"
#include "engine/routines/routines.h"

class Enemy;
struct DamageContainer;

class AndroidEnemyDissolveObserver : public engine::Component {
 public:
  static constexpr float observeSeconds = 8;  // real seconds one observation waits at most

  bool observing = false;  // an observation runs
  bool completed = false;  // the one observation of the process is done

  void OnEnable() override;
  void OnDisable() override;
  void OnDeath(Enemy* enemy, DamageContainer& damage);
  // The observation of one dying enemy.
  engine::Routine Observe(engine::Handle<Enemy> enemy);
};

class AndroidGhostSaveObserver : public engine::Component {
 public:
  static constexpr float deadline = 90;  // real seconds the start waits for the saves
  static constexpr const char* achievement = "a_scythe";

  void OnEnable() override;
  void OnDisable() override;
  void Start() override { StartRoutine(Run()); }
  void OnSaved();

 private:
  engine::Routine Run();
};
