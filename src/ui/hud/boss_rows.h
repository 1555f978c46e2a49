#pragma once
// Enemy information on the HUD: a block of health rows, one per living boss-class enemy (grown by
// whole lines of rows when more bosses live than rows exist, narrower from four bosses on), and the
// diagnostic enemy-scaling panel shown with the `debug_enemy_scaling` setting.
#include <any>
#include <deque>
#include <string>
#include <vector>

#include "enemies/debuff_table.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class CanvasGroup;
class Image;
class Label;
class RectTransform;
}  // namespace engine

class Enemy;
class ScalingEntry;
struct DamageContainer;

class TargetOfInterestPrefab : public engine::Component {
 public:
  engine::Handle<engine::Label> t_name;
  engine::Handle<engine::Label> t_hp;
  engine::Handle<engine::Label> t_armor;
  engine::Handle<engine::Image> hpBar;     // x scale = the health fraction
  engine::Handle<engine::Image> bloodmark;  // x scale = the bleed's share of the maximum
  engine::Handle<engine::Image> poison;     // x scale = the poison's share; ends at the health's end
  engine::Handle<engine::CanvasGroup> canvasGroup;
  engine::Color defaultColor{0.85f, 0.12f, 0.1f, 1};
  engine::Color invulnerableColor{0.55f, 0.55f, 0.6f, 1};
  engine::Handle<Enemy> enemy;
  float fadeTimer = 0;
  float fadeTime = 0.5f;  // game seconds
  float debuffLerpSpeed = 5;
  float bloodmarkRatio = 0, poisonRatio = 0;
  float bloodmarkTargetRatio = 0, poisonTargetRatio = 0;

  void SetEnemy(Enemy* target);
  void UpdateHp();
  void UpdateDebuffs();
  void OnArmorChange(Enemy* target, int current, int max);
  void OnInvulnerableChanged(Enemy* target, bool invulnerable);
  void OnDamage(Enemy* target, DamageContainer& dc);
  void OnHealthChange(Enemy* target);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

class TargetOfInterestUi : public engine::Component {
 public:
  std::vector<engine::Handle<TargetOfInterestPrefab>> prefabs;
  SlotOrderTable<Enemy*, engine::Handle<Enemy>> activeTargets;  // never more than the rows
  std::vector<engine::Handle<Enemy>> queuedTargets;               // waiting for a free row, oldest first
  std::deque<engine::Handle<Enemy>> addTargetQueue;               // announced, not yet handled
  engine::Handle<engine::RectTransform> rowContainer;
  float defaultWidth = 0;

  void OnTargetSpawn(Enemy* enemy);
  void OnEnemyReleased(Enemy* enemy);
  void AddTarget(Enemy* enemy);
  void AddRows();
  void RefreshRows();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool IsActiveOrQueued(const Enemy* enemy) const;
  bool subscribed_ = false;
};

class EnemyInformationUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> parent;
  engine::Handle<engine::Label> t_enemies;
  engine::Handle<engine::Image> i_enemies;  // x scale = living enemies over the spawner's target
  engine::Handle<ScalingEntry> scalingEntryHp, scalingEntryDmg, scalingEntrySpeed;
  float updateInterval = 0.5f;  // game seconds
  float nextUpdateTime = 0;

  void Refresh();
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
