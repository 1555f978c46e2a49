/*
 * Runs the end of a run on screen: the block wipe, the fade-in, the victory, leaderboard and
 * statistics pages, and the colour change at death. StartDeathScreen starts a routine that waits
 * between its steps, while the Update methods advance the wipe, the fade and the colours frame by
 * frame. ShowStats is called repeatedly and uses its pending flags to pick the next page; a boss
 * defeat sets one of them beforehand. The statistics page and damage table are built from run data
 * when enabled, and a flag in each keeps its rows or icons from being created twice.
 */
#include "ui/hud/death_screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/damage_number_format.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "progression/challenges_tracker.h"
#include "progression/run_stats.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/ui_animation.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/upgrade_inventory_ui.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Covers a fraction of the remaining distance, so repeated calls slow down as they near the
// target: from 2 towards 0 with 0.25 gives 1.5, then 1.125. A fraction above 1 would overshoot, so
// callers clamp it.
float MoveToward(float value, float target, float fraction) { return value + (target - value) * fraction; }
std::string Label(std::string_view table, std::string_view key) {
  return LocalizationUtility::GetLocalizedString(table, key);
}
void Show(engine::Handle<engine::GameObject>& o, bool shown) {
  if (engine::GameObject* go = o.get()) go->SetActive(shown);
}
}  // namespace

// ---- DeathScreenBlocksUI ---------------------------------------------------------------------------

void DeathScreenBlocksUI::StartTransition(float time) {
  // The timer and both forms of progress go back to 0 here, so a repeated transition starts from
  // an empty screen instead of the last frame of the previous one.
  transitionTime = time;
  started = true;
  timer = 0;
  gameObject().SetActive(true);
  if (engine::Material* m = material.get()) m->SetFloat("_Progress", 0);
  ApplyProgress(0);
  if (engine::AudioSource* a = audio.get()) a->Play();
}

void DeathScreenBlocksUI::Update() {
  // A duration of zero or less would break the division below, so the wipe then stays at progress
  // 0.
  if (!started || transitionTime <= 0) return;
  timer += engine::Time::deltaTime() / transitionTime;
  // Squaring makes the wipe start slowly and speed up: halfway through the time the progress is
  // 0.25. Past the end it exceeds 1, which the clamp in ApplyProgress absorbs for the blocks.
  const float progress = timer * timer;
  if (engine::Material* m = material.get()) m->SetFloat("_Progress", progress);
  ApplyProgress(progress);
}

void DeathScreenBlocksUI::ApplyProgress(float progress) {
  // Block i of n starts at i / (2n) of the progress and is full half a progress later: the
  // screen fills in order of the blocks (the builder orders them from the edges in).
  const float n = static_cast<float>(std::max<std::size_t>(blocks.size(), 1));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    engine::Image* block = blocks[i].get();
    // A missing block is skipped but keeps its slot, so the timing of the others does not shift.
    if (!block) continue;
    const float start = static_cast<float>(i) / (2 * n);
    // The factor 2 makes each block grow over half of the progress. With 4 blocks, the last starts
    // at 3 / 8 = 0.375 and is full at 0.875, so all of them are full before the progress reaches
    // 1.
    const float s = Clamp01((progress - start) * 2);
    block->transform().SetLocalScale({s, s, 1});
  }
}

// ---- DeathScreen -----------------------------------------------------------------------------------

void DeathScreen::Awake() {
  // The flag keeps the handler from being added twice. The event is static and can outlive this
  // screen, so OnDestroy has to take the handler out again.
  if (subscribed_) return;
  SummonerController::A_BossDefeated.Add(this, &DeathScreen::OnBossDefeated);
  subscribed_ = true;
}

void DeathScreen::OnDestroy() {
  if (!subscribed_) return;
  SummonerController::A_BossDefeated.Remove(this, &DeathScreen::OnBossDefeated);
  subscribed_ = false;
}

void DeathScreen::OnBossDefeated(bool) {
  // The result is only remembered here; the card appears when ShowStats next runs, which may be
  // much later.
  if (HudRunServices::IsTierFinalStage()) tierVictory = true;
}

void DeathScreen::PlayAudio() {
  if (engine::AudioSource* a = audio.get()) a->Play();
}

void DeathScreen::StartDeathScreen() {
  // Set before the routine starts, so IsShown already answers true during the wipe, when no end
  // page is active yet. Nothing here sets it back.
  transitionStarted = true;
  gameObject().SetActive(true);  // a scene that kept the screen hidden still gets its transition
  StartRoutine(DeathTransition());
}

