/*
 * Shows the unlockables by category as a grid of tiles, with a footer that explains the selected
 * one and sells it. Choosing a tab makes the window sort that category and fill its pooled tiles;
 * each tile works out its own state from the achievements and the loaded progression. Selecting a
 * tile raises an event on which the footer redraws from the flags the tile holds, so a tile must
 * be set before the footer is refreshed from it. A purchase goes through the footer and is
 * announced by an event, on which the tiles showing that unlockable redraw themselves.
 */
#include "ui/menus/unlocks_ui.h"

#include <algorithm>

#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/weapon_data.h"
#include "core/stats/player_stats_new.h"
#include "core/stats/stat_utility.h"
#include "core/util/my_color_utility.h"
#include "engine/text/text.h"
#include "progression/my_achievements.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"
#include "ui/framework/window_navigation.h"
#include "ui/menus/challenges_ui.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"

namespace {

// Null until the saves are loaded. Callers take null as nothing bought and nothing new, and change
// nothing.
ProgressionSaveFile* LoadedProgression() {
  SaveManager* saves = SaveManager::Instance;
  return saves && SaveManager::loaded ? saves->progression.get() : nullptr;
}

void Show(const engine::Handle<engine::GameObject>& h, bool shown) {
  if (engine::GameObject* o = h.get()) o->SetActive(shown);
}

// Switches the component's whole game object on or off, not just the component, so its children go
// with it.
template <class C>
void ShowComponent(const engine::Handle<C>& h, bool shown) {
  if (C* c = h.get()) c->gameObject().SetActive(shown);
}

void SetText(const engine::Handle<engine::Label>& h, const std::string& text) {
  if (engine::Label* l = h.get()) l->SetText(text);
}

// Only x changes; y and z keep the values they have in the layout.
void ScaleX(engine::Image* image, float x) {
  if (!image) return;
  engine::Vector3 s = image->transform().localScale();
  s.x = x;
  image->transform().SetLocalScale(s);
}

std::string SilverPrice(int price) {
  return engine::Format("<sprite name=silver> {0}", price);
}

// The pointers do not own anything: they are good only while the source list keeps its data. Null
// entries are passed on, so users of the list must drop or skip them.
template <class T>
void Append(std::vector<const UnlockableBase*>& out, const std::vector<std::shared_ptr<T>>& list) {
  for (const auto& p : list) out.push_back(p.get());
}

}  // namespace

// ---- [Requirement rows] -------------------------------------------------------------------------

void RequirementPrefab::Set(const MyAchievement& achievement) {
  // The tick is set for both kinds of achievement; the bar and its numbers only make sense for one
  // that counts a stat, so the others stop below.
  Show(checkMark, MyAchievements::IsUnlocked(&achievement));
  SetText(t_requirement, achievement.GetUnlockRequirement());
  const bool tracked = achievement.IsTrackingStat();
  Show(progress, tracked);
  if (!tracked) return;
  const float target = static_cast<float>(achievement.targetValue);
  const float value = MyStats::GetStat(achievement.statName);
  // The shown value is capped at the target: 150 of 120 reads "120 / 120", while 30 of 120 reads
  // "30 / 120" and fills a quarter of the bar.
  SetText(t_progress, engine::Format("{0:N0} / {1:N0}", std::min(value, target), target));
  // A target of 0 is refused by the content check; should one slip through, the bar reads full.
  const float fraction = target > 0 ? std::clamp(value / target, 0.0f, 1.0f) : 1.0f;
  if (engine::Image* bar = progressBar.get()) {
    ScaleX(bar, fraction);
    bar->color = MyColorUtility::GetRedToGreenGradient(fraction);
  }
}

// A row for another unlockable that has to be bought first. Buying is a yes or no matter, so this
// row has no progress bar.
void RequirementPrefab::Set(const UnlockableBase& unlockable) {
  Show(checkMark, MyAchievements::IsPurchased(&unlockable));
  SetText(t_requirement, LocalizationUtility::GetLocalizedString("Main Menu", "BUTTON_BUY_PURCHASE") + ": " +
                             unlockable.GetUnlockableTypeDisplayString() + " - " + unlockable.GetName());
  Show(progress, false);
}

