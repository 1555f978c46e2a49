/*
 * Draws the offers for an encounter, puts them into the buttons and carries out the player's
 * choice. ShuffleUpgrades fills `offers`, whose positions match the button indices and the number
 * keys; button presses and keys meet in SelectOffer, and OnOfferClicked then takes, banishes or
 * refuses the offer. Inventory changes go through installed callbacks, while gold, the banish
 * payment and closing the window go through LevelupScreen. Update also tracks the selected button,
 * so that a controller can step through the tooltip links in its texts. AutoSelectUpgrade bypasses
 * the window and applies the rarest draw at once.
 */
#include "ui/hud/upgrade_picker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/enums/stat.h"
#include "core/input/my_input_manager.h"
#include "core/offers/rarity.h"
#include "core/stats/player_stats.h"
#include "core/util/my_color_utility.h"
#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

namespace {

float Luck() {
  // An installed source wins over the player's stats; with neither, luck is 0.
  if (UpgradePicker::playerLuck) return UpgradePicker::playerLuck();
  return PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::Luck) : 0.0f;
}

std::string HexRgb(const engine::Color& c) {
  // Clamping keeps each channel to two hex digits, so the six digits and the terminator fit in
  // `text`. A channel of 0.5 gives 127.5, which rounds to 128 and prints as 80.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

float Now() { return engine::Time::realtimeSinceStartup(); }

// The player's whole gold; none without a player.
std::optional<float> Gold() {
  std::optional<RewardAllowances> a = LevelupScreen::allowances ? LevelupScreen::allowances() : std::nullopt;
  if (!a || !a->gold) return std::nullopt;
  return a->gold();
}

void ChangeGold(int amount) {
  std::optional<RewardAllowances> a = LevelupScreen::allowances ? LevelupScreen::allowances() : std::nullopt;
  if (a && a->changeGold) a->changeGold(amount);
}

bool StartsWithEs(const std::string& code) {
  // Matches by prefix and ignores case, so "es", "ES" and "es-MX" all pass. The cast is needed
  // because tolower is undefined for negative char values.
  return code.size() >= 2 && std::tolower(static_cast<unsigned char>(code[0])) == 'e' &&
         std::tolower(static_cast<unsigned char>(code[1])) == 's';
}

}  // namespace

UpgradeChoice UpgradePicker::MakeChoice(std::shared_ptr<IUpgradable> upgradable) {
  UpgradeChoice choice;
  choice.upgradable = std::move(upgradable);
  // An upgradable at level 0 is new: it skips the luck roll and is labelled New, but its stat
  // changes are drawn as Common. From level 1 on, the rolled rarity serves for both label and
  // stats.
  choice.isNew = choice.upgradable->GetLevel() <= 0;
  choice.rarity = choice.isNew ? ERarity::New : Rarity::GetUpgradeOfferRarity(Luck());
  choice.offer = choice.upgradable->GetUpgradeOffer(choice.rarity == ERarity::New ? ERarity::Common : choice.rarity);
  return choice;
}

std::string UpgradePicker::AutoSelectFeedText(const UpgradeChoice& choice) {
  return "<color=#" + HexRgb(MyColorUtility::RarityToColor(choice.rarity)) + ">" + choice.upgradable->GetName() +
         "+</color>";
}

void UpgradePicker::AutoSelectUpgrade() {
  if (!getRandomUpgrades) return;
  std::vector<std::shared_ptr<IUpgradable>> upgrades = getRandomUpgrades();
  std::vector<UpgradeChoice> choices;
  for (auto& u : upgrades)
    if (u) choices.push_back(MakeChoice(u));
  if (choices.empty()) return;
  size_t best = 0;
  // The comparison is strict, so the first draw wins a tie, and it relies on ERarity's values
  // rising with rarity. For rarities valued 1, 3 and 3, the second choice is taken.
  for (size_t i = 1; i < choices.size(); ++i)
    if (static_cast<int>(choices[i].rarity) > static_cast<int>(choices[best].rarity)) best = i;
  const UpgradeChoice& chosen = choices[best];
  if (addUpgrade) addUpgrade(*chosen.upgradable, chosen.offer, chosen.rarity);
  if (UiManager* ui = UiManager::Instance.get(); ui && ui->feed)
    ui->feed->SetFeed(AutoSelectFeedText(chosen), 3.0f, chosen.upgradable->GetIcon());
}

