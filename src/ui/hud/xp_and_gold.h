#pragma once
// The run's numbers on the HUD: the experience bar and level text, the short-lived popups that add
// up experience, gold and silver gained in quick succession, the kill, gold, silver and chest-price
// counters, the silver counter that pops, and the Stonks "$" counter. None changes the game.
// Pulses and wobbles run on engine time (they settle under the pause); fades on the game clock.
#include <any>
#include <string>

#include "core/enums/stat.h"
#include "core/enums/status_effect.h"
#include "engine/core/core.h"

namespace engine {
class Image;
class Label;
class Material;
}  // namespace engine

class Enemy;
class PlayerInventory;
class PlayerXp;
struct DamageContainer;

class XpBarUI : public engine::Component {
 public:
  engine::Handle<engine::Label> t_levelText;
  engine::Handle<engine::Image> xpBar;
  engine::Handle<engine::Material> rainbow;          // while the level-up screen is open
  engine::Handle<engine::Material> defaultMaterial;  // the bar's own, recorded when created
  float desiredRatio = 0;

  void SetLevelText(int level);
  void Refresh(PlayerXp* playerXp);
  void OnXpIncrease(PlayerXp* pXp, int amount);
  void OnLevelUp(int level);
  void OnLevelupShow();
  void OnLevelupHide();
  void OnInventoryInitialized(PlayerInventory* pInventory);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

class XpAndGoldText : public engine::Component {
 public:
  std::string prefix;
  engine::Handle<engine::Label> text;
  int amount = 0;
  float startFadeTime = 0;  // game time
  float fadeTime = 0.75f;
  float timeToFade = 0.75f;

  // A gain: a negative amount (spending) shows nothing; an inactive popup starts a new burst.
  void Add(int value);
  void Update() override;
};

class XpAndGoldHUD : public engine::Component {
 public:
  engine::Handle<XpAndGoldText> xpText, goldText, silverText;

  // The settings exist and `xp_gold_hud` is 1.
  static bool IsActive();
  void OnGoldIncrease(PlayerInventory* inv, int value);
  void OnXpIncrease(PlayerXp* pXp, int value);
  void OnSilverChange(int value);

  void Awake() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

class KillsAndGoldCounter : public engine::Component {
 public:
  engine::Handle<engine::Label> t_gold, t_kills, t_silver, t_chestPrice;
  std::string killsString;
  bool queuedKillsUpdate = false;
  bool queuedGoldUpdate = false;

  static void Declare(engine::TypeBuilder& t) {
    t.Method("OnChestPriceIncreased", &KillsAndGoldCounter::OnChestPriceIncreased);
  }

  void UpdateKillCounter();
  void UpdateGoldCounter();
  void UpdateSilverCounter();
  void ConfigureCounterLayout();
  void OnInventoryInitialized(PlayerInventory* inv);
  void OnRunStatChanged(const std::string& stat, float value);
  void OnGoldIncrease(PlayerInventory* inv, int value);
  void OnSilverChange(int delta);
  void OnChestPriceIncreased();
  void OnStatsUpdated(EStat stat);
  void OnSpawnFinished();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  int killRedraws() const { return killRedraws_; }

 private:
  bool subscribed_ = false;
  int killRedraws_ = 0;
};

class GoldCounter : public engine::Component {
 public:
  engine::Handle<engine::Label> t_silver;

  // The delta is not used: the whole balance is redrawn.
  void Refresh(int delta);
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

class StonksText : public engine::Component {
 public:
  int amount = 0;
  engine::Handle<engine::Label> t_gold;
  bool active = false;
  float lerp = 0;
  float lerp2 = 0;
  float scaleOffset = 1;

  void Reset();
  void OnStatusEffectAdded(EStatusEffect eStatusEffect, bool isNewEffect);
  void OnStatusEffectRemoved(EStatusEffect eStatusEffect);
  void OnEnemyDied(Enemy* e, DamageContainer& deathSource);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