// The tick and the requirement text stay. The next Set for an achievement that tracks a stat
// brings the bar back, so this has to be called after Set.
void RequirementPrefab::HideBar() {
  Show(progress, false);
  SetText(t_progress, "");
}

void RequirementsContainer::Set(const UnlockableBase* unlockable) {
  // Rows are reused between unlockables, so all are hidden first; otherwise one with a single
  // requirement would still show the second row of the one before.
  for (const auto& h : reqContainers) ShowComponent(h, false);
  if (!unlockable) return;
  std::size_t next = 0;
  if (const MyAchievement* achievement = unlockable->GetUnlockRequirement();
      achievement && !reqContainers.empty()) {
    if (RequirementPrefab* row = reqContainers[0].get()) {
      row->gameObject().SetActive(true);
      row->Set(*achievement);
    }
    // The achievement takes row 0 and pushes the purchase to row 1. Without an achievement the
    // purchase takes row 0 itself, so there is no gap at the top.
    next = 1;
  }
  if (const UnlockableBase* purchase = unlockable->GetUnlockableRequirement();
      purchase && next < reqContainers.size())
    if (RequirementPrefab* row = reqContainers[next].get()) {
      row->gameObject().SetActive(true);
      row->Set(*purchase);
    }
}

void RequirementsContainer::HideBar() {
  for (const auto& h : reqContainers)
    if (RequirementPrefab* row = h.get()) row->HideBar();
}

// ---- [Tile] -------------------------------------------------------------------------------------

void UnlockContainer::Awake() {
  // The window reads this button later to lead Down from the tabs into the first tile.
  button = GetComponent<engine::Button>();
  UnlocksFooter::A_Purchased.Add(this, &UnlockContainer::OnPurchased);
}

// The event is static and outlives the tile, so the subscription must be taken back here.
void UnlockContainer::OnDestroy() {
  UnlocksFooter::A_Purchased.Remove(this, &UnlockContainer::OnPurchased);
}

// A tile that held an unlockable while hidden works its state out again when shown, as purchases
// and progress may have changed meanwhile. Before the saves are loaded it waits.
void UnlockContainer::OnEnable() {
  if (unlockable && LoadedProgression()) Set(unlockable);
}

// Compared by address, so every listening tile that shows the bought unlockable updates, the
// footer's large one included.
void UnlockContainer::OnPurchased(const UnlockableBase* bought) {
  if (bought && bought == unlockable) Set(unlockable);
}

// Redraws the tile from scratch for the given unlockable. Null is allowed and looks like a
// disabled one: unknown icon, default background, locked.
void UnlockContainer::Set(const UnlockableBase* u) {
  unlockable = u;
  if (engine::Image* i = icon.get()) i->SetEnabled(true);
  const bool available = u && u->isEnabled;
  fullGameOnly = !available;
  // Emptied first because the unlock check below is handed this string to fill, and does not run
  // at all for an unavailable unlockable.
  requirementsString.clear();
  isUnlocked = available && MyAchievements::IsUnlocked(u, &requirementsString);
  if (engine::Image* i = fullReleaseOnly.get()) i->gameObject().SetActive(!available);
  if (engine::Image* i = icon.get()) i->sprite = available ? FindMenuIcon(u->GetIcon()) : t_unknown;
  if (engine::Image* bg = backgroundUnlocked.get()) bg->color = GetBackgroundColor(u);
  ProgressionSaveFile* progression = LoadedProgression();
  // Must be known before IsSwitchable is asked further down, since that reads the flag and not the
  // save. Without loaded saves it is false.
  isPurchased = u && progression && MyAchievements::IsPurchased(u);
  // The price cover is for the middle state only: a locked tile has its dark look instead, and a
  // bought one shows neither.
  Show(notPurchasedOverlay, isUnlocked && !isPurchased);
  SetText(t_price, u ? SilverPrice(u->GetPrice()) : std::string());
  Show(alert, u && progression && progression->newUnlockables.Contains(u->GetInternalName()));
  SetUnlocked(isUnlocked);
  // Three looks come out of this: not switchable shows no toggle, switchable and active shows the
  // toggle with its tick, and switchable but inactive shows the toggle without a tick under the
  // inactive cover.
  const bool switchable = IsSwitchable();
  const bool active = switchable && MyAchievements::IsActivated(u);
  Show(activationToggle, switchable);
  Show(activationToggleCheckmark, active);
  Show(unactivatedOverlay, switchable && !active);
}