bool DeathScreen::IsShown() const {
  // Tests each page's own active flag, not its parents', so a page switched on under a hidden
  // parent still counts as shown.
  auto shown = [](const engine::Handle<engine::GameObject>& o) { return o && o->activeSelf(); };
  return transitionStarted || shown(statsWindow) || shown(victoryScreen) || shown(leaderboardsWindow);
}

engine::Routine DeathScreen::DeathTransition() {
  // Handles are looked up again after each wait, because an object can be destroyed while the
  // routine is suspended. Keep no raw pointer across a co_await.
  if (DeathScreenBlocksUI* blocks = blocksUi.get()) blocks->StartTransition(2);
  if (engine::RawImage* render = playerOnlyRender.get()) {
    render->gameObject().SetActive(true);
    if (engine::Texture* shot = HudRunServices::DeathRenderTexture()) render->texture = shot;
  }
  co_await engine::Seconds(2);
  if (DeathScreenBlocksUI* blocks = blocksUi.get()) blocks->gameObject().SetActive(false);
  Show(deadUiWindow, true);
  Show(background, true);
  if (engine::CanvasGroup* group = canvasGroup.get()) {
    group->gameObject().SetActive(true);
    // Scale 0 matches what Update computes at the start of the fade, so the group does not flash
    // at full size for a frame.
    group->transform().SetLocalScale({0, 0, 0});
  }
  co_await engine::Seconds(1.2f);
  if (UiAnimation* button = b_continue.get()) {
    button->gameObject().SetActive(true);
    button->ScaleIn(2, EEasing::OutCirc);
    // Hovering comes after activation, so the selection lands on a button that is already active.
    ButtonManager::ForceHoverButton(button->GetComponent<MyButton>());
  }
}

void DeathScreen::Update() {
  engine::CanvasGroup* group = canvasGroup.get();
  // The fade timer only advances while the group is visible in the hierarchy, so the fade starts
  // when the group appears and not when the screen object is created. The last test avoids
  // dividing by zero.
  if (!group || !group->gameObject().activeInHierarchy() || fadeInTime <= 0) return;
  fadeTimer += engine::Time::deltaTime() / fadeInTime;
  const float t = Clamp01(fadeTimer);
  group->alpha = t;
  // A quarter circle: the scale rises fast and settles gently, with t = 0.5 already giving about
  // 0.87. Alpha stays linear. Once t is held at 1, both are still written each frame, so other
  // code cannot lastingly change this group's alpha or scale while it shows.
  const float s = std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
  group->transform().SetLocalScale({s, s, s});
}

// Each pending page clears its own flag as it opens and returns, so the next call moves on. With a
// tier victory and no record, the first call shows the card and the second the statistics. The
// victory check must stay first for the card to precede the other pages.
void DeathScreen::ShowStats() {
  if (tierVictory) {
    Show(victoryScreen, true);
    tierVictory = false;
    return;
  }
  if (hasNewRecord) {
    Show(leaderboardsWindow, true);
    hasNewRecord = false;
    return;
  }
  // The leaderboard may still be open from the previous call, so it is closed before the
  // statistics appear.
  Show(leaderboardsWindow, false);
  HudRunServices::HideDeathCamera();
  if (engine::CanvasGroup* group = canvasGroup.get()) group->gameObject().SetActive(true);
  if (UiAnimation* button = b_continue.get()) button->gameObject().SetActive(false);
  Show(statsWindow, true);
  // Only ever switches the button on; without a challenge its state is left as the scene set it.
  if (ChallengesTracker::HasChallenge()) Show(restartBtn, true);
  // The keyboard and controller leave the summary from its main-menu button.
  if (engine::GameObject* page = statsWindow.get())
    if (engine::Transform* menu = page->transform().Find("MenuButton"))
      ButtonManager::ForceHoverButton(menu->gameObject().GetComponent<MyButton>());
}

// The card's flag was cleared when it opened, so this call to ShowStats goes on to the next page
// instead of reopening it.
void DeathScreen::HideVictoryScreen() {
  Show(victoryScreen, false);
  ShowStats();
}

void DeathScreen::ShowLeaderboard() { Show(leaderboardsWindow, true); }
void DeathScreen::GoToMenu() { HudRunServices::LoadMenu(); }
void DeathScreen::Restart() { HudRunServices::RestartRun(); }

// ---- DeathPP ---------------------------------------------------------------------------------------

