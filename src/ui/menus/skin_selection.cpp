/*
 * Shows a character's skins as a row of tiles, selects the stored one and lets unlocked skins be
 * bought for silver. Tiles report hovers through static events, and SkinSelection turns a hover
 * into a selection, saves it in the preferences if the skin is owned, and announces it through
 * A_ForceSkinDisplay. The lists skins and containers go together by index, though containers may
 * be longer, since spare tiles are hidden and reused. SetCharacter fills both lists before it
 * selects a tile and links the navigation.
 */
#include "ui/menus/skin_selection.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "engine/text/text.h"
#include "progression/my_achievements.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_navigation.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/ui_text_popup.h"

namespace {
void Show(const engine::Handle<engine::GameObject>& h, bool shown) {
  if (engine::GameObject* o = h.get()) o->SetActive(shown);
}
}  // namespace

// ---- [SkinContainer] ----

void SkinContainer::SetSkin(std::shared_ptr<const SkinData> s) {
  skin = std::move(s);
  // A missing skin counts as locked, so the later uses of skin behind this flag never touch a null
  // pointer.
  const bool unlocked = skin && MyAchievements::IsUnlocked(skin.get(), nullptr);
  if (engine::Image* i = skinIcon.get()) {
    i->gameObject().SetActive(unlocked);
    if (unlocked) i->sprite = FindMenuIcon(skin->GetIcon());
  }
  Show(locked, !unlocked);
  // A locked skin shows only its cover; the purchase overlay is for skins that are unlocked but
  // not yet owned.
  Show(purchaseOverlay, unlocked && NeedPurchase());
  if (engine::Label* l = t_price.get())
    l->SetText(unlocked ? engine::Format("<sprite name=silver> {0}", skin->GetPrice()) : std::string());
}

void SkinContainer::SetSelected(bool selected) {
  Show(notSelectedOverlay, !selected);
}

bool SkinContainer::IsLocked() const {
  // When there is a cover, its own active flag decides, so the answer is the state SetSkin last
  // drew. Only a tile without a cover asks the achievements.
  const engine::GameObject* cover = locked.get();
  if (cover) return cover->activeSelf();
  return !skin || !MyAchievements::IsUnlocked(skin.get(), nullptr);
}

bool SkinContainer::NeedPurchase() const {
  return skin && !MyAchievements::IsPurchased(skin.get());
}

void SkinContainer::ShowTip() {
  ToolTip* tip = ToolTip::Instance.get();
  engine::RectTransform* rect = GetComponent<engine::RectTransform>();
  if (!tip || !rect || !skin) return;
  std::string requirements;
  // Called for the text it writes into requirements; the result is not needed here.
  if (IsLocked()) MyAchievements::IsUnlocked(skin.get(), &requirements);
  tip->SetTip(IsLocked() ? requirements : skin->GetName(), *rect);
}

void SkinContainer::HideTip() {
  if (ToolTip* tip = ToolTip::Instance.get()) tip->HideTip();
}

void SkinContainer::StartHover() {
  isHovering = true;
  ShowTip();
  // A locked tile shows its tip but raises no A_Hover, so hovering it this way does not change the
  // selection.
  if (!IsLocked()) A_Hover.Raise(this);
}

void SkinContainer::StopHover() {
  isHovering = false;
  HideTip();
}

void SkinContainer::OnPointerEnter(engine::PointerEventData&) {
  A_HoverMouse.Raise(this);
  ShowTip();
}

void SkinContainer::OnPointerExit(engine::PointerEventData&) {
  HideTip();
  A_HoverMouseExit.Raise(this);
}