// Relies on the purchase flag from the last Set, so it is only as fresh as that call.
bool UnlockContainer::IsSwitchable() const {
  return unlockable && isPurchased && MyAchievements::CanToggleActivation(unlockable);
}

// Opaque black as the icon's colour leaves just its outline, so a locked unlockable can be guessed
// at but not seen. Exactly one of the two backgrounds is on.
void UnlockContainer::SetUnlocked(bool unlocked) {
  if (engine::Image* i = icon.get()) i->color = unlocked ? engine::Color::white : engine::Color(0, 0, 0, 1);
  if (engine::Image* bg = backgroundLocked.get()) bg->gameObject().SetActive(!unlocked);
  if (engine::Image* bg = backgroundUnlocked.get()) bg->gameObject().SetActive(unlocked);
}

// With no unlockable held, enabling, purchases and the activation toggle all pass this tile by.
// The next Set turns the icon on again.
void UnlockContainer::SetEmpty() {
  unlockable = nullptr;
  if (engine::Image* i = icon.get()) i->SetEnabled(false);
  Show(notPurchasedOverlay, false);
}

// Uses the tile as a plain picture of an achievement. The unlockable is not touched, so on a tile
// that never held one the purchase and activation paths stay idle.
void UnlockContainer::SetAchievement(const MyAchievement* achievement) {
  isUnlocked = achievement && MyAchievements::IsUnlocked(achievement);
  SetUnlocked(isUnlocked);
  if (engine::Image* i = icon.get()) {
    i->SetEnabled(true);
    i->sprite = achievement ? FindMenuIcon(achievement->GetIcon()) : t_unknown;
  }
}

// Items bring their own colour; all other kinds, and null, get the default one.
engine::Color UnlockContainer::GetBackgroundColor(const UnlockableBase* u) const {
  if (const auto* item = dynamic_cast<const ItemData*>(u)) return item->GetColor();
  return defaultBackgroundColor;
}

// Both checks come before anything is drawn, so the tick cannot flip without the model following.
void UnlockContainer::ToggleActivation() {
  if (!IsSwitchable()) return;
  ProgressionSaveFile* progression = LoadedProgression();
  if (!progression) return;
  const bool was = MyAchievements::IsActivated(unlockable);
  Show(activationToggleCheckmark, !was);
  Show(unactivatedOverlay, was);
  // Only the model changes: the progression file takes it on its own saving occasions.
  if (was)
    progression->inactivated.Add(unlockable->GetInternalName());
  else
    progression->inactivated.Remove(unlockable->GetInternalName());
}

void UnlockContainer::OnSelect() {
  if (ProgressionSaveFile* progression = LoadedProgression(); progression && unlockable)
    if (progression->newUnlockables.Remove(unlockable->GetInternalName())) {
      Show(alert, false);
      A_RemovedAlert.Raise();
    }
  // Raised even for an empty tile; the footer copes with a null unlockable.
  A_Selected.Raise(this);
}

// ---- [Extra information] ------------------------------------------------------------------------

UnlocksExtraInformation::UnlocksExtraInformation(const UnlocksExtraInformation& o)
    : engine::Component(o),
      t_title(o.t_title),
      t_info(o.t_info),
      t_infoNumbers(o.t_infoNumbers),
      titleStringWeapons(o.titleStringWeapons),
      titleStringCharacters(o.titleStringCharacters) {}

// Attack speed is listed for every weapon, then the stats its upgrades can change. Sorting works
// on the translated names, so the order depends on the language and attack speed need not come
// first.
std::vector<std::string> UnlocksExtraInformation::WeaponStatNames(const WeaponData& weapon) {
  std::vector<std::string> names{LocalizationUtility::GetStatName(EStat::AttackSpeed)};
  if (weapon.upgradeData)
    for (const auto& m : weapon.upgradeData->upgradeModifiers)
      if (m) names.push_back(LocalizationUtility::GetStatName(m->stat));
  std::sort(names.begin(), names.end());  // ordinal: byte order
  return names;
}