void DeathPP::TakeSettings() {
  // One setting found is enough to end the lookup. If neither was found, the next call tries
  // again, which is why OnDied calls this too and does not rely on Start alone.
  if (cg || vignette) return;
  if (engine::PostProcessVolume* v = volume.get(); v && v->profile) {
    cg = v->profile->TryGetColorGrading();
    vignette = v->profile->TryGetVignette();
  }
}

void DeathPP::Awake() {
  // The event is reached through a pointer that can be null; the flag records whether the handler
  // was really added, so OnDestroy removes only what was registered.
  if (engine::Event<>* died = HudRunServices::playerDiedEvent; died && !subscribed_) {
    died->Add(this, &DeathPP::OnDied);
    subscribed_ = true;
  }
}

void DeathPP::OnDestroy() {
  if (engine::Event<>* died = HudRunServices::playerDiedEvent; died && subscribed_) died->Remove(this, &DeathPP::OnDied);
  subscribed_ = false;
}

void DeathPP::OnDied() {
  TakeSettings();
  dead = true;
  // Only the flash and the switching on of the grading depend on isEnabled. The dead flag is
  // already set, so Update eases the values either way.
  if (!isEnabled || !cg) return;
  cg->enabled = true;
  cg->active = true;
  cg->postExposure = 2;
}

void DeathPP::Update() {
  if (!dead) return;
  const float dt = engine::Time::deltaTime();
  if (cg) {
    // The exposure flash fades 16 times faster than the other values move. In a frame of 1/60 s it
    // loses about 13 % of what is left, from 2 to about 1.73, while contrast covers under 1 % of
    // its way. The clamp matters for frames longer than 0.125 s, where dt * 8 passes 1 and would
    // overshoot.
    cg->postExposure = MoveToward(cg->postExposure, 0, Clamp01(dt * 8));
    cg->contrast = MoveToward(cg->contrast, deadContrast, Clamp01(dt * 0.5f));
    cg->saturation = MoveToward(cg->saturation, deadSaturation, Clamp01(dt * 0.5f));
  }
  if (vignette) {
    vignette->intensity = MoveToward(vignette->intensity, deadVignetteIntensity, Clamp01(dt * 0.5f));
    vignette->smoothness = MoveToward(vignette->smoothness, deadVignetteSmoothness, Clamp01(dt * 0.5f));
  }
}

// ---- DeathStatsUi ----------------------------------------------------------------------------------

std::string DeathStatsUi::FormatRunTime(float seconds) {
  // Both parts are rounded down, so the seconds never show as 60: 125.7 s gives "2:05" and 59.9 s
  // gives "0:59".
  const int minutes = static_cast<int>(std::floor(seconds / 60));
  const int rest = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
  return engine::Format("{0}:{1:00}", minutes, rest);
}

void DeathStatsUi::OnEnable() { Fill(); }

