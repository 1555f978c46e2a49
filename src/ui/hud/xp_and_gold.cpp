/*
 * Draws the HUD's experience bar, the gain popups, the counters for kills, gold, silver and chest
 * price, and the money text of the Stonks effect. Handlers are added once, guarded by subscribed_,
 * and removed in OnDestroy. A handler stores a target, sets a redraw flag or writes a text and
 * enlarges it; the Update methods then ease sizes back through Approach. The popups and the Stonks
 * text keep their own running sums, while the bar and the counters read the current totals from
 * the run or the save.
 */
#include "ui/hud/xp_and_gold.h"

#include <cmath>

#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/xp_utility.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/routines/routines.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "progression/run_stats.h"
#include "progression/saves/save_manager.h"
#include "progression/saves/stats_save_file.h"
#include "ui/framework/localization_utility.h"
#include "ui/hud/hud_services.h"
#include "ui/hud/hud_settings.h"
#include "ui/hud/levelup_screen.h"
#include "world/spawn_player_portal.h"

namespace {

// Moves value by the share rate * dt of the gap to target: from 0 to 1 at rate 8 with frames of
// 0.025 s it gives 0.2, then 0.36. The clamp makes a frame longer than 1 / rate land on the target
// instead of passing it.
float Approach(float value, float target, float rate, float dt) {
  return value + (target - value) * engine::Mathf::Clamp01(rate * dt);
}

engine::Vector3 Approach(engine::Vector3 value, engine::Vector3 target, float rate, float dt) {
  return value + (target - value) * engine::Mathf::Clamp01(rate * dt);
}

// Gives 0 until the save manager and its progression exist, so a counter can draw before the save
// is there.
int Silver() {
  const SaveManager* saves = SaveManager::Instance;
  return saves && saves->progression ? saves->progression->silver : 0;
}

// PingPong(x, 2): up from 0 to 2 and back, period 4.
float PingPong2(float x) { return 2 - std::fabs(std::fmod(x, 4.0f) - 2); }

}  // namespace

// ---- XpBarUI --------------------------------------------------------------------------------------

void XpBarUI::Awake() {
  if (subscribed_) return;
  SetLevelText(0);
  // Kept before a level-up can swap in the rainbow material; OnLevelupHide puts it back.
  if (engine::Image* bar = xpBar.get()) defaultMaterial = bar->material;
  if (HudServices::xpAdded) HudServices::xpAdded->Add(this, &XpBarUI::OnXpIncrease);
  if (HudServices::levelUp) HudServices::levelUp->Add(this, &XpBarUI::OnLevelUp);
  LevelupScreen::A_LevelupEnabled.Add(this, &XpBarUI::OnLevelupShow);
  LevelupScreen::A_LevelUpClose.Add(this, &XpBarUI::OnLevelupHide);
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Add(this, &XpBarUI::OnInventoryInitialized);
  subscribed_ = true;
}

void XpBarUI::OnDestroy() {
  if (!subscribed_) return;
  if (HudServices::xpAdded) HudServices::xpAdded->Remove(this, &XpBarUI::OnXpIncrease);
  if (HudServices::levelUp) HudServices::levelUp->Remove(this, &XpBarUI::OnLevelUp);
  LevelupScreen::A_LevelupEnabled.Remove(this, &XpBarUI::OnLevelupShow);
  LevelupScreen::A_LevelUpClose.Remove(this, &XpBarUI::OnLevelupHide);
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Remove(this, &XpBarUI::OnInventoryInitialized);
  subscribed_ = false;
}

void XpBarUI::Start() {
  // Covers an inventory that was set up before Awake subscribed, whose event this bar did not get.
  if (PlayerInventory* inventory = HudServices::Inventory()) Refresh(HudServices::Xp(inventory));
}

void XpBarUI::SetLevelText(int level) {
  engine::Label* label = t_levelText.get();
  if (!label) return;
  const std::optional<std::string> entry = LocalizationUtility::TryGetEntry("Game_HUD", "LEVEL");
  std::string text;
  if (entry && !entry->empty())
    text = LocalizationUtility::GetLocalizedString("Game_HUD", "LEVEL", {{"level", std::to_string(level)}});
  // A missing or empty entry falls back to English, so level 3 reads "Level 3".
  if (text.empty()) text = engine::Format("Level {0}", level);
  label->SetText(text);
}

