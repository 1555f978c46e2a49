/*
 * Drives the monster log from one static event: list entries announce an enemy kind through
 * MyButtonLog::A_EnemySelected, and the detail panel and the 3D preview each subscribe to it
 * without knowing each other. The list opens its first page once per enable and hands the first
 * entry's kind to the panel directly. Within a refresh, TryInit has to run before OpenPage,
 * because it creates the entries and sets the page size and page count that paging relies on.
 */
#include "ui/menus/monster_log.h"

#include <algorithm>
#include <cmath>

#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "enemies/enemy_looks.h"
#include "enemies/enemy_walk.h"
#include "engine/text/text.h"
#include "progression/log_utility.h"
#include "ui/framework/window_manager.h"

// ---- LogsUi ---------------------------------------------------------------------------------------
void LogsUi::LateUpdate() {
  // OnDisable clears the flag, so this runs once per enable. It is set before Refresh, so a
  // refresh that bails out early is not retried every frame.
  if (hasRefreshed) return;
  hasRefreshed = true;
  Refresh();
}

void LogsUi::Refresh() {
  TryInit();
  if (!enemies || logEntries.empty()) return;
  // Forced because `page` keeps its value across a disable; reopening on page 0 would otherwise
  // return without refilling the entries.
  OpenPage(0, true);
  MyButtonLog* first = logEntries.front().get();
  if (!first) return;
  ButtonManager::SetFirstButton(first);
  if (LogsDisplayEnemy* d = logDisplay.get()) d->SetEnemy(first->eEnemy);
}

// Runs on every refresh but adds only what is lacking: entries already created and the enemy list
// are kept.
void LogsUi::TryInit() {
  // The heights measured below are only meaningful once the layout has been rebuilt.
  UiUtility::RebuildUi(&transform());
  engine::RectTransform* area = content.get();
  engine::RectTransform* tpl = entryPrefab.get();
  if (!area || !tpl) return;
  const float entryHeight = tpl->rect().height;
  if (entryHeight <= 0) return;
  // The template doubles as entry 0, so it is registered only while the list is empty. Its hover
  // is stopped before the loop below clones it.
  if (logEntries.empty()) {
    MyButtonLog* own = tpl->GetComponent<MyButtonLog>();
    if (!own) return;
    logEntries.emplace_back(own);
    own->StopHover();
  }
  // An area 500 high with entries of 120 holds 4. The minimum of 1 keeps the page count's division
  // valid when the area is shorter than one entry.
  const int perPage = std::max(1, static_cast<int>(std::floor(area->rect().height / entryHeight)));
  while (static_cast<int>(logEntries.size()) < perPage) {
    engine::GameObject* copy = engine::Instantiate(tpl->gameObject(), &area->transform());
    MyButtonLog* b = copy->GetComponent<MyButtonLog>();
    // Without the break a copy lacking the button would never grow the list, and the loop would
    // not end.
    if (!b) break;
    logEntries.emplace_back(b);
  }
  entriesPerPage = std::min(perPage, static_cast<int>(logEntries.size()));
  if (!enemies) {
    enemies.emplace();
    for (const auto& entry : engine::EnumEntries<EEnemy>()) enemies->push_back(entry.value);
  }
  const int kinds = static_cast<int>(enemies->size());
  // Rounds up so a partial last page counts: 10 kinds at 4 per page give 13 / 4 = 3 pages.
  maxPages = (kinds + entriesPerPage - 1) / entriesPerPage;
  if (engine::Label* title = t_title.get())
    title->SetText(engine::Format("Monster log [{0}/{1}]", LogUtility::GetNumUnlockedEntries(),
                                  LogUtility::GetNumMaxEntries()));
}

