/*
 * Shows health rows for enemies of interest and a debug panel with enemy counts and scaling. A
 * spawn event puts the enemy in a queue that TargetOfInterestUi drains in Update; it then gives
 * active enemies rows, cloning more when they run out, and RefreshRows hands each row its enemy
 * through SetEnemy. A row follows its enemy's health, armour and invulnerability by events, but
 * its fade and debuff strips frame by frame. Release to the pool removes an enemy from the lists
 * and refreshes the rows if needed. The debug panel is independent of this and polls at an
 * interval while visible.
 */
#include "ui/hud/boss_rows.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_scaling.h"
#include "core/data/enemy_data.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "enemies/spawning/summoners.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/color_filter_ui.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/hud_services.h"
#include "ui/hud/hud_settings.h"
#include "ui/menus/current_settings.h"

namespace {

float Ratio(float value, float max) {
  // Written as a negation so that a NaN maximum gives 0 as well, not just zero or a negative one.
  if (!(max > 0)) return 0;
  const float r = value / max;
  return r >= 0 ? std::min(r, 1.0f) : 0.0f;  // NaN fails the test and gives 0
}

void SetScaleX(engine::Transform& t, float x) {
  engine::Vector3 s = t.localScale();
  // A non-finite scale would spoil the transform, so the bar is drawn empty instead.
  s.x = std::isfinite(x) ? x : 0;
  t.SetLocalScale(s);
}

}  // namespace

// ---- TargetOfInterestPrefab -----------------------------------------------------------------------

void TargetOfInterestPrefab::Awake() {
  if (subscribed_) return;
  if (engine::Label* name = t_name.get()) {
    if (auto* sizer = name->gameObject().GetComponent<TextSizer>()) sizer->SetEnabled(false);
    engine::RectTransform* rect = name->rectTransform();
    // For a rect stretched across its parent, sizeDelta is the difference from the parent's width;
    // with other anchors -8 would not mean a margin, so those are left alone.
    if (rect && rect->anchorMin.x == 0 && rect->anchorMax.x == 1) {
      rect->sizeDelta.x = -8;  // 4 units of margin on each side
      rect->MarkChanged();
    }
    name->enableAutoSizing = true;
    // Lowers the minimum but does not raise it: 18 becomes 14, 10 stays 10.
    name->fontSizeMin = std::min(name->fontSizeMin, 14.0f);
  }
  // These events report on any enemy, so each handler first compares the enemy it gets with the
  // one in this row.
  Enemy::A_Damage.Add(this, &TargetOfInterestPrefab::OnDamage);
  Enemy::A_HealthChange.Add(this, &TargetOfInterestPrefab::OnHealthChange);
  Enemy::A_InvulnerableChanged.Add(this, &TargetOfInterestPrefab::OnInvulnerableChanged);
  Enemy::A_ArmorChanged.Add(this, &TargetOfInterestPrefab::OnArmorChange);
  subscribed_ = true;
}

void TargetOfInterestPrefab::OnDestroy() {
  if (!subscribed_) return;
  Enemy::A_Damage.Remove(this, &TargetOfInterestPrefab::OnDamage);
  Enemy::A_HealthChange.Remove(this, &TargetOfInterestPrefab::OnHealthChange);
  Enemy::A_InvulnerableChanged.Remove(this, &TargetOfInterestPrefab::OnInvulnerableChanged);
  Enemy::A_ArmorChanged.Remove(this, &TargetOfInterestPrefab::OnArmorChange);
  subscribed_ = false;
}

void TargetOfInterestPrefab::SetEnemy(Enemy* target) {
  // RefreshRows calls this for all rows each time, so an unchanged enemy must return here or its
  // fade and debuff strips would start over. A null target returns only when the row is already
  // hidden: a row whose enemy handle has gone null still has to be switched off.
  if (target == enemy.get() && (target || !gameObject().activeSelf())) return;
  // Assigned before UpdateHp and OnArmorChange run below, as both work on the row's current enemy
  // and OnArmorChange ignores any other.
  enemy = target;
  if (engine::Image* fill = hpBar.get()) fill->color = defaultColor;
  gameObject().SetActive(target != nullptr);
  if (!target) return;
  if (engine::Label* name = t_name.get()) name->SetText(target->enemyData ? target->enemyData->GetName() : "");
  UpdateHp();
  if (engine::CanvasGroup* group = canvasGroup.get()) group->alpha = 0;
  fadeTimer = 0;
  if (engine::Label* armor = t_armor.get()) armor->gameObject().SetActive(false);
  OnArmorChange(target, target->armorCurrent, target->armorMax);
  // The strips grow from nothing for the new enemy and do not slide over from the previous one's
  // values.
  bloodmarkRatio = poisonRatio = bloodmarkTargetRatio = poisonTargetRatio = 0;
  if (engine::Image* b = bloodmark.get()) SetScaleX(b->transform(), 0);
  if (engine::Image* p = poison.get()) SetScaleX(p->transform(), 0);
}