// The four basic stats lead in fixed order, then the character's other modified stats in the order
// of its modifiers. A modifier on JumpHeight and one on a stat outside the four therefore give
// five rows, not six.
std::vector<std::pair<EStat, bool>> UnlocksExtraInformation::CharacterStats(const CharacterData& character) {
  std::vector<std::pair<EStat, bool>> stats;
  for (EStat s : {EStat::MaxHealth, EStat::MoveSpeedMultiplier, EStat::JumpHeight, EStat::PickupRange})
    stats.emplace_back(s, false);
  for (const auto& m : character.statModifiers) {
    if (!m) continue;
    auto it = std::find_if(stats.begin(), stats.end(), [&](const auto& e) { return e.first == m->stat; });
    // The insert may move the vector's storage, so the iterator is taken from its result and then
    // points at the new row.
    if (it == stats.end()) it = stats.insert(stats.end(), {m->stat, false});
    // The flag is only ever raised: one negative modifier marks the stat, whatever the others do.
    if (ChallengesUi::IsNegativeModifier(m.get())) it->second = true;
  }
  std::erase_if(stats, [](const auto& e) { return e.first == EStat::FallDamageReduction; });
  return stats;
}

// Only weapons and characters have something to tell. The object is switched on first and off
// again at the end for every other kind; the number column starts hidden and just the character
// path shows it.
void UnlocksExtraInformation::TrySetInfo(const UnlockableBase* unlockable) {
  gameObject().SetActive(true);
  if (engine::Label* l = t_infoNumbers.get()) l->gameObject().SetActive(false);
  if (const auto* weapon = dynamic_cast<const WeaponData*>(unlockable)) return SetWeapon(*weapon);
  if (const auto* character = dynamic_cast<const CharacterData*>(unlockable)) return SetCharacter(*character);
  gameObject().SetActive(false);
}

void UnlocksExtraInformation::SetWeapon(const WeaponData& weapon) {
  SetText(t_title, titleStringWeapons);
  std::string info;
  for (const std::string& name : WeaponStatNames(weapon)) info += "- " + name + "\n";
  SetText(t_info, info);
}

void UnlocksExtraInformation::SetCharacter(const CharacterData& character) {
  if (engine::Label* l = t_infoNumbers.get()) {
    l->gameObject().SetActive(true);
    l->SetText("");
  }
  SetText(t_info, "");
  // The old inventory is let go before the new one is made, so two never exist side by side, and a
  // failed lookup cannot leave the previous character's numbers behind.
  dummyInventory.reset();
  std::shared_ptr<CharacterData> shared;
  // The factory wants a shared pointer while the caller has only a reference, so the same
  // character is looked up again by its id.
  if (DataManager* data = DataManager::Instance) data->TryGetCharacterData(character.eCharacter, shared);
  if (shared && makeDummyInventory) dummyInventory = makeDummyInventory(shared);
  SetText(t_title, titleStringCharacters);
  std::string names, numbers;
  for (const auto& [stat, negative] : CharacterStats(character)) {
    // Without an inventory the base value stands in; it then equals the base below, so no bracket
    // is added to any row.
    const float value =
        dummyInventory ? dummyInventory->GetRawStat(stat) : PlayerStatsNew::GetBaseValue(stat);
    std::string text = StatUtility::FormatStat(stat, value, false);
    // The first modifier of this stat is the one quoted in the bracket, even if the character has
    // several.
    const StatModifier* own = nullptr;
    for (const auto& m : character.statModifiers)
      if (m && m->stat == stat) {
        own = m.get();
        break;
      }
    // The bracket explains a difference, so it needs one: a raw 120 against a base of 100 gets it,
    // a raw 100 does not.
    if (own && value != PlayerStatsNew::GetBaseValue(stat)) {
      const std::string& c =
          negative ? MyColorUtility::negativeColorString : MyColorUtility::positiveColorString;
      text +=
          " <color=" + c + ">(" +
          StatUtility::EncapsulateNumber(
              StatUtility::GetModificationString(own->modifyType, stat, own->modification, false, true), c) +
          ")</color>";
    }
    // Names and numbers go to two labels side by side. Each stat must add exactly one line to
    // both, or the rows no longer match.
    names += Tooltip::GetTooltipString(stat, "#FFFFFF") + ": \n";
    numbers += text + "\n";
  }
  SetText(t_info, names);
  SetText(t_infoNumbers, numbers);
}

