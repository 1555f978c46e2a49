/*
 * Turns stage events into animated objective rows. An event handler picks a text and hands it to
 * AddObjective, which cancels a pending opening objective, completes the current row and starts
 * AddLater. After its delay AddLater copies the template, makes the copy the current row and calls
 * its Set. The row fills its label, is measured half a second later, and leaves the slide or the
 * completion flash to Update. Both animations share one timer, and `completed` chooses between
 * them.
 */
#include "ui/hud/objective_ui.h"

#include <algorithm>
#include <cmath>

#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/text/text.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/items_hud.h"

namespace {

// Quarter-circle ease for u in 0..1, quick at first and flat at the end: u = 0.5 gives sqrt(1 -
// 0.25) = 0.87. The max keeps the root real if u leaves 0..2.
float CircularOut(float u) {
  return std::sqrt(std::max(0.0f, 1 - (u - 1) * (u - 1)));
}

void SetContentScale(ObjectivePrefabUi& row, float scale) {
  if (engine::HorizontalLayoutGroup* content = row.content.get())
    content->transform().SetLocalScale({scale, scale, scale});
}

void SetLeftPadding(ObjectivePrefabUi& row, int left) {
  engine::HorizontalLayoutGroup* content = row.content.get();
  if (!content || content->padding.left == left) return;
  content->padding.left = left;
  content->SetDirty();
}

bool OnGraveyard() {
  const MapData* map = RunState::CurrentMap();
  return map && map->eMap == EMap::Graveyard;
}

}  // namespace

// ---- ObjectivePrefabUi ---------------------------------------------------------------------------

void ObjectivePrefabUi::Awake() {
  // The pointer is kept so that OnDestroy takes the token back from the event it was added to,
  // even if the service has been pointed elsewhere since.
  itemEvent_ = InventoryHudEvents::itemAdded;
  if (itemEvent_) itemToken_ = itemEvent_->Add(this, &ObjectivePrefabUi::OnItemAdded);
}

void ObjectivePrefabUi::OnDestroy() {
  if (itemEvent_) itemEvent_->RemoveToken(itemToken_);
  itemEvent_ = nullptr;
}

void ObjectivePrefabUi::OnItemAdded(EItem item) {
  if (item == EItem::CryptKey && eObjective == EObjective::CryptKeys) RefreshText();
}

void ObjectivePrefabUi::Set(const engine::LocalizedString& objective, bool showCheckmark, EObjective kind) {
  eObjective = kind;
  localizedObjective = objective;
  // The copy comes from an inactive template, and RefreshText starts its measuring routine only on
  // an active row, so activation has to come before it.
  gameObject().SetActive(true);
  if (engine::GameObject* box = checkBox.get()) box->SetActive(showCheckmark);
  RefreshText();
}

void ObjectivePrefabUi::RefreshText() {
  if (engine::Label* label = t_objective.get()) {
    engine::LocalizedString text = localizedObjective;
    if (eObjective == EObjective::CryptKeys) {
      text.arguments["current"] = std::to_string(ObjectiveServices::CryptKeysHeld());
      text.arguments["target"] = std::to_string(kCryptKeysTarget);
    }
    label->SetText(text.GetLocalizedString().value_or(localizedObjective.key));
  }
  if (gameObject().activeInHierarchy()) StartRoutine(PadLater());
}

engine::Routine ObjectivePrefabUi::PadLater() {
  co_await engine::RealSeconds(0.5f);
  PadAndRebuild();
}

void ObjectivePrefabUi::PadAndRebuild() {
  Rebuild();
  engine::HorizontalLayoutGroup* group = content.get();
  if (!group) return;
  auto* rect = group->gameObject().GetComponent<engine::RectTransform>();
  if (!rect) return;
  // The content's own width, whatever part of the slide it is in.
  const float width =
      engine::LayoutUtility::GetSizes(*rect, 0).preferred - static_cast<float>(group->padding.horizontal());
  // A content width of 200 with padding 20 gives -(200 + 40) = -240, which puts the content and
  // both margins left of its resting place. The cast drops fractions towards zero.
  paddingWidth = static_cast<int>(-(width + 2 * padding));
  SetLeftPadding(*this, paddingWidth);
}