// Wraps at both ends: with 3 pages, -1 opens page 2 and 3 opens page 0. Stepping by more than one
// page still lands on the first or last.
void LogsUi::OpenPage(int newPage, bool force) {
  if ((newPage == page && !force) || !enemies || maxPages <= 0) return;
  if (newPage < 0) newPage = maxPages - 1;
  if (newPage >= maxPages) newPage = 0;
  page = newPage;
  const int kinds = static_cast<int>(enemies->size());
  for (int i = 0; i < entriesPerPage && i < static_cast<int>(logEntries.size()); ++i) {
    MyButtonLog* entry = logEntries[static_cast<size_t>(i)].get();
    if (!entry) continue;
    // On page 2 with 4 per page, entry 1 shows kind 9; with 10 kinds, entry 2 would be index 10
    // and is hidden.
    const int index = i + entriesPerPage * page;
    const bool active = index < kinds;
    entry->gameObject().SetActive(active);
    if (active) entry->SetEnemy((*enemies)[static_cast<size_t>(index)], index);
  }
  UpdatePageText();
  if (TabsExplicitNavigation* nav = entryNavigation.get()) nav->Refresh();
}

void LogsUi::UpdatePageText() {
  if (engine::Label* l = t_pages.get()) l->SetText(engine::Format("{0}/{1}", page + 1, maxPages));
}

// ---- LogsDisplayEnemy -----------------------------------------------------------------------------
void LogsDisplayEnemy::Awake() {
  MyButtonLog::A_EnemySelected.Add(this, &LogsDisplayEnemy::SetEnemy);
  MyButtonLog::A_ClaimedReward.Add(this, &LogsDisplayEnemy::OnClaimedReward);
  subscribed_ = true;
}

// The event is static and outlives the panel, so the subscription must go before the object does.
// The flag skips this if Awake never ran.
void LogsDisplayEnemy::OnDestroy() {
  if (!subscribed_) return;
  MyButtonLog::A_EnemySelected.Remove(this, &LogsDisplayEnemy::SetEnemy);
  MyButtonLog::A_ClaimedReward.Remove(this, &LogsDisplayEnemy::OnClaimedReward);
  subscribed_ = false;
}

namespace {
void SetText(const engine::Handle<engine::Label>& label, const std::string& text) {
  if (engine::Label* l = label.get()) l->SetText(text);
}
}  // namespace

// Remembers the kind first, so OnClaimedReward can redraw the same one. The panel is reused
// between kinds, hence the locked branch overwrites what the previous kind left.
void LogsDisplayEnemy::SetEnemy(EEnemy enemy) {
  eEnemy = enemy;
  if (!LogUtility::IsEntryUnlocked(enemy)) {
    for (const auto* field : {&t_enemyName, &t_enemyDescription, &t_enemyStats, &t_enemyMaps})
      SetText(*field, "------");
    if (engine::RawImage* r = enemyRenderer.get()) r->texture = unknownTexture;
    if (engine::Image* bar = barProgress.get()) bar->transform().SetLocalScale({0, 1, 1});
    SetText(t_challengeCounter, "");
    SetText(t_killsCounter, "Kills: 0");
    SetText(t_reward, "");
    if (engine::Image* coin = i_rewardCoin.get()) coin->gameObject().SetActive(false);
    for (const auto& dot : challengeProgress)
      if (engine::Image* d = dot.get()) d->color = dotColorIncomplete;
    return;
  }
  const DataManager* data = DataManager::Instance;
  const std::shared_ptr<EnemyData> enemyData = data ? data->GetEnemyData(enemy) : nullptr;
  if (!enemyData) {
    SetText(t_enemyName, "ERROR: Enemy data not found for: " + std::string(engine::EnumName(enemy)));
    return;
  }
  const bool allClaimed = LogUtility::HasClaimedAllRewards(enemy);
  SetText(t_enemyName, enemyData->GetName());
  if (engine::RawImage* r = enemyRenderer.get()) r->texture = renderTexture;
  SetText(t_reward, allClaimed ? "" : engine::Format("{0}", LogUtility::GetReward(enemy)));
  if (engine::Image* coin = i_rewardCoin.get()) coin->gameObject().SetActive(!allClaimed);
  const LogUtility::Progress p = LogUtility::GetChallengeProgress(enemy);
  // Dots fill from the front: 2 claimed tiers colour dots 0 and 1 as complete.
  for (size_t i = 0; i < challengeProgress.size(); ++i)
    if (engine::Image* d = challengeProgress[i].get())
      d->color = static_cast<int>(i) < p.numChallengesClaimed ? dotColorComplete : dotColorIncomplete;
  if (engine::Image* bar = barProgress.get()) {
    bar->transform().SetLocalScale({p.currentChallengeProgress, 1, 1});
    // The empty handle takes the rainbow off again when the next kind has no reward waiting.
    bar->material =
        p.currentChallengeProgress >= 1 && !allClaimed ? rainbow : engine::Handle<engine::Material>();
  }
  // Capped at the tier's goal: 130 kills towards 100 read "100/100", while the kills label still
  // says 130.
  SetText(t_challengeCounter, engine::Format("{0}/{1}", std::min(p.numKills, p.numKillsForNextChallengeTier),
                                             p.numKillsForNextChallengeTier));
  SetText(t_killsCounter, engine::Format("Kills: {0}", p.numKills));
}