void TargetOfInterestPrefab::UpdateHp() {
  Enemy* target = enemy.get();
  if (!target) return;
  const float h = std::nearbyint(target->hp);  // the default rounding: halves to even
  const float m = std::nearbyint(target->maxHp);
  if (engine::Label* text = t_hp.get())
    text->SetText(DamageNumbers::FormatDamageNumber(h, "0.0") + " / " + DamageNumbers::FormatDamageNumber(m, "0.0"));
  // Uses the rounded values, so the bar agrees with the text: 249.6 of 1000 reads as 250 and fills
  // 0.25.
  if (engine::Image* fill = hpBar.get()) SetScaleX(fill->transform(), Ratio(h, m));
}

void TargetOfInterestPrefab::OnDamage(Enemy* target, DamageContainer&) {
  if (target && target == enemy.get()) UpdateHp();
}

void TargetOfInterestPrefab::OnHealthChange(Enemy* target) {
  if (target && target == enemy.get()) UpdateHp();
}

void TargetOfInterestPrefab::OnArmorChange(Enemy* target, int current, int max) {
  engine::Label* armor = t_armor.get();
  if (!target || target != enemy.get() || !armor) return;
  armor->gameObject().SetActive(true);
  std::string pips;
  // One pip per point of maximum armour, intact ones first: current 2 of max 3 gives two Shield
  // and one ShieldBroken. A maximum of 0 leaves the text empty.
  for (int i = 0; i < max; ++i) pips += i < current ? "<sprite name=Shield>" : "<sprite name=ShieldBroken>";
  armor->SetText(pips);
}

void TargetOfInterestPrefab::OnInvulnerableChanged(Enemy* target, bool invulnerable) {
  if (!target || target != enemy.get()) return;
  if (engine::Image* fill = hpBar.get()) fill->color = invulnerable ? invulnerableColor : defaultColor;
}

void TargetOfInterestPrefab::Update() {
  if (!enemy) return;
  UpdateDebuffs();
  if (fadeTimer < 1) {
    // fadeTimer is a fraction of the fade, not seconds, and runs on game time; a fadeTime of 0
    // completes it in one frame.
    fadeTimer += fadeTime > 0 ? MyTime::deltaTime / fadeTime : 1.0f;
    if (engine::CanvasGroup* group = canvasGroup.get()) group->alpha = engine::Mathf::Clamp01(fadeTimer);
  }
}

void TargetOfInterestPrefab::UpdateDebuffs() {
  Enemy* target = enemy.get();
  if (!target || !(target->maxHp > 0)) return;
  // Both targets go back to 0 first, so a debuff that is no longer in the map makes its strip
  // shrink away.
  bloodmarkTargetRatio = 0;
  poisonTargetRatio = 0;
  if (auto it = target->debuffs.find(EDebuff::Bloodmark); it != target->debuffs.end())
    if (const auto* mark = dynamic_cast<const DebuffBloodmark*>(it->second.get()))
      bloodmarkTargetRatio = engine::Mathf::Clamp01(mark->damage / target->maxHp);
  if (auto it = target->debuffs.find(EDebuff::Poison); it != target->debuffs.end())
    if (const auto* p = dynamic_cast<const DebuffPoison*>(it->second.get()))
      poisonTargetRatio = engine::Mathf::Clamp01(p->GetDamageForHpBar() / target->maxHp);
  // The share of the gap closed this frame; without the clamp a long frame would carry the strips
  // past their targets.
  const float f = engine::Mathf::Clamp01(MyTime::deltaTime * debuffLerpSpeed);
  bloodmarkRatio += (bloodmarkTargetRatio - bloodmarkRatio) * f;
  poisonRatio += (poisonTargetRatio - poisonRatio) * f;
  engine::Image* fill = hpBar.get();
  // The width of the health fill as UpdateHp last set it; the strips are limited by it and placed
  // against it.
  const float s = fill ? fill->transform().localScale().x : 0.0f;
  // Bleed and poison never cover more than the health left.
  bloodmarkRatio = std::min(bloodmarkRatio, s);
  // The bloodmark strip takes its part first and poison gets what remains: with s = 0.3 and
  // bloodmark 0.2, a poison ratio of 0.25 is cut to 0.1.
  poisonRatio = std::min(poisonRatio, s - bloodmarkRatio);
  if (engine::Image* b = bloodmark.get()) SetScaleX(b->transform(), bloodmarkRatio);
  if (engine::Image* p = poison.get()) {
    SetScaleX(p->transform(), poisonRatio);
    const float width = fill ? fill->rectTransform()->rect().width : 0.0f;
    engine::RectTransform* rect = p->rectTransform();
    // Moves the strip along as it scales, so that it covers the last part of the health: width
    // 200, s = 0.3 and poison 0.1 give an offset of 200 * 0.2 + 2 = 42.
    rect->anchoredPosition = engine::Vector2(width * (s - poisonRatio) + 2, 0);
    rect->MarkChanged();
  }
}