bool UpgradePicker::ShuffleUpgrades(EEncounter type, int luckMode) {
  // Drop the tooltip state before the buttons change, since it refers to the texts of the previous
  // offers.
  ClearControllerTooltip();
  banishCooldownOverAtTime = 0;
  // Restarts the delays that ClickOffer and KeyboardInput measure from the opening, so a refresh
  // blocks early input again.
  openedAtTime = Now();
  encounterType = type;
  moaiLuckMode = luckMode;
  numUpgrades = 0;
  offers.clear();
  offerTexts.clear();
  for (auto& b : buttons)
    if (UpgradeButton* button = b.get()) button->gameObject().SetActive(false);

  switch (type) {
    case EEncounter::ShadyGuy:
      if (merchantOffers) {
        const std::optional<float> gold = Gold();
        for (auto& [item, price] : merchantOffers()) {
          if (!item) continue;
          UpgradeChoice c;
          c.item = item;
          c.price = price;
          // Without a player the gold is unknown, and each merchant item counts as unaffordable.
          c.canAfford = gold.has_value() && *gold >= static_cast<float>(price);
          offers.push_back(std::move(c));
        }
      }
      break;
    case EEncounter::Moai:
      if (getRandomItemsMoai)
        for (auto& item : getRandomItemsMoai(moaiLuckMode))
          if (item) {
            UpgradeChoice c;
            c.item = item;
            offers.push_back(std::move(c));
          }
      break;
    case EEncounter::Levelup:
      if (getRandomUpgrades)
        for (auto& u : getRandomUpgrades())
          if (u) offers.push_back(MakeChoice(u));
      break;
    default:
      break;
  }
  // Extra offers are cut so that none lacks a slot: 5 offers on 3 buttons leave 3. With no buttons
  // at all, the full list stays and can still be picked by index.
  if (!buttons.empty() && offers.size() > buttons.size()) offers.resize(buttons.size());
  numUpgrades = static_cast<int>(offers.size());
  for (const UpgradeChoice& c : offers) offerTexts.push_back(UpgradeButton::ForUpgrade(c));

  // Fill the buttons and link them top to bottom for controller navigation.
  std::vector<UpgradeButton*> shown;
  for (size_t i = 0; i < offers.size() && i < buttons.size(); ++i) {
    UpgradeButton* button = buttons[i].get();
    if (!button) continue;
    button->gameObject().SetActive(true);
    button->upgradePicker = this;
    // The index is the position in `offers`, not among the shown buttons, so it still names the
    // right offer when a missing button was skipped.
    button->index = static_cast<int>(i);
    button->SetChoice(offers[i]);
    OnControllerOfferTextChanged(button);
    shown.push_back(button);
  }
  // The links join neighbours in `shown`, which leaves out missing buttons. The first has nothing
  // above it and the last nothing below, so navigation does not wrap around.
  for (size_t i = 0; i < shown.size(); ++i) {
    engine::Button* b = shown[i]->GetButton();
    if (!b) continue;
    b->navigation.mode = engine::Navigation::Mode::Explicit;
    b->navigation.selectOnUp = i > 0 ? shown[i - 1]->GetButton() : nullptr;
    b->navigation.selectOnDown = i + 1 < shown.size() ? shown[i + 1]->GetButton() : nullptr;
  }
  if (!shown.empty())
    if (engine::EventSystem* es = engine::EventSystem::current()) es->SetSelectedGameObject(&shown[0]->gameObject());
  return !offers.empty();
}

void UpgradePicker::StartBanishMode() {
  banishMode = true;
  if (engine::GameObject* o = banisModeOverlay.get()) o->SetActive(true);
}

void UpgradePicker::StopBanishMode() {
  // Starts a short lock that SelectOffer checks, so the press that ended banish mode cannot also
  // take an offer.
  banishCooldownOverAtTime = Now() + enableDelay;
  banishMode = false;
  if (engine::GameObject* o = banisModeOverlay.get()) o->SetActive(false);
  for (auto& b : buttons)
    if (UpgradeButton* button = b.get())
      if (engine::GameObject* o = button->banishOverlay.get()) o->SetActive(false);
}

void UpgradePicker::Banish() {
  if (LevelupScreen* screen = levelupScreen.get()) screen->Banish();
}

void UpgradePicker::ClickOffer(int index) {
  // Adds the opening delay on top of SelectOffer's banish lock. Buttons and number keys call
  // SelectOffer directly and have waits of their own.
  if (Now() < openedAtTime + enableDelay) return;
  SelectOffer(index);
}

void UpgradePicker::SelectOffer(int index) {
  if (Now() < banishCooldownOverAtTime) return;
  OnOfferClicked(index);
}

void UpgradePicker::Refuse(const char* key, engine::Color color, engine::Transform* at) {
  // Recorded before the popup is looked up, so the last refusal can be read even when no popup
  // exists.
  lastRefusal = key;
  lastRefusalColor = color;
  AlwaysUi* root = AlwaysUi::Instance;
  UiTextPopup* popup = root ? root->UiTextPopup.get() : nullptr;
  if (!popup) return;
  popup->SetText(LocalizationUtility::GetLocalizedString("PopupText", key),
                 at ? at->position() : transform().position(), color, 1.0f);
}