void ObjectivePrefabUi::Rebuild() {
  if (TextSizer* sizer = textSizer.get()) {
    sizer->Refresh();
    sizer->Recalculate();
    if (auto* r = sizer->gameObject().GetComponent<engine::RectTransform>())
      engine::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
  }
  if (auto* r = gameObject().GetComponent<engine::RectTransform>())
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
}

void ObjectivePrefabUi::Complete() {
  if (engine::GameObject* mark = checkMark.get()) mark->SetActive(true);
  if (engine::Image* tint = overlay.get()) tint->color = engine::Color(0, 0, 0, 1);
  // With `completed` set below, rewinding the timer makes Update run the flash. That branch does
  // not move the row, so a slide cut short is put at its resting place here.
  timer = 0;
  SetLeftPadding(*this, 0);
  completed = true;
  Rebuild();
}

void ObjectivePrefabUi::Update() {
  const float dt = MyTime::deltaTime;
  if (timer < 1 && !completed) {
    timer = std::min(1.0f, timer + dt / slideTime);
    const float u = timer - 1;
    const float c = u * u * u + 1;
    SetLeftPadding(*this, static_cast<int>(static_cast<float>(paddingWidth) * (1 - c)));
    // A triangle wave between 0 and 0.95 that peaks near timer 0.24 and 0.71, so the row blinks
    // twice. It ends at 0.2, which is why the tint is set to black below once the timer is full.
    const float grey = 0.95f - std::fabs(std::fmod(4 * timer, 1.9f) - 0.95f);
    if (engine::Image* tint = overlay.get()) tint->color = engine::Color(grey, grey, grey, 1);
    SetContentScale(*this, 1.5f + (1 - 1.5f) * std::clamp(CircularOut(timer), 0.0f, 1.0f));
    if (timer >= 1) {
      if (engine::Image* tint = overlay.get()) tint->color = engine::Color(0, 0, 0, 1);
      SetContentScale(*this, 1);
      SetLeftPadding(*this, 0);
    }
  } else if (timer < 1 && completed) {
    // The flash ignores `slideTime` and lasts half a game second. The tint follows the square of
    // the timer: at 0.5 it is a quarter of the way from black, green 0.05 for the default 0.2.
    timer = std::min(1.0f, timer + 2 * dt);
    const float a = std::clamp(timer * timer, 0.0f, 1.0f);
    if (engine::Image* tint = overlay.get())
      tint->color = engine::Color(completedColor.r * a, completedColor.g * a, completedColor.b * a,
                                  1 + (completedColor.a - 1) * a);
    SetContentScale(*this, 1.5f + (1 - 1.5f) * std::clamp(CircularOut(timer), 0.0f, 1.0f));
  }
  // A key picked up after the slide starts a new measurement, and PadAndRebuild then writes the
  // negative offset again. With the timer already full neither branch above would undo it, so this
  // line brings the row back.
  if (timer >= 1 && content && content->padding.left != 0) SetLeftPadding(*this, 0);
}

// ---- ObjectiveUi ---------------------------------------------------------------------------------

void ObjectiveUi::Awake() {
  spawnedEvent_ = ObjectiveServices::bossSpawned;
  if (spawnedEvent_) spawnedToken_ = spawnedEvent_->Add(this, &ObjectiveUi::OnBossSpawned);
  defeatedToken_ = SummonerController::A_BossDefeated.Add(this, &ObjectiveUi::OnBossDefeated);
  bossDiedToken_ = EnemyManager::A_StageBossDied.Add(this, &ObjectiveUi::OnStageBossDied);
  itemEvent_ = InventoryHudEvents::itemAdded;
  if (itemEvent_) itemToken_ = itemEvent_->Add(this, &ObjectiveUi::OnItemAdded);
}

void ObjectiveUi::OnDestroy() {
  if (spawnedEvent_) spawnedEvent_->RemoveToken(spawnedToken_);
  SummonerController::A_BossDefeated.RemoveToken(defeatedToken_);
  EnemyManager::A_StageBossDied.RemoveToken(bossDiedToken_);
  if (itemEvent_) itemEvent_->RemoveToken(itemToken_);
  spawnedEvent_ = nullptr;
  itemEvent_ = nullptr;
}

