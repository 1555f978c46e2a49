/*
 * Presents an encounter's offers as buttons and passes the player's choice on. Open loads the
 * data, reuses or creates one button per offer plus one to decline, and starts a short lock on
 * each. A click or digit key leads through the button to ChooseOffer, which applies the offer and
 * reports the reward as finished to the window queue. LateUpdate handles what must wait: the
 * layout rebuild and the finish of an encounter without data.
 */
#include "ui/hud/encounter_ui.h"

#include <cmath>
#include <exception>

#include "core/data/data_manager.h"
#include "core/util/my_color_utility.h"
#include "engine/input/input.h"
#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/enum.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/navigation.h"
#include "ui/menus/ui_text_popup.h"

namespace {

// Real time, so the button locks and the digit key delay also run out while the game clock is
// paused.
float Now() {
  return engine::Time::realtimeSinceStartup();
}

}  // namespace

// ---- Button -------------------------------------------------------------------------------------

void EncounterButton::Init(EncounterUi* ui, int buttonIndex) {
  encounterUi = ui;
  // The index equals the button's place in its pool and is what ChooseOffer receives, so the two
  // must stay in step.
  index = buttonIndex;
}

void EncounterButton::SetOffer(const EncounterOffer& offer, bool showRarity) {
  // Buttons are reused between encounters, so a highlight left from the last one is cleared first.
  StopHover();
  if (engine::GameObject* strip = rarityContainer.get()) strip->SetActive(showRarity);
  if (showRarity) {
    if (engine::Label* l = t_rarity.get()) l->SetText(LocalizationUtility::GetRarity(offer.rarity));
    if (engine::Image* i = iconBorder.get()) i->color = MyColorUtility::RarityToColor(offer.rarity);
    const engine::Color back = MyColorUtility::GetRarityColorBackground(offer.rarity);
    if (engine::Image* i = iconBackground.get()) i->color = back;
    if (engine::Image* i = background.get()) i->color = back;
  }
  if (engine::Label* l = t_description.get()) l->SetText(offer.GetEffectsDescription());
  // Fills the reason as well, which OnClick shows when the offer is refused.
  canAccept = offer.CanAccept(cantAcceptReason);
  TimeoutButton(0.5f);
}

void EncounterButton::SetDeclineOffer() {
  // The button may have carried an unacceptable offer before, so both fields are reset; otherwise
  // declining could be refused.
  canAccept = true;
  cantAcceptReason.clear();
  if (engine::GameObject* strip = rarityContainer.get()) strip->SetActive(false);
  if (engine::Image* i = background.get()) {
    engine::Color c =
        color_detail::ParseHex(MyColorUtility::negativeColorString).value_or(engine::Color::red);
    // 80 % of the way to opaque black.
    i->color = engine::Color(c.r * 0.2f, c.g * 0.2f, c.b * 0.2f, c.a + (1 - c.a) * 0.8f);
  }
  if (engine::Label* l = t_description.get())
    l->SetText(LocalizationUtility::TryGetEntry("Game_Ui", "IGNORE_OFFERS").value_or(""));
  TimeoutButton(0.5f);
}

void EncounterButton::TimeoutButton(float time) {
  // The button is locked but stays selected, so keyboard and controller focus is not lost during
  // the wait.
  SetInteractableButKeepSelectionOn(false);
  enableAtTime = Now() + time;
  if (time <= 0) EnableButton();
}

void EncounterButton::EnableButton() {
  // A negative time means that no lock is running; Update checks for it, so the button is enabled
  // once and not in each frame.
  enableAtTime = -1;
  SetInteractable(true);
}

void EncounterButton::Update() {
  MyButton::Update();
  if (enableAtTime >= 0 && Now() >= enableAtTime) EnableButton();
}

void EncounterButton::StartHover() {
  isHovering = true;
  if (engine::Image* i = selectedOverlay.get()) i->SetEnabled(true);
}

void EncounterButton::StopHover() {
  isHovering = false;
  if (engine::Image* i = selectedOverlay.get()) i->SetEnabled(false);
}

// Digit keys come here too without regard to the lock, so canAccept is what stops an offer the
// player cannot take.
void EncounterButton::OnClick() {
  if (canAccept) {
    if (EncounterUi* ui = encounterUi.get()) ui->ChooseOffer(index);
    return;
  }
  if (AlwaysUi* always = AlwaysUi::Instance; always && always->UiTextPopup)
    always->UiTextPopup->SetText(cantAcceptReason, transform().position(), engine::Color(1, 0.25f, 0.25f, 1),
                                 1);
}

// ---- Window -------------------------------------------------------------------------------------