// ---- [Footer] -----------------------------------------------------------------------------------

void UnlocksFooter::Awake() {
  SetEmpty();
  UnlockContainer::A_Selected.Add(this, &UnlocksFooter::Refresh);
  MyButtonUnlock::A_Clicked.Add(this, &UnlocksFooter::OnUnlockClicked);
  if (ButtonNavigationSelectionOnly* tabs = tabNavigation.get()) {
    tabs->A_ButtonSelected.Add(this, &UnlocksFooter::OnTabSelected);
    // Kept apart from the public handle so that OnDestroy leaves the very object it joined, even
    // if the handle has been pointed elsewhere since.
    subscribedTabs_ = tabs;
  }
}

void UnlocksFooter::OnDestroy() {
  UnlockContainer::A_Selected.Remove(this, &UnlocksFooter::Refresh);
  MyButtonUnlock::A_Clicked.Remove(this, &UnlocksFooter::OnUnlockClicked);
  if (ButtonNavigationSelectionOnly* tabs = subscribedTabs_.get())
    tabs->A_ButtonSelected.Remove(this, &UnlocksFooter::OnTabSelected);
}

// Forgetting the last tile matters as much as clearing the texts: without one, TryBuyUnlockable
// has nothing to buy.
void UnlocksFooter::SetEmpty() {
  lastSelected = nullptr;
  SetText(t_unlockName, "");
  SetText(t_unlockDescription, "");
  ShowComponent(t_unlockDescription, false);
  if (UnlockContainer* tile = unlockContainer.get()) tile->SetEmpty();
  Show(buyContainer, false);
  ShowComponent(requirementsContainer, false);
  ShowComponent(extraInformation, false);
  ShowComponent(t_suggestedBy, false);
}

void UnlocksFooter::Refresh(UnlockContainer* tile) {
  if (!tile) return;
  // The footer's own tile is a tile too: selecting it changes nothing.
  if (tile == unlockContainer.get()) return;
  lastSelected = tile;
  const UnlockableBase* u = tile->unlockable;
  if (UnlockContainer* big = unlockContainer.get()) big->Set(u);
  const bool available = u && !tile->fullGameOnly;
  const bool owned = available && tile->isUnlocked && tile->isPurchased;
  SetText(t_unlockName, available ? u->GetName() : std::string("???"));
  ShowComponent(t_unlockDescription, owned);
  SetText(t_unlockDescription, owned ? u->GetDescription() : std::string());
  Show(buyContainer, available && tile->isUnlocked && !tile->isPurchased);
  SetText(t_buyPrice, available ? SilverPrice(u->GetPrice()) : std::string());
  if (RequirementsContainer* req = requirementsContainer.get()) {
    const bool rows = available && !owned;
    req->gameObject().SetActive(rows);
    if (rows) {
      req->Set(u);
      engine::RectTransform* rect = req->GetComponent<engine::RectTransform>();
      // Comes after Set, which would turn the bar on again. Once unlocked, the progress is
      // complete and the smaller layout makes room for the buy area.
      if (tile->isUnlocked) req->HideBar();
      if (rect) {
        rect->anchoredPosition = tile->isUnlocked ? reqContainerPosSmall : reqContainerPosDefault;
        rect->sizeDelta = tile->isUnlocked ? reqContainerScaleSmall : reqContainerScaleDefault;
      }
    }
  }
  if (UnlocksExtraInformation* extra = extraInformation.get()) {
    // Switched on for any owned unlockable, but TrySetInfo may hide it again if the kind has
    // nothing to add.
    extra->gameObject().SetActive(owned);
    if (owned) extra->TrySetInfo(u);
  }
  const bool author = owned && !u->author.empty();
  ShowComponent(t_suggestedBy, author);
  SetText(t_suggestedBy, author ? LocalizationUtility::GetLocalizedString("Unlockables", "SUGGESTED_BY",
                                                                          {{"author", u->author}})
                                : std::string());
}