void XpBarUI::Refresh(PlayerXp* playerXp) {
  // Without the experience object or either hook, the bar keeps the ratio and the text it has.
  if (!playerXp || !HudServices::xpTotal || !HudServices::xpLevel) return;
  desiredRatio = XpUtility::CurrentLevelProgress(HudServices::xpTotal(*playerXp));
  SetLevelText(HudServices::xpLevel(*playerXp));
}

void XpBarUI::OnXpIncrease(PlayerXp* pXp, int) {
  // The ratio comes from the total and not from the gained amount, so a missed event cannot leave
  // it off for good. The level text is left to OnLevelUp.
  if (pXp && HudServices::xpTotal) desiredRatio = XpUtility::CurrentLevelProgress(HudServices::xpTotal(*pXp));
}

void XpBarUI::OnLevelUp(int level) { SetLevelText(level); }

void XpBarUI::OnLevelupShow() {
  if (engine::Image* bar = xpBar.get()) bar->material = rainbow;
}

// The bar empties at the close and refills to the new ratio.
void XpBarUI::OnLevelupHide() {
  engine::Image* bar = xpBar.get();
  if (!bar) return;
  bar->material = defaultMaterial;
  bar->transform().SetLocalScale(engine::Vector3(0, 1, 1));
}

void XpBarUI::OnInventoryInitialized(PlayerInventory* pInventory) { Refresh(HudServices::Xp(pInventory)); }

void XpBarUI::Update() {
  engine::Image* bar = xpBar.get();
  if (!bar) return;
  // The bar runs full while a level-up is open, whatever the real ratio is; desiredRatio still
  // takes new values meanwhile and is used again afterwards.
  float target = LevelupScreen::isLevelingUp ? 1.0f : desiredRatio;
  // A NaN would stay in the scale for good, because each frame works out the next scale from the
  // last one.
  if (!std::isfinite(target)) target = 0;
  const float dt = engine::Time::deltaTime();
  engine::Vector3 s = bar->transform().localScale();
  s.x = Approach(s.x, target, 8, dt);
  s.y = Approach(s.y, 1, 8, dt);
  s.z = Approach(s.z, 1, 8, dt);
  bar->transform().SetLocalScale(s);
}

// ---- XpAndGoldText --------------------------------------------------------------------------------

void XpAndGoldText::Add(int value) {
  // A negative change shows no popup; 0 passes, and so restarts the wait before the fade.
  if (value < 0) return;
  // Gains add up while the popup is visible: 5 and then 3 read 8. Once it has hidden itself, the
  // next gain starts from 0 again.
  if (!gameObject().activeSelf()) {
    gameObject().SetActive(true);
    amount = 0;
  }
  engine::Transform& t = transform();
  // Limits the growth under quick gains: from 1 the steps are 1.3, 1.69 and 2.197, then none until
  // the text has shrunk below 2.
  if (t.localScale().x < 2) t.SetLocalScale(t.localScale() * 1.3f);
  amount += value;
  if (engine::Label* label = text.get()) label->SetText(prefix + std::to_string(amount));
  startFadeTime = MyTime::time + timeToFade;
}

void XpAndGoldText::Update() {
  engine::Transform& t = transform();
  t.SetLocalScale(Approach(t.localScale(), engine::Vector3::one, 6, engine::Time::deltaTime()));
  const float now = MyTime::time;
  float alpha = 1;
  // timeToFade is both the wait and the length of the fade. If it were 2 s, a gain at time 10
  // would stay opaque until 12, be at half alpha at 13 and be invisible at 14.
  if (now > startFadeTime) alpha = 1 - std::min((now - startFadeTime) / timeToFade, 1.0f);
  if (engine::Label* label = text.get()) label->color.a = alpha;
  // fadeTime counts from the start of the fade. The switched-off object is also what tells Add to
  // begin a new sum.
  if (now > startFadeTime + fadeTime) gameObject().SetActive(false);
}

// ---- XpAndGoldHUD ---------------------------------------------------------------------------------