// ---- TargetOfInterestUi ---------------------------------------------------------------------------

void TargetOfInterestUi::Awake() {
  if (subscribed_) return;
  rowContainer = GetComponent<engine::RectTransform>();
  // Read once, before RefreshRows narrows the container; measuring later would apply the 0.78 to
  // an already narrowed width.
  if (engine::RectTransform* rect = rowContainer.get()) defaultWidth = rect->rect().width;
  Enemy::A_TargetOfInterestSpawn.Add(this, &TargetOfInterestUi::OnTargetSpawn);
  Enemy::A_EnemyReleasedFromPool.Add(this, &TargetOfInterestUi::OnEnemyReleased);
  subscribed_ = true;
}

void TargetOfInterestUi::OnDestroy() {
  if (!subscribed_) return;
  Enemy::A_TargetOfInterestSpawn.Remove(this, &TargetOfInterestUi::OnTargetSpawn);
  Enemy::A_EnemyReleasedFromPool.Remove(this, &TargetOfInterestUi::OnEnemyReleased);
  subscribed_ = false;
}

void TargetOfInterestUi::OnTargetSpawn(Enemy* enemy) {
  // Just queued here; Update adds it, which lets spawns during the cinematic bars wait until those
  // are gone.
  if (enemy) addTargetQueue.emplace_back(enemy);
}

void TargetOfInterestUi::Update() {
  if (HudServices::cinematicBarsShowing && HudServices::cinematicBarsShowing()) return;
  while (!addTargetQueue.empty()) {
    // The handle may have gone null while waiting; AddTarget ignores null.
    Enemy* enemy = addTargetQueue.front().get();
    addTargetQueue.pop_front();
    AddTarget(enemy);
  }
}

bool TargetOfInterestUi::IsActiveOrQueued(const Enemy* enemy) const {
  if (activeTargets.contains(const_cast<Enemy*>(enemy))) return true;
  for (const engine::Handle<Enemy>& q : queuedTargets)
    if (q.get() == enemy) return true;
  return false;
}

void TargetOfInterestUi::AddTarget(Enemy* enemy) {
  if (!enemy || prefabs.empty() || IsActiveOrQueued(enemy)) return;
  // Tries to make room first and then tests again, because AddRows may add nothing; in that case
  // the enemy waits in queuedTargets until a row is free.
  if (activeTargets.size() >= prefabs.size()) AddRows();
  if (activeTargets.size() < prefabs.size()) {
    activeTargets.try_emplace(enemy).first->second = enemy;
    RefreshRows();
  } else {
    queuedTargets.emplace_back(enemy);
  }
}

void TargetOfInterestUi::AddRows() {
  TargetOfInterestPrefab* last = prefabs.empty() ? nullptr : prefabs.back().get();
  if (!last) return;
  engine::Transform* line = last->transform().parent();
  // When the last row sits in a horizontal line directly below this object, the whole line is
  // cloned, which adds as many rows as it holds. Otherwise a single row is cloned beside the last
  // one.
  if (line && line->gameObject().GetComponent<engine::HorizontalLayoutGroup>() && line->parent() == &transform()) {
    engine::GameObject* clone = engine::Instantiate(&line->gameObject(), &transform(), false);
    clone->SetName(line->gameObject().name() + " (extra)");
    for (TargetOfInterestPrefab* row : clone->GetComponentsInChildren<TargetOfInterestPrefab>(true)) {
      // AddTarget gets here when the existing rows are taken, so the copies are hidden until
      // RefreshRows gives them an enemy.
      row->gameObject().SetActive(false);
      prefabs.emplace_back(row);
    }
    return;
  }
  engine::GameObject* clone = engine::Instantiate(&last->gameObject(), last->transform().parent(), false);
  clone->SetActive(false);
  if (auto* row = clone->GetComponent<TargetOfInterestPrefab>()) prefabs.emplace_back(row);
}