// A click on a tile does not buy: it moves the focus to the buy button, and only if that area is
// really visible. For locked or owned tiles the click has no effect here.
void UnlocksFooter::OnUnlockClicked(UnlockContainer*) {
  engine::GameObject* area = buyContainer.get();
  if (area && area->activeInHierarchy()) ButtonManager::ForceHoverButton(buyButton.get());
}

// Buys what the last selected tile shows. Each check leaves everything as it was, and a refused
// PurchaseUnlockable ends it before any event or redraw.
void UnlocksFooter::TryBuyUnlockable() {
  UnlockContainer* tile = lastSelected.get();
  const UnlockableBase* u = tile ? tile->unlockable : nullptr;
  if (!u || !tile->isUnlocked || !u->CanBuy()) return;
  ProgressionSaveFile* progression = LoadedProgression();
  if (!progression || !progression->PurchaseUnlockable(*u)) return;
  if (Window* w = parentWindow.get()) w->FindAllButtonsInWindow();
  A_Purchased.Raise(u);
  // The flags are renewed before the footer reads them; the other way round it would still offer
  // the purchase.
  tile->Set(u);
  // The buy area is hidden by the refresh that follows, so the focus goes back to the tile first
  // and is not left on a hidden button.
  if (MyButton* b = tile->GetComponent<MyButton>()) ButtonManager::ForceHoverButton(b);
  Refresh(tile);
}

// ---- [Window] -----------------------------------------------------------------------------------

void UnlocksUi::Awake() {
  if (ProgressionSaveFile* progression = LoadedProgression()) progression->menuMeta.hasVisitedUnlocks = true;
  // The prefab is itself a visible tile in the scene, so it becomes tile 0 and copies are only
  // made from the second one on.
  if (UnlockContainer* own =
          unlockContainerPrefab ? unlockContainerPrefab->GetComponent<UnlockContainer>() : nullptr)
    if (unlockContainers.empty()) unlockContainers.push_back(own);
  if (ButtonNavigationSelectionOnly* tabs = tabButtons.get()) {
    tabs->A_ButtonSelected.Add(this, &UnlocksUi::OnTabSelected);
    subscribedTabs_ = tabs;
  }
  UnlockContainer::A_RemovedAlert.Add(this, &UnlocksUi::UpdateExclamationMarks);
}

void UnlocksUi::OnDestroy() {
  if (ButtonNavigationSelectionOnly* tabs = subscribedTabs_.get())
    tabs->A_ButtonSelected.Remove(this, &UnlocksUi::OnTabSelected);
  UnlockContainer::A_RemovedAlert.Remove(this, &UnlocksUi::UpdateExclamationMarks);
}

// The index is the tab's position, which must match the enum's order. An index outside it matches
// no case and gives an empty list, as does missing data.
std::vector<const UnlockableBase*> UnlocksUi::CategoryList(int index) {
  std::vector<const UnlockableBase*> list;
  DataManager* data = DataManager::Instance;
  if (!data) return list;
  switch (static_cast<Category>(index)) {
    case Category::Characters:
      Append(list, data->unsortedCharacterData);
      break;
    case Category::Weapons:
      Append(list, data->unsortedWeapons);
      break;
    case Category::Tomes:
      Append(list, data->unsortedTomes);
      break;
    case Category::Items:
      Append(list, data->unsortedItems);
      break;
    case Category::Hats:
      Append(list, data->unsortedHats);
      break;
  }
  return list;
}

void UnlocksUi::OnTabSelected(int index) {
  if (!DataManager::Instance || index < 0 || index > static_cast<int>(Category::Hats)) return;
  Refresh(CategoryList(index));
}