bool XpAndGoldHUD::IsActive() {
  // Missing settings count as off. The handlers ask at every event, so a changed setting applies
  // from the next gain on, while a popup already shown fades out by itself.
  const CFVisualsSettings* visuals = HudSettings::Visuals();
  return visuals && visuals->xp_gold_hud == 1;
}

void XpAndGoldHUD::Awake() {
  if (subscribed_) return;
  if (HudServices::goldChange) HudServices::goldChange->Add(this, &XpAndGoldHUD::OnGoldIncrease);
  if (HudServices::xpAdded) HudServices::xpAdded->Add(this, &XpAndGoldHUD::OnXpIncrease);
  ProgressionSaveFile::A_SilverChanged.Add(this, &XpAndGoldHUD::OnSilverChange);
  subscribed_ = true;
}

void XpAndGoldHUD::OnDestroy() {
  if (!subscribed_) return;
  if (HudServices::goldChange) HudServices::goldChange->Remove(this, &XpAndGoldHUD::OnGoldIncrease);
  if (HudServices::xpAdded) HudServices::xpAdded->Remove(this, &XpAndGoldHUD::OnXpIncrease);
  ProgressionSaveFile::A_SilverChanged.Remove(this, &XpAndGoldHUD::OnSilverChange);
  subscribed_ = false;
}

void XpAndGoldHUD::OnGoldIncrease(PlayerInventory*, int value) {
  if (XpAndGoldText* popup = goldText.get(); popup && IsActive()) popup->Add(value);
}

void XpAndGoldHUD::OnXpIncrease(PlayerXp*, int value) {
  if (XpAndGoldText* popup = xpText.get(); popup && IsActive()) popup->Add(value);
}

void XpAndGoldHUD::OnSilverChange(int value) {
  if (XpAndGoldText* popup = silverText.get(); popup && IsActive()) popup->Add(value);
}

// ---- KillsAndGoldCounter --------------------------------------------------------------------------

void KillsAndGoldCounter::Awake() {
  if (subscribed_) return;
  ConfigureCounterLayout();
  // Formatted once here, so that OnRunStatChanged only has to compare strings.
  killsString = engine::Format("{0}", EMyStat::kills);
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Add(this, &KillsAndGoldCounter::OnInventoryInitialized);
  RunStats::A_StatChange.Add(this, &KillsAndGoldCounter::OnRunStatChanged);
  if (HudServices::goldChange) HudServices::goldChange->Add(this, &KillsAndGoldCounter::OnGoldIncrease);
  ProgressionSaveFile::A_SilverChanged.Add(this, &KillsAndGoldCounter::OnSilverChange);
  if (HudServices::chestPriceIncreased)
    HudServices::chestPriceIncreased->Add(this, &KillsAndGoldCounter::OnChestPriceIncreased);
  PlayerStatsNew::A_StatUpdate.Add(this, &KillsAndGoldCounter::OnStatsUpdated);
  SpawnPlayerPortal::A_PortalClosed.Add(this, &KillsAndGoldCounter::OnSpawnFinished);
  subscribed_ = true;
}

void KillsAndGoldCounter::OnDestroy() {
  if (!subscribed_) return;
  if (RunState::playerInventoryInitialized)
    RunState::playerInventoryInitialized->Remove(this, &KillsAndGoldCounter::OnInventoryInitialized);
  RunStats::A_StatChange.Remove(this, &KillsAndGoldCounter::OnRunStatChanged);
  if (HudServices::goldChange) HudServices::goldChange->Remove(this, &KillsAndGoldCounter::OnGoldIncrease);
  ProgressionSaveFile::A_SilverChanged.Remove(this, &KillsAndGoldCounter::OnSilverChange);
  if (HudServices::chestPriceIncreased)
    HudServices::chestPriceIncreased->Remove(this, &KillsAndGoldCounter::OnChestPriceIncreased);
  PlayerStatsNew::A_StatUpdate.Remove(this, &KillsAndGoldCounter::OnStatsUpdated);
  SpawnPlayerPortal::A_PortalClosed.Remove(this, &KillsAndGoldCounter::OnSpawnFinished);
  subscribed_ = false;
}