void TargetOfInterestUi::RefreshRows() {
  // Waiting enemies move up before the width and the rows are worked out, since both depend on the
  // number of active targets. Handles that have gone null are dropped on the way.
  while (!queuedTargets.empty() && activeTargets.size() < prefabs.size()) {
    Enemy* next = queuedTargets.front().get();
    queuedTargets.erase(queuedTargets.begin());
    if (next) activeTargets.try_emplace(next).first->second = next;
  }
  if (engine::RectTransform* rect = rowContainer.get(); rect && defaultWidth > 0) {
    // Four or more targets narrow the container: 400 becomes 312.
    const float width = activeTargets.size() < 4 ? defaultWidth : defaultWidth * 0.78f;
    rect->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, width);
  }
  std::size_t i = 0;
  // Rows are filled in the container's order, so an enemy can change rows when another one leaves.
  for (auto& [key, handle] : activeTargets) {
    if (i >= prefabs.size()) break;
    if (TargetOfInterestPrefab* row = prefabs[i].get()) row->SetEnemy(handle.get());
    ++i;
  }
  // Rows left over are given null, which hides them.
  for (; i < prefabs.size(); ++i)
    if (TargetOfInterestPrefab* row = prefabs[i].get()) row->SetEnemy(nullptr);
}

void TargetOfInterestUi::OnEnemyReleased(Enemy* enemy) {
  if (!enemy) return;
  // Taken out of every list, because a pooled enemy can come back as the same object and an old
  // entry would make AddTarget reject it as a duplicate. An enemy still in this queue had no row,
  // so removing it needs no refresh.
  std::erase_if(addTargetQueue, [enemy](const engine::Handle<Enemy>& h) { return h.get() == enemy; });
  bool wasShown = false;
  const std::size_t queued = queuedTargets.size();
  std::erase_if(queuedTargets, [enemy](const engine::Handle<Enemy>& h) { return h.get() == enemy; });
  wasShown = queuedTargets.size() != queued;
  if (activeTargets.erase(enemy) != 0) wasShown = true;
  if (activeTargets.empty()) activeTargets.clear();  // an emptied set starts again at the first slot
  if (wasShown) RefreshRows();
}

// ---- EnemyInformationUi ---------------------------------------------------------------------------

void EnemyInformationUi::Awake() {
  if (subscribed_) return;
  CurrentSettings::A_SettingUpdated.Add(this, &EnemyInformationUi::OnSettingUpdated);
  subscribed_ = true;
}

void EnemyInformationUi::OnDestroy() {
  if (!subscribed_) return;
  CurrentSettings::A_SettingUpdated.Remove(this, &EnemyInformationUi::OnSettingUpdated);
  subscribed_ = false;
}

void EnemyInformationUi::Start() { Refresh(); }

void EnemyInformationUi::OnSettingUpdated(const std::string& key, const std::any&, const std::any&) {
  if (key == "debug_enemy_scaling") Refresh();
}

void EnemyInformationUi::Refresh() {
  engine::GameObject* panel = parent.get();
  const CFGameSettings* game = HudSettings::Game();
  // Without settings the panel keeps the state it has.
  if (panel && game) panel->SetActive(game->debug_enemy_scaling == 1);
}

void EnemyInformationUi::FixedUpdate() {
  engine::GameObject* panel = parent.get();
  if (!RunState::IsPlaying() || !PlayerStats::HasStats() || !panel || !panel->activeSelf()) return;
  if (MyTime::time < nextUpdateTime) return;
  EnemyManager* enemies = EnemyManager::Instance.get();
  SummonerController* summoners = enemies ? enemies->summonerController.get() : nullptr;
  StageSummoner* stage = summoners ? summoners->stageSummoner : nullptr;
  // Returns before nextUpdateTime is moved, so the next fixed step tries again until a stage
  // summoner exists.
  if (!stage) return;
  nextUpdateTime = MyTime::time + updateInterval;
  const int n = enemies->numEnemies;
  const int t = stage->GetNumTargetEnemies();
  if (engine::Label* text = t_enemies.get()) text->SetText(engine::Format("{0} / {1}", n, t));
  if (engine::Image* bar = i_enemies.get())
    SetScaleX(bar->transform(), t > 0 ? engine::Mathf::Clamp01(static_cast<float>(n) / static_cast<float>(t)) : 0.0f);
  // Pairs a panel entry with the function that fills it; the function returns the total and writes
  // its three parts through the references.
  struct Row {
    ScalingEntry* entry;
    float (*get)(float&, float&, float&);
  };
  const Row rows[] = {{scalingEntryHp.get(), &CombatScaling::GetHpMultiplierAddition},
                      {scalingEntryDmg.get(), &CombatScaling::GetDamageMultiplierAddition},
                      {scalingEntrySpeed.get(), &CombatScaling::GetSpeedMultiplierAddition}};
  for (const Row& r : rows) {
    if (!r.entry) continue;
    float base = 0, swarm = 0, stagePart = 0;
    const float total = r.get(base, swarm, stagePart);
    // The parts change order here: the getters write base, swarm, stage, while Set is given base,
    // stage, swarm.
    r.entry->Set(engine::Format("{0:N1}x", total), base, stagePart, swarm);
  }
}