void UpgradePicker::OnOfferClicked(int index) {
  if (index < 0 || index >= static_cast<int>(offers.size())) return;
  LevelupScreen* screen = levelupScreen.get();
  if (screen && !screen->IsShown()) return;
  // A copy, not a reference: the callbacks and screen calls below may lead to a new shuffle, which
  // clears `offers`.
  const UpgradeChoice choice = offers[static_cast<size_t>(index)];
  UpgradeButton* button = static_cast<size_t>(index) < buttons.size() ? buttons[static_cast<size_t>(index)].get() : nullptr;
  engine::Transform* at = button ? &button->transform() : nullptr;

  if (choice.item) {
    const std::optional<float> gold = Gold();
    // A free item passes at once. Otherwise both the flag from the draw and the gold held now must
    // cover the price, so gold spent since the draw is noticed. This comes before the banish
    // branch, so an unaffordable item is refused there as well.
    const bool pays = choice.price <= 0 || (choice.canAfford && gold && std::floor(*gold) >= static_cast<float>(choice.price));
    if (!pays) {
      Refuse("CANT_AFFORD", engine::Color(1, 0, 0, 1), at);
      return;
    }
    if (banishMode) {
      // A refresh may have spent the gold the banish needs: nothing leaves the pools unpaid.
      if (!screen || !screen->CanPayBanish()) {
        StopBanishMode();
        return;
      }
      if (banishItem) banishItem(choice.item);
      screen->Banish();
      return;
    }
    if (addItem) addItem(*choice.item);
    // Raised when an item is taken from the merchant; the banish branch has already returned by
    // then.
    if (encounterType == EEncounter::ShadyGuy) A_ShadyGuyDone.Raise();
    if (screen) screen->CloseLevelupScreen();
    if (choice.price > 0) ChangeGold(-choice.price);
    return;
  }

  if (banishMode) {
    // Only upgrades the player does not own yet can be banished. Picking an owned one ends banish
    // mode, so the next pick takes an offer normally.
    if (!choice.isNew) {
      StopBanishMode();
      Refuse("CANT_BANISH", engine::Color(1, 1, 1, 1), at);
      return;
    }
    if (!screen || !screen->CanPayBanish()) {
      StopBanishMode();
      return;
    }
    if (banishUpgradable) banishUpgradable(*choice.upgradable);
    // The offer stays in the list to keep the other indices valid. Hiding its button also disables
    // its number key, because KeyboardInput ignores inactive buttons.
    if (button) button->gameObject().SetActive(false);
    screen->Banish();
    return;
  }
  if (addUpgrade) addUpgrade(*choice.upgradable, choice.offer, choice.rarity);
  if (screen) screen->CloseLevelupScreen();
}

bool UpgradePicker::WindowShown() const {
  // The window object decides when it is set; the screen's own state is asked only without one.
  if (const engine::GameObject* w = window.get()) return w->activeInHierarchy();
  const LevelupScreen* screen = levelupScreen.get();
  return screen && screen->IsShown();
}

void UpgradePicker::KeyboardInput() {
  if (!WindowShown()) return;
  if (Now() - openedAtTime < digitKeyDelay) return;
  const SaveManager* saves = SaveManager::Instance;
  // Number keys count as enabled when no config is loaded.
  const int enabled = saves && saves->config ? saves->config->cfControlSettings.select_upgrades_with_number_keys : 1;
  if (enabled != 1) return;
  static constexpr engine::KeyCode keys[] = {engine::KeyCode::Alpha1, engine::KeyCode::Alpha2, engine::KeyCode::Alpha3,
                                             engine::KeyCode::Alpha4, engine::KeyCode::Alpha5};
  // If several keys go down in one frame, the highest wins: 2 and 4 together give index 3.
  int index = -1;
  for (int i = 0; i < 5; ++i)
    if (engine::Input::GetKeyDown(keys[i])) index = i;
  if (index < 0 || index >= static_cast<int>(offers.size())) return;
  if (static_cast<size_t>(index) < buttons.size()) {
    UpgradeButton* button = buttons[static_cast<size_t>(index)].get();
    if (!button || !button->gameObject().activeInHierarchy()) return;
  }
  SelectOffer(index);
}

void UpgradePicker::Update() {
  KeyboardInput();
  LevelupScreen* screen = levelupScreen.get();
  if (banishMode && screen && screen->IsShown() && MyInputManager::GetButtonDown(MyInputManager::UICancel)) StopBanishMode();
  UpdateControllerTooltip();
}

// ---- Controller tooltips ---------------------------------------------------------------------------

int UpgradePicker::LinkCount(engine::Label* label) {
  // Hidden labels and labels without ToolTipsText count as having no links. The mesh is updated
  // before the count is read, so it reflects the text just set rather than an earlier one.
  if (!label || !label->gameObject().activeInHierarchy() || !label->GetComponent<ToolTipsText>()) return 0;
  label->ForceMeshUpdate();
  return label->textInfo().linkCount;
}