void EncounterUi::Open(EEncounter encounterType) {
  openedAtTime = Now();
  std::shared_ptr<EncounterData> data;
  if (const DataManager* registry = DataManager::Instance) {
    try {
      // The lookup may throw for an unknown encounter; that is treated like missing data and
      // handled below.
      data = registry->GetEncounter(encounterType);
    } catch (const std::exception& e) {
      (void)e;
    }
  }
  // Activated even when there is no data, because LateUpdate has to run to finish the skipped
  // reward.
  gameObject().SetActive(true);
  if (!data) {
    // Nothing to show, and the reward is finished at this frame's end (not inside the queue's own
    // opening call), so the clock does not stay paused behind an empty window.
    QR_ASSERT(false, "encounter {0} has no data", engine::EnumToString(encounterType));
    engine::Log::Error("Encounter window: encounter {0} has no data; the reward is skipped",
                       engine::EnumToString(encounterType));
    if (engine::GameObject* c = content.get()) c->SetActive(false);
    finishPending_ = true;
    return;
  }
  open_ = true;
  if (engine::GameObject* c = content.get()) c->SetActive(true);
  if (engine::GameObject* p = particles.get()) p->SetActive(true);
  offers = data->GetOffers();
  if (engine::Label* l = t_name.get()) l->SetText(data->GetName());
  if (engine::Label* l = t_description.get()) l->SetText(data->GetDescription());

  usingRarity_ = data->HasRarity();
  std::vector<engine::Handle<EncounterButton>>& pool = usingRarity_ ? rarityButtons : genericButtons;
  engine::GameObject* prefab = b_generic.get();
  if (pool.empty() && prefab)
    if (auto* first = prefab->GetComponent<EncounterButton>()) {
      // An empty pool takes the template itself as its first button, so the template is used and
      // not left over beside its copies.
      first->Init(this, 0);
      pool.emplace_back(first);
    }
  // Hides both pools, since the previous encounter may have used the other one or shown more
  // buttons. The loop then switches on just those needed.
  HideButtons();
  const int count = static_cast<int>(offers.size());
  // Runs one step past the offers for the decline button. With 3 offers, buttons 0 to 2 carry them
  // and button 3 declines.
  for (int i = 0; i <= count; ++i) {
    if (static_cast<std::size_t>(i) >= pool.size()) {
      if (!prefab) break;
      engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent(), false);
      auto* button = copy->GetComponent<EncounterButton>();
      if (button) button->Init(this, i);
      // Added even when the copy has no button component, so that later pool positions still match
      // their indices.
      pool.emplace_back(button);
    }
    EncounterButton* button = pool[static_cast<std::size_t>(i)].get();
    if (!button) continue;
    button->gameObject().SetActive(true);
    if (i < count)
      button->SetOffer(offers[static_cast<std::size_t>(i)], usingRarity_);
    else
      button->SetDeclineOffer();
  }
  // Refreshed after the loop, once the set of active buttons is final.
  if (TabsExplicitNavigation* nav = tabsExplicitNavigation.get()) nav->Refresh();
  rebuildAfterFrames = 3;
}

void EncounterUi::HideButtons() {
  for (auto* pool : {&genericButtons, &rarityButtons})
    for (auto& b : *pool)
      if (b) b->gameObject().SetActive(false);
}

void EncounterUi::OnClose() {
  open_ = false;
  // Drops a waiting finish, so a window that is already closed does not report another reward as
  // done.
  finishPending_ = false;
  gameObject().SetActive(false);
  if (engine::GameObject* p = particles.get()) p->SetActive(false);
}

void EncounterUi::ChooseOffer(int index) {
  if (!open_) return;
  // An index outside the offers means declining: with 3 offers, index 3 applies nothing and goes
  // straight to Finish.
  if (index >= 0 && static_cast<std::size_t>(index) < offers.size())
    offers[static_cast<std::size_t>(index)].ApplyEffects(true);
  Finish();
}

void EncounterUi::Finish() {
  UiManager* ui = UiManager::Instance.get();
  if (ui && ui->encounterWindows) ui->encounterWindows->RewardFinished();
}

void EncounterUi::KeyboardInput() {
  // The delay keeps a digit pressed just before or as the window opened from choosing at once.
  if (!open_ || Now() - openedAtTime < digitKeyDelay) return;
  static constexpr engine::KeyCode keys[] = {engine::KeyCode::Alpha1, engine::KeyCode::Alpha2,
                                             engine::KeyCode::Alpha3, engine::KeyCode::Alpha4,
                                             engine::KeyCode::Alpha5};
  // If several digits go down in the same frame, the highest wins. Only offers can be reached this
  // way: with 3 offers, key 4 gives index 3 and is ignored, so it does not decline.
  int index = -1;
  for (int i = 0; i < 5; ++i)
    if (engine::Input::GetKeyDown(keys[i])) index = i;
  if (index < 0 || static_cast<std::size_t>(index) >= offers.size()) return;
  const auto& pool = ActiveButtons();
  EncounterButton* button =
      static_cast<std::size_t>(index) < pool.size() ? pool[static_cast<std::size_t>(index)].get() : nullptr;
  // Going through the button keeps its acceptance check and the popup with the reason.
  if (button)
    button->OnClick();
  else
    ChooseOffer(index);
}

void EncounterUi::LateUpdate() {
  if (finishPending_) {
    finishPending_ = false;
    Finish();
    return;
  }
  if (rebuildAfterFrames < 0) return;
  // Counts 3, 2, 1 over successive calls and does the rebuild on the third, which gives the new
  // buttons time to settle. One more call takes the counter below zero, where it rests until the
  // next Open.
  const int before = rebuildAfterFrames--;
  if (before != 1) return;
  if (auto* rect = GetComponent<engine::RectTransform>()) UiUtility::RebuildUi(&rect->transform());
  ButtonManager::Refresh();
}

void EncounterUi::AddNavigation(engine::RectTransform& list) {
  auto* nav = list.gameObject().AddComponent<TabsExplicitNavigation>();
  nav->content = &list.transform();
  // The list does not refresh by itself in this mode; Open does it after changing the buttons.
  nav->manualRefresh = true;
  tabsExplicitNavigation = nav;
}