// ---- EnemyDisplay ---------------------------------------------------------------------------------
void EnemyDisplay::Awake() {
  MyButtonLog::A_EnemySelected.Add(this, &EnemyDisplay::SetEnemy);
  subscribed_ = true;
}

void EnemyDisplay::OnDestroy() {
  if (subscribed_) MyButtonLog::A_EnemySelected.Remove(this, &EnemyDisplay::SetEnemy);
  subscribed_ = false;
}

// Does not test for unlocking; for a locked kind the panel swaps the preview texture for the
// unknown one.
void EnemyDisplay::SetEnemy(EEnemy enemy) {
  AnimatedMesh* anim = animatedMesh.get();
  if (!anim) return;
  const DataManager* data = DataManager::Instance;
  const std::shared_ptr<EnemyData> enemyData = data ? data->GetEnemyData(enemy) : nullptr;
  anim->gameObject().SetActive(enemyData != nullptr);
  if (enemyData) {
    // Hovering the kind already shown keeps its walk going rather than restarting it.
    const AnimatedMeshAsset* walk = EnemyWalks::For(*enemyData);
    if (anim->AnimationSO != walk || !anim->AnimationMeshes) anim->SetAnimation(walk);
    if (engine::Renderer* r = meshRenderer.get())
      if (engine::Material* m = EnemyLooks::MaterialFor(*enemyData)) r->SetSharedMaterial(m);
  }
  // Must follow the mesh change, since the framing is computed from the renderer's current bounds.
  EncapsulateEnemyRenderer();
  const int layer = engine::LayerMask::NameToLayer(layerName);
  if (layer >= 0) anim->gameObject().SetLayer(layer);
}

void EnemyDisplay::EncapsulateEnemyRenderer() {
  engine::Renderer* r = meshRenderer.get();
  engine::Camera* cam = camera.get();
  if (!r || !cam) return;
  const engine::Bounds b = r->bounds();
  const engine::Vector3 size = b.size();
  const float m = std::max({size.x, size.y, size.z});
  const float h = std::tan(cam->fieldOfView * engine::Mathf::Deg2Rad * 0.5f);
  // The second term is the distance at which the largest dimension spans the vertical view, scaled
  // by cameraDistance; the first steps back from the centre to the front face. With m = 2, a 60
  // degree view and cameraDistance 1: 1 + 2 / 1.155, about 2.73.
  const float distance = m * 0.5f + m * cameraDistance / (2 * h);
  engine::Transform& t = cam->transform();
  t.SetPosition(b.center - t.forward() * distance);
}