void SkinContainer::OnClick() {
  if (!skin) return;
  AlwaysUi* root = AlwaysUi::Instance;
  if (IsLocked()) {
    // A locked skin says how it opens; its quest is in the tip.
    if (UiTextPopup* popup = root ? root->UiTextPopup.get() : nullptr)
      popup->SetText(LocalizationUtility::GetLocalizedString("PopupText", "SKIN_LOCKED"),
                     transform().position(), engine::Color(1, 0, 0, 1), 1);
    return;
  }
  // An owned skin needs no click handling, as hovering already selects it.
  if (!NeedPurchase()) return;
  SaveManager* saves = SaveManager::Instance;
  ProgressionSaveFile* progression = saves && SaveManager::loaded ? saves->progression.get() : nullptr;
  if (!progression) return;
  const int price = skin->GetPrice();
  // Silver equal to the price is enough: 500 silver passes for a skin that costs 500.
  if (progression->silver < price) {
    if (UiTextPopup* popup = root ? root->UiTextPopup.get() : nullptr)
      popup->SetText(LocalizationUtility::GetLocalizedString("PopupText", "CANT_AFFORD"),
                     transform().position(), engine::Color(1, 0, 0, 1), 1);
    return;
  }
  DynamicWindows* windows = root ? root->dynamicWindows.get() : nullptr;
  if (!windows) return;
  // The prompt may be answered after this tile is gone, so the callback holds a handle. Nothing is
  // paid until ConfirmPurchase runs.
  engine::Handle<SkinContainer> self = this;
  windows->NewWindowPrompt("Skin", engine::Format("Purchase skin for <sprite name=silver> {0}?", price),
                           [self] {
                             if (SkinContainer* tile = self.get()) tile->ConfirmPurchase();
                           });
}

void SkinContainer::ConfirmPurchase() {
  SaveManager* saves = SaveManager::Instance;
  ProgressionSaveFile* progression = saves && SaveManager::loaded ? saves->progression.get() : nullptr;
  // The progression is looked up again because time has passed since the prompt opened, and the
  // tile changes only if the purchase succeeds.
  if (!skin || !progression || !progression->PurchaseUnlockable(*skin)) return;
  Show(purchaseOverlay, false);
  A_Purchased.Raise(skin.get());
  // Raising the hover again repeats the selection, and now that the skin is owned, its index is
  // stored in the preferences.
  A_Hover.Raise(this);
}

// ---- [SkinSelection] ----

void SkinSelection::Awake() {
  SkinContainer::A_Hover.Add(this, &SkinSelection::OnSkinHover);
  SkinContainer::A_HoverMouse.Add(this, &SkinSelection::OnSkinHoverMouse);
  SkinContainer::A_HoverMouseExit.Add(this, &SkinSelection::OnSkinHoverMouseExit);
}

void SkinSelection::OnDestroy() {
  SkinContainer::A_Hover.Remove(this, &SkinSelection::OnSkinHover);
  SkinContainer::A_HoverMouse.Remove(this, &SkinSelection::OnSkinHoverMouse);
  SkinContainer::A_HoverMouseExit.Remove(this, &SkinSelection::OnSkinHoverMouseExit);
}

void SkinSelection::SetCharacter(MyButtonCharacter* characterButton) {
  DataManager* data = DataManager::Instance;
  if (!characterButton || !characterButton->characterData || !data) return SetNotUnlocked();
  const ECharacter character = characterButton->characterData->eCharacter;
  // A character without skins (a content package may bring one) shows no tiles; asking the
  // registry for its list would fail.
  skins.clear();
  if (auto it = data->skinData.find(character); it != data->skinData.end()) {
    // This is a reference to the registry's own list, so the sort reorders it in place. The stored
    // skin index counts positions in this sorted order.
    std::vector<std::shared_ptr<SkinData>>& own = it->second;
    std::stable_sort(own.begin(), own.end(),
                     [](const auto& a, const auto& b) { return a->CompareTo(b.get()) < 0; });
    skins = own;
  }
  engine::GameObject* prefab = skinContainerPrefab.get();
  if (containers.empty() && prefab)
    if (SkinContainer* own = prefab->GetComponent<SkinContainer>()) containers.push_back(own);
  // The template is the first tile and copies are added only when there are too few. Going from a
  // character with three skins to one with five adds two tiles; a later one with two skins hides
  // three.
  while (prefab && containers.size() < skins.size()) {
    engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent());
    if (copy) MyButton::ListenAgainInCopy(*copy);
    SkinContainer* tile = copy ? copy->GetComponent<SkinContainer>() : nullptr;
    if (!tile) break;
    containers.push_back(tile);
  }
  for (std::size_t i = 0; i < containers.size(); ++i) {
    SkinContainer* tile = containers[i].get();
    if (!tile) continue;
    const bool shown = i < skins.size();
    tile->gameObject().SetActive(shown);
    if (!shown) continue;
    tile->SetSelected(false);
    tile->SetSkin(skins[i]);
  }
  // All shown tiles were just deselected, so there is no earlier selection left to switch off.
  previousSelected = nullptr;
  if (skins.empty()) return;
  SaveManager* saves = SaveManager::Instance;
  int index = saves && saves->config ? saves->config->preferences.GetCharacterSkin(character) : 0;
  // A stored index that no longer fits, such as 4 with three skins, falls back to the first skin,
  // and so does one whose skin is not owned.
  if (index < 0 || index >= static_cast<int>(skins.size())) index = 0;
  if (!MyAchievements::IsPurchased(skins[static_cast<std::size_t>(index)].get())) index = 0;
  SetCurrentlySelected(index, character);
  engine::Selectable* back = characterButton->GetButton();
  CreateNavigation(back);
}