void DeathStatsUi::Fill() {
  // The page can be enabled more than once, and a second pass would add every inventory icon
  // again. The flag is set before anything is read, so the figures are those of the first showing.
  if (filled_) return;
  filled_ = true;
  const int kills = RunStats::GetStat("kills");
  if (engine::Label* l = t_stats.get()) {
    std::string text = engine::Format("{0}: {1:N0}\n", Label("Game_RoundOver", "SUMMARY_KILLS"), kills);
    text += Label("Game_RoundOver", "SUMMARY_TIME");
    text += ": ";
    text += FormatRunTime(MyTime::runTimer);
    text += "\n";
    const int level = RunState::StageCharacterLevel().value_or(0);
    text += LocalizationUtility::GetLocalizedString("Game_HUD", "LEVEL", {{"level", std::to_string(level)}});
    text += "\n";
    l->SetText(text);
  }
  const HudRunServices::Character character = HudRunServices::PlayerCharacter();
  if (engine::Label* l = t_characterName.get()) l->SetText(character.name);
  if (engine::Image* i = i_character.get()) {
    IconManager* icons = IconManager::Instance.get();
    i->sprite = icons ? icons->GetIcon(character.icon) : nullptr;
  }
  if (engine::Label* l = t_gold.get())
    l->SetText(engine::Format("<sprite name=\"gold\"> +{0} {1}!", RunStats::GetStat("goldEarned"), Label("Other", "GOLD")));
  if (engine::Label* l = t_silver.get())
    l->SetText(
        engine::Format("<sprite name=\"silver\"> +{0} {1}!", RunStats::GetStat("silverEarned"), Label("Other", "SILVER")));
  // The achievements list may be absent, which counts as none. With no unlocks the label is
  // emptied, so no template text or "0" remains.
  if (engine::Label* l = t_unlocks.get()) {
    const std::size_t unlocks = RunStats::achievements ? RunStats::achievements->size() : 0;
    l->SetText(unlocks > 0 ? engine::Format("<sprite name=\"unlock\" tint=1> {0} {1}!", unlocks, Label("Main Menu", "UNLOCKS"))
                           : std::string());
  }

  std::optional<InventorySnapshot> held =
      UpgradeInventoryUI::readInventory ? UpgradeInventoryUI::readInventory() : std::nullopt;
  // Without a template or an inventory the icon rows stay untouched, including the tome row that
  // is otherwise hidden when empty.
  if (!inventoryItemPrefab || !held) return;
  auto icon = [this](engine::RectTransform* parent, const UnlockableBase* entry) {
    if (!parent) return;
    engine::GameObject* copy = engine::Instantiate(*inventoryItemPrefab, &parent->transform());
    // The tile gets its item before the copy is activated, so it never shows the template's
    // content.
    if (auto* tile = copy->GetComponent<InventoryItemPrefabUI>()) tile->SetItem(entry);
    copy->SetActive(true);
  };
  for (const UnlockableBase* w : held->weapons) icon(weaponsParent.get(), w);
  for (const UnlockableBase* t : held->tomes) icon(tomesParent.get(), t);
  for (const UnlockableBase* i : held->items) icon(itemsParent.get(), i);
  if (held->tomes.empty())
    if (engine::RectTransform* tomes = tomesParent.get()) tomes->gameObject().SetActive(false);
}

// ---- Damage table ----------------------------------------------------------------------------------

std::string DamageSourceEntry::FormatNumberWithSpaces(float number) { return DamageNumberFormat::FormatDamageNumber(number, "0.0"); }

// Widgets that are not assigned are skipped one by one, so a row layout may leave out columns.
void DamageSourceEntry::Set(const DamageSource* source) {
  if (!source) return;
  if (engine::Image* i = icon.get()) {
    IconManager* icons = IconManager::Instance.get();
    i->sprite = icons ? icons->GetIcon(source->GetIcon()) : nullptr;
  }
  if (engine::Label* l = t_sourceName.get()) l->SetText(LocalizationUtility::GetLocalizedDamageSource(source->damageSource));
  if (engine::Label* l = t_dmg.get()) l->SetText(FormatNumberWithSpaces(source->damage));
  if (engine::Label* l = t_lvl.get()) l->SetText(engine::Format("{0}", source->GetLevel()));
  if (engine::Label* l = t_dps.get()) {
    // The average runs from the moment the source was added, not from the start of the run: 6000
    // damage from a source added 60 s ago gives 100. A source added at this very moment shows 0
    // instead of dividing by zero.
    const float elapsed = MyTime::time - source->addedAtTime;
    l->SetText(FormatNumberWithSpaces(elapsed > 0 ? source->damage / elapsed : 0));
  }
}

void GameOverDamageSourcesUi::OnEnable() { Fill(); }

void GameOverDamageSourcesUi::Fill() {
  if (filled_) return;
  engine::GameObject* prefab = damageSourcePrefab.get();
  engine::RectTransform* parent = damageSourceParent.get();
  if (!prefab || !parent || !RunStats::damageSources) return;
  // Set only once template, parent and data are all there, so a call that comes too early leaves
  // the table to be filled on a later enable.
  filled_ = true;
  std::vector<const DamageSource*> rows;
  // The rows point into the run's own entries and copy nothing, so the collection must not change
  // until the loop below is done.
  for (const auto& entry : *RunStats::damageSources) rows.push_back(&entry.value);
  std::stable_sort(rows.begin(), rows.end(), [](const DamageSource* a, const DamageSource* b) { return a->damage > b->damage; });
  for (const DamageSource* source : rows) {
    const std::string& name = source->damageSource;
    // Damage without a usable source name gets no row; both spellings of the placeholder name are
    // matched.
    if (name.empty() || name == "Unknown" || name == "Unkown") continue;
    engine::GameObject* row = engine::Instantiate(*prefab, &parent->transform());
    row->SetActive(true);
    // Moving each row to the end keeps the sorted order on screen, below whatever the parent
    // already holds.
    row->transform().SetAsLastSibling();
    if (auto* entry = row->GetComponent<DamageSourceEntry>()) entry->Set(source);
  }
}