void UpgradePicker::ClearControllerTooltip() {
  // Close the link while the handle still points at its text; after the reset there would be
  // nothing left to close it through.
  if (ToolTipsText* t = controllerTooltip.get()) t->CloseControllerLink();
  controllerTooltip = {};
  controllerTooltipIndex = -1;
  if (engine::Label* hint = controllerTooltipHint.get()) engine::DestroyImmediate(&hint->gameObject());
  controllerTooltipHint = {};
  tooltipSelectedOffer = {};
}

void UpgradePicker::RefreshControllerTooltipHint() {
  if (engine::Label* hint = controllerTooltipHint.get()) engine::DestroyImmediate(&hint->gameObject());
  controllerTooltipHint = {};
  UpgradeButton* offer = tooltipSelectedOffer.get();
  if (!offer) return;
  engine::Label* description = offer->t_description.get();
  // The hint appears when the name and description hold at least one link between them, as
  // otherwise the button would have nothing to open.
  if (!description || LinkCount(offer->t_name.get()) + LinkCount(description) < 1) return;
  engine::Label* hint = engine::ui::CreateChild<engine::Label>(offer->transform(), "Controller tooltip hint");
  engine::RectTransform* rt = hint->rectTransform();
  // Anchored and pivoted at the offer's bottom right corner, then moved 8 units left and 2 up.
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 0};
  rt->anchoredPosition = {-8, 2};
  rt->sizeDelta = {260, 28};
  hint->font = description->font;
  hint->fontSize = std::min(description->fontSize, 22.0f);
  hint->color = engine::Color::white;
  hint->alignment = engine::TextAlignment::BottomRight;
  // Keeps the hint from catching pointer events meant for the offer beneath it.
  hint->raycastTarget = false;
  const engine::Locale* locale = engine::Localization::SelectedLocale();
  hint->SetText(StartsWithEs(locale ? locale->code : "en") ? "R3: explicaci\u00f3n" : "R3: details");
  controllerTooltipHint = hint;
}

void UpgradePicker::CycleControllerTooltip() {
  UpgradeButton* offer = tooltipSelectedOffer.get();
  if (!offer) return;
  const int n = LinkCount(offer->t_name.get());
  const int m = LinkCount(offer->t_description.get());
  if (n + m == 0) return;
  // Links are numbered through the name first, then the description. With n = 1 and m = 2, presses
  // open name link 0, description link 0 and description link 1; the fourth finds next = 3, closes
  // the tooltip and leaves the index at -1, so the fifth starts over.
  const int next = controllerTooltipIndex + 1;
  if (ToolTipsText* t = controllerTooltip.get()) t->CloseControllerLink();
  controllerTooltip = {};
  controllerTooltipIndex = -1;
  if (next >= n + m) return;
  engine::Label* label = next < n ? offer->t_name.get() : offer->t_description.get();
  ToolTipsText* links = label ? label->GetComponent<ToolTipsText>() : nullptr;
  // The description's links count from zero again, so n is subtracted. If the link does not open,
  // the index stays at -1 and the next press begins at the first link.
  if (links && links->OpenControllerLink(next < n ? next : next - n)) {
    controllerTooltip = links;
    controllerTooltipIndex = next;
  }
}

void UpgradePicker::OnControllerOfferTextChanged(UpgradeButton* offer) {
  // Offers other than the selected one have no open tooltip or hint to update.
  if (!offer || offer != tooltipSelectedOffer.get()) return;
  if (ToolTipsText* t = controllerTooltip.get()) t->CloseControllerLink();
  controllerTooltip = {};
  controllerTooltipIndex = -1;
  RefreshControllerTooltipHint();
}

void UpgradePicker::UpdateControllerTooltip() {
  UpgradeButton* candidate = nullptr;
  // A candidate must be an active button that belongs to this picker. Selecting anything else, or
  // hiding the window, leaves it null, which clears the tooltip and hint below.
  if (engine::EventSystem* es = engine::EventSystem::current(); es && WindowShown())
    if (engine::GameObject* selected = es->currentSelectedGameObject())
      if (auto* b = selected->GetComponent<UpgradeButton>();
          b && b->upgradePicker.get() == this && selected->activeInHierarchy())
        candidate = b;
  // The hint is rebuilt only when the selection changes, not each frame. The old state is cleared
  // first, because ClearControllerTooltip also resets the selected offer.
  if (candidate != tooltipSelectedOffer.get()) {
    ClearControllerTooltip();
    tooltipSelectedOffer = candidate;
    RefreshControllerTooltipHint();
  }
  if (tooltipSelectedOffer && engine::Input::GetKeyDown(engine::JoystickButton(9))) CycleControllerTooltip();
}