void UnlocksUi::Refresh(std::vector<const UnlockableBase*> list) {
  engine::GameObject* prefab = unlockContainerPrefab.get();
  if (!prefab) return;
  // Nulls must go before the sort, whose comparison calls into both elements.
  std::erase(list, nullptr);
  // Each kind sorts by its own order (items by rarity, hats by priority); a stable sort keeps the
  // authored order among equals.
  std::stable_sort(list.begin(), list.end(),
                   [](const UnlockableBase* a, const UnlockableBase* b) { return a->CompareTo(b) < 0; });
  if (unlockContainers.empty())
    if (UnlockContainer* own = prefab->GetComponent<UnlockContainer>()) unlockContainers.push_back(own);
  // Tiles are pooled and never destroyed: going from a tab with 30 entries to one with 10 hides
  // all 30, then shows the first 10 again.
  for (const auto& h : unlockContainers)
    if (UnlockContainer* tile = h.get()) tile->gameObject().SetActive(false);
  std::size_t slot = 0;
  engine::Transform* parent = contentParent ? contentParent.get() : prefab->transform().parent();
  for (const UnlockableBase* u : list) {
    // Skipped entries take no slot, so the shown tiles stay packed from 0.
    if (!u->isEnabled || !u->showInUnlocks) continue;
    if (slot >= unlockContainers.size()) {
      engine::GameObject* copy = engine::Instantiate(*prefab, parent);
      if (copy) MyButton::ListenAgainInCopy(*copy);
      UnlockContainer* tile = copy ? copy->GetComponent<UnlockContainer>() : nullptr;
      if (!tile) break;
      unlockContainers.push_back(tile);
    }
    UnlockContainer* tile = unlockContainers[slot++].get();
    if (!tile) continue;
    // Set comes before activation because OnEnable redraws whatever the tile holds, which would
    // still be the previous tab's unlockable.
    tile->Set(u);
    tile->gameObject().SetActive(true);
  }
  TabGridNavigation* grid = tabGridNavigation.get();
  ButtonNavigationSelectionOnly* tabs = tabButtons.get();
  if (grid && tabs)
    if (engine::Button* selected = tabs->GetSelectedButton()) grid->Set(selected);
  // Down from any tab leads into the list: to its first tile.
  engine::Button* first = slot > 0 && unlockContainers[0] ? unlockContainers[0]->button.get() : nullptr;
  // Only tabs with explicit navigation carry such links. With an empty list the target is null, so
  // no tab points at a hidden tile.
  if (tabs)
    for (const auto& h : tabs->buttons)
      if (MyButtonTabs* tab = h.get())
        if (engine::Button* b = tab->GetButton();
            b && b->navigation.mode == engine::Navigation::Mode::Explicit)
          b->navigation.selectOnDown = first;
}

// A tab's badge is lit as soon as one name in its category is marked new. Badges are matched to
// categories by position, so a new category needs its place in both this array and the loop's
// count.
void UnlocksUi::UpdateExclamationMarks() {
  ProgressionSaveFile* progression = LoadedProgression();
  if (!DataManager::Instance || !progression) return;
  const engine::Handle<engine::GameObject>* badges[] = {&exclChar, &exclWeapon, &exclTome, &exclItem,
                                                        &exclHats};
  for (int i = 0; i < 5; ++i) {
    bool any = false;
    for (const UnlockableBase* u : CategoryList(i))
      if (u && progression->newUnlockables.Contains(u->GetInternalName())) {
        any = true;
        break;
      }
    Show(*badges[i], any);
  }
}

void UnlocksUi::FocusCharacterPurchase(std::shared_ptr<const CharacterData> character) {
  ButtonNavigationSelectionOnly* tabs = tabButtons.get();
  if (!tabs || !character) return;
  // Has to come first: the search below relies on the tiles having been filled with characters.
  tabs->ButtonPressed(static_cast<int>(Category::Characters), true);
  for (const auto& h : unlockContainers) {
    UnlockContainer* tile = h.get();
    // Hidden tiles still hold the unlockable they last showed, so inactive ones are passed over.
    // If the character has no shown tile, the tab changes but no focus is forced.
    if (!tile || !tile->gameObject().activeSelf() || tile->unlockable != character.get()) continue;
    if (MyButton* b = tile->GetComponent<MyButton>()) ButtonManager::ForceHoverButton(b);
    return;
  }
}

// Asks each tile's own active flag and not its parents', so the result is the same while the
// window around them is closed. The pointers belong to the scene, not to the caller.
std::vector<UnlockContainer*> UnlocksUi::ShownTiles() const {
  std::vector<UnlockContainer*> shown;
  for (const auto& h : unlockContainers)
    if (UnlockContainer* tile = h.get(); tile && tile->gameObject().activeSelf()) shown.push_back(tile);
  return shown;
}