// The events report changes only, so the first values are drawn here.
void KillsAndGoldCounter::Start() {
  UpdateKillCounter();
  UpdateGoldCounter();
  UpdateSilverCounter();
  OnChestPriceIncreased();
}

void KillsAndGoldCounter::Update() {
  // The kill and gold handlers only set a flag, so many changes in one frame cost a single new
  // text. Silver and chest price are redrawn directly by their handlers.
  if (queuedKillsUpdate) UpdateKillCounter();
  if (queuedGoldUpdate) UpdateGoldCounter();
}

void KillsAndGoldCounter::UpdateKillCounter() {
  queuedKillsUpdate = false;
  ++killRedraws_;
  if (engine::Label* label = t_kills.get())
    label->SetText(engine::Format("<size=120%><sprite name=skull></size> {0:N0}", RunStats::GetStat("kills")));
}

void KillsAndGoldCounter::UpdateGoldCounter() {
  queuedGoldUpdate = false;
  const PlayerInventory* inventory = HudServices::Inventory();
  // Without an inventory or the hook the counter shows 0.
  const int gold = inventory && HudServices::goldOf ? HudServices::goldOf(*inventory) : 0;
  if (engine::Label* label = t_gold.get())
    label->SetText(engine::Format("<size=110%><sprite name=gold></size> {0:N0}", gold));
}

void KillsAndGoldCounter::UpdateSilverCounter() {
  if (engine::Label* label = t_silver.get())
    label->SetText(engine::Format("<size=110%><sprite name=silver></size> {0:N0}", Silver()));
}

void KillsAndGoldCounter::ConfigureCounterLayout() {
  engine::Label* kills = t_kills.get();
  // The row is the grandparent of the kills label. If a level or its HorizontalLayoutGroup is
  // missing the layout stays as it is, so moving the label in the hierarchy turns this step off.
  engine::Transform* parent = kills ? kills->transform().parent() : nullptr;
  engine::Transform* row = parent ? parent->parent() : nullptr;
  auto* group = row ? row->gameObject().GetComponent<engine::HorizontalLayoutGroup>() : nullptr;
  if (!group) return;
  group->childControlWidth = true;
  group->childForceExpandWidth = false;
  if (auto* rect = row->gameObject().GetComponent<engine::RectTransform>())
    engine::LayoutRebuilder::MarkLayoutForRebuild(rect);
}

void KillsAndGoldCounter::OnInventoryInitialized(PlayerInventory*) { UpdateGoldCounter(); }

void KillsAndGoldCounter::OnRunStatChanged(const std::string& stat, float) {
  if (stat == killsString) queuedKillsUpdate = true;
}

void KillsAndGoldCounter::OnGoldIncrease(PlayerInventory*, int) { queuedGoldUpdate = true; }

void KillsAndGoldCounter::OnSilverChange(int) { UpdateSilverCounter(); }

void KillsAndGoldCounter::OnChestPriceIncreased() {
  if (engine::Label* label = t_chestPrice.get()) {
    const int price = HudServices::chestPrice ? HudServices::chestPrice() : 0;
    label->SetText(engine::Format("<size=115%><sprite name=chest></size><sprite name=gold>{0}", price));
  }
}

void KillsAndGoldCounter::OnStatsUpdated(EStat stat) {
  // Stat updates other than the chest price multiplier cause no redraw, and neither does this one
  // before PlayerStats has its stats.
  if (stat == EStat::ChestPriceMultiplier && PlayerStats::HasStats()) OnChestPriceIncreased();
}

// A price that depends on stats computed just after the portal shows right at the second draw.
void KillsAndGoldCounter::OnSpawnFinished() {
  OnChestPriceIncreased();
  // The method is named by a string, so a rename has to change it here too.
  Invoke("OnChestPriceIncreased", 0.1f);
}

// ---- GoldCounter ----------------------------------------------------------------------------------

void GoldCounter::Start() {
  const SaveManager* saves = SaveManager::Instance;
  // The argument has no effect, since Refresh reads the total from the save. Without a save
  // nothing is drawn yet; the next silver change does it.
  if (saves && saves->progression) Refresh(0);
  if (!subscribed_) ProgressionSaveFile::A_SilverChanged.Add(this, &GoldCounter::Refresh);
  subscribed_ = true;
}