void SkinSelection::SetNotUnlocked() {
  // The tiles are only hidden, ready for the next character.
  for (const auto& h : containers)
    if (SkinContainer* tile = h.get()) tile->gameObject().SetActive(false);
}

void SkinSelection::SetCurrentlySelected(int index, ECharacter character) {
  // Both lists are checked because a failed copy in SetCharacter can leave fewer tiles than skins.
  if (index < 0 || index >= static_cast<int>(skins.size()) || index >= static_cast<int>(containers.size()))
    return;
  currentlySelected = index;
  // Stored in the model only; the settings file takes it on its next save.
  if (MyAchievements::IsPurchased(skins[static_cast<std::size_t>(index)].get()))
    if (SaveManager* saves = SaveManager::Instance; saves && saves->config)
      saves->config->preferences.characterSkins.Set(character, index);
  // The old tile is switched off before the new one is switched on, so selecting the same tile
  // twice leaves it selected.
  if (SkinContainer* previous = previousSelected.get()) previous->SetSelected(false);
  SkinContainer* tile = containers[static_cast<std::size_t>(index)].get();
  if (!tile) return;
  tile->SetSelected(true);
  previousSelected = lastSelectedSkinContainer = tile;
  // Raised last, when the index and both tile handles already describe the new selection. An
  // unowned skin gets this far too: it is displayed but not stored.
  A_ForceSkinDisplay.Raise(tile);
}

void SkinSelection::OnSkinHover(SkinContainer* tile) {
  if (!tile) return;
  lastSelectedSkinContainer = tile;
  // The search stops at the shorter list, so a spare hidden tile is never matched to a skin.
  for (std::size_t i = 0; i < containers.size() && i < skins.size(); ++i)
    if (containers[i].get() == tile) {
      SetCurrentlySelected(static_cast<int>(i), tile->GetCharacter());
      break;
    }
  SetConfirmButtonNav();
}

void SkinSelection::OnSkinHoverMouseExit(SkinContainer*) {
  // The tile that was left does not matter: the last selected one is selected again, which also
  // raises A_ForceSkinDisplay again.
  if (SkinContainer* last = lastSelectedSkinContainer.get()) OnSkinHover(last);
}

void SkinSelection::CreateNavigation(engine::Selectable* backButton) {
  backButton_ = backButton;
  engine::Selectable* confirm = b_confirm ? b_confirm->GetButton() : nullptr;
  std::vector<SkinContainer*> shown = ShownTiles();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    engine::Button* b = shown[i]->GetButton();
    if (!b) continue;
    // With tiles A, B and C, left of A is the back button, B lies between A and C, and nothing is
    // right of C. Down leads to the confirm button from each of them.
    engine::Selectable* left = i == 0 ? backButton : shown[i - 1]->GetButton();
    engine::Selectable* right = i + 1 < shown.size() ? shown[i + 1]->GetButton() : nullptr;
    window_navigation::SetExplicit(*b, nullptr, confirm, left, right);
  }
  // SetCharacter selects its tile without going through OnSkinHover, so the confirm button's link
  // is set here.
  SetConfirmButtonNav();
}

void SkinSelection::SetConfirmButtonNav() {
  engine::Selectable* confirm = b_confirm ? b_confirm->GetButton() : nullptr;
  SkinContainer* selected = previousSelected.get();
  if (!confirm || !selected) return;
  // Up from the confirm button returns to the selected tile, so this has to run again after each
  // change of selection.
  confirm->navigation.selectOnUp = selected->GetButton();
}

std::vector<SkinContainer*> SkinSelection::ShownTiles() const {
  std::vector<SkinContainer*> out;
  // The tile's own active flag is tested, not that of its parents, so the result does not depend
  // on whether the window itself is showing.
  for (std::size_t i = 0; i < containers.size() && i < skins.size(); ++i)
    if (SkinContainer* tile = containers[i].get(); tile && tile->gameObject().activeSelf())
      out.push_back(tile);
  return out;
}