void ObjectiveUi::Start() {
  const bool finalBoss = RunState::IsFinalBossStage();
  firstRoutine_ = StartRoutine(After(finalBoss ? kFinalBossObjectiveDelay : kFirstObjectiveDelay, finalBoss));
}

engine::Routine ObjectiveUi::After(float realSeconds, bool finalBoss) {
  co_await engine::RealSeconds(realSeconds);
  // AddObjective stops whatever `firstRoutine_` still names. Cleared here, it cannot make this
  // very routine stop itself during the call below.
  firstRoutine_ = {};
  if (finalBoss)
    FinalBossObjective();
  else
    FirstObjective();
}

void ObjectiveUi::FirstObjective() {
  AddObjective(OnGraveyard() ? graveyardCryptEscape : findBoss, true, EObjective::Generic);
}

void ObjectiveUi::FinalBossObjective() {
  AddObjective(defeatBossFinal, true, EObjective::Generic);
}

void ObjectiveUi::OnBossSpawned() {
  AddObjective(defeatBoss, true, EObjective::Generic);
}

void ObjectiveUi::OnBossDefeated(bool isOpeningPortal) {
  if (isOpeningPortal)
    AddObjective(enterPortal, true, EObjective::Generic);
  else
    AddObjective(survive, false, EObjective::Generic);
}

void ObjectiveUi::OnStageBossDied() {
  if (RunState::IsFinalBossStage()) CompleteCurrentObjective();
}

void ObjectiveUi::OnItemAdded(EItem item) {
  if (item == EItem::CryptKey && OnGraveyard() &&
      ObjectiveServices::CryptKeysHeld() == ObjectivePrefabUi::kCryptKeysTarget)
    AddObjective(graveyardFindCrypt, true, EObjective::Generic);
}

void ObjectiveUi::GraveyardKeys() {
  AddObjective(graveyardCryptKeys, true, EObjective::CryptKeys);
}

void ObjectiveUi::AddObjective(const engine::LocalizedString& objective, bool canComplete, EObjective kind) {
  // An event that comes during the opening wait replaces the opening objective, which would
  // otherwise appear later and complete the newer row.
  if (firstRoutine_) {
    StopRoutine(firstRoutine_);
    firstRoutine_ = {};
  }
  if (ObjectivePrefabUi* current = currentObjective.get()) {
    current->Complete();
    if (engine::AudioSource* sound = a_complete.get()) sound->Play();
  }
  if (gameObject().activeInHierarchy()) StartRoutine(AddLater(objective, canComplete, kind));
}

// Takes the string by value: the routine resumes after the caller has returned, when a reference
// could dangle.
engine::Routine ObjectiveUi::AddLater(engine::LocalizedString objective, bool canComplete, EObjective kind) {
  co_await engine::RealSeconds(kNewRowDelay);
  engine::GameObject* prefab = objectivePrefab.get();
  if (!prefab) co_return;
  engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent(), false);
  auto* row = copy->GetComponent<ObjectivePrefabUi>();
  if (!row) co_return;
  currentObjective = row;
  row->Set(objective, canComplete, kind);
  if (engine::AudioSource* sound = a_new.get()) sound->Play();
}

void ObjectiveUi::CompleteCurrentObjective() {
  ObjectivePrefabUi* current = currentObjective.get();
  if (!current) return;
  current->Complete();
  if (engine::AudioSource* sound = a_complete.get()) sound->Play();
  // Forgetting the row keeps the next AddObjective from completing it, and playing the sound, a
  // second time.
  currentObjective.Reset();
}

std::vector<ObjectivePrefabUi*> ObjectiveUi::Rows() const {
  std::vector<ObjectivePrefabUi*> rows;
  engine::GameObject* prefab = objectivePrefab.get();
  engine::Transform* parent = prefab ? prefab->transform().parent() : nullptr;
  if (!parent) return rows;
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::GameObject& child = parent->GetChild(i)->gameObject();
    // The template carries the same component as its copies, so it has to be told apart by
    // address.
    if (&child != prefab)
      if (auto* row = child.GetComponent<ObjectivePrefabUi>()) rows.push_back(row);
  }
  return rows;
}