void GoldCounter::OnDestroy() {
  if (subscribed_) ProgressionSaveFile::A_SilverChanged.Remove(this, &GoldCounter::Refresh);
  subscribed_ = false;
}

void GoldCounter::Refresh(int) {
  engine::Label* label = t_silver.get();
  if (!label) return;
  label->SetText(engine::Format("<sprite name=silver> {0:N0}", Silver()));
  // The size is set and not multiplied, so silver changes in quick succession cannot grow the text
  // past 1.6.
  label->transform().SetLocalScale(engine::Vector3(1.6f, 1.6f, 1.6f));
}

void GoldCounter::Update() {
  engine::Label* label = t_silver.get();
  if (!label) return;
  engine::Transform& t = label->transform();
  t.SetLocalScale(Approach(t.localScale(), engine::Vector3::one, 8, engine::Time::deltaTime()));
}

// ---- StonksText -----------------------------------------------------------------------------------

void StonksText::Awake() {
  if (subscribed_) return;
  PlayerStatusEffects::A_StatusEffectAdded.Add(this, &StonksText::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Add(this, &StonksText::OnStatusEffectRemoved);
  Enemy::A_EnemyDied.Add(this, &StonksText::OnEnemyDied);
  subscribed_ = true;
}

void StonksText::OnDestroy() {
  if (!subscribed_) return;
  PlayerStatusEffects::A_StatusEffectAdded.Remove(this, &StonksText::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Remove(this, &StonksText::OnStatusEffectRemoved);
  Enemy::A_EnemyDied.Remove(this, &StonksText::OnEnemyDied);
  subscribed_ = false;
}

void StonksText::Reset() {
  amount = 0;
  if (engine::Label* label = t_gold.get()) {
    label->transform().SetLocalScale(label->transform().localScale() * 1.3f);
    label->SetText("$0");
  }
}

void StonksText::OnStatusEffectAdded(EStatusEffect eStatusEffect, bool isNewEffect) {
  // A Stonks effect that is renewed while it runs does not count as new and keeps the sum so far.
  if (eStatusEffect != EStatusEffect::Stonks || !isNewEffect) return;
  Reset();
  active = true;
}

void StonksText::OnStatusEffectRemoved(EStatusEffect eStatusEffect) {
  // Sum and text stay as they are; Update merely stops moving the label.
  if (eStatusEffect == EStatusEffect::Stonks) active = false;
}

// Every death counts, also between Stonks effects; the next new effect starts from 0.
void StonksText::OnEnemyDied(Enemy* e, DamageContainer&) {
  engine::Label* label = t_gold.get();
  if (!e || !e->enemyData || !label) return;
  amount += e->enemyData->GetGold();
  engine::Transform& t = label->transform();
  // From 1 the steps are 1.3, 1.69, 2.197 and 2.856; after that there is no growth until the scale
  // is back under 2.5.
  if (t.localScale().x < 2.5f) t.SetLocalScale(t.localScale() * 1.3f);
  label->SetText("$" + std::to_string(amount));
}

void StonksText::Update() {
  engine::Label* label = t_gold.get();
  if (!active || !label) return;
  const float t = engine::Time::time();
  const float dt = engine::Time::deltaTime();
  engine::Transform& tr = label->transform();
  // Uses the scaleOffset of the frame before, as the new one is worked out further down.
  tr.SetLocalScale(Approach(tr.localScale(), engine::Vector3::one * scaleOffset, 5, dt));
  // The targets are triangle waves between -1 and 1 with periods of 2 s and 1 s: at time 0.5 the
  // first is 0 and the second 1. Approaching them at rate 2 trails behind, which softens the turns
  // and keeps the swing smaller than the wave.
  lerp = Approach(lerp, PingPong2(2 * t) - 1, 2, dt);
  lerp2 = Approach(lerp2, PingPong2(4 * t) - 1, 2, dt);
  // With lerp2 between -1 and 1 the label's target size stays between 0.75 and 1.25.
  scaleOffset = 1 + 0.25f * lerp2;
  // The tilt is at most 5 degrees to either side while lerp is between -1 and 1.
  tr.SetLocalRotation(engine::Quaternion::Euler(0, 0, lerp * 5));
}
