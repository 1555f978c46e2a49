/*
 * Runs the character screen from two static events that carry a grid button, A_Select and
 * A_Confirm. CharacterMenu builds and wires the grid, answers a selection by offering either the
 * confirm or the purchase button, and answers a confirmation by moving the focus. CharacterDisplay
 * and CharacterInfoUI listen to A_Select on their own: the first has a PreviewModel rebuild its
 * body, head and hat, the second fills the text panel. These three don't call one another. Menu
 * and preview meet in the SaveManager preferences, where the selection is written and the saved
 * skin and hat are read.
 */
#include "ui/menus/character_menu.h"

#include <algorithm>
#include <string>

#include "core/data/data_manager.h"
#include "core/input/my_input_manager.h"
#include "core/stats/xp_utility.h"
#include "engine/text/text.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/hat_selection.h"
#include "ui/menus/navigation.h"
#include "ui/menus/progress_buttons.h"
#include "ui/menus/ranks.h"
#include "ui/menus/skin_selection.h"
#include "ui/menus/ui_text_popup.h"

namespace {
// Passes null through, so a missing button becomes an empty navigation target and callers need no
// check of their own.
engine::Selectable* SelectableOf(MyButton* b) {
  return b ? b->GetButton() : nullptr;
}
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void Text(const engine::Handle<engine::Label>& h, std::string_view s) {
  if (engine::Label* l = h.get()) l->SetText(s);
}
// Points into the config that SaveManager holds, so a write through it changes the live
// preferences at once. Null while there is no manager or no config, and callers must test for
// that.
Preferences* SavedPreferences() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? &saves->config->preferences : nullptr;
}
ProgressionSaveFile* Progression() {
  SaveManager* saves = SaveManager::Instance;
  return saves ? saves->progression.get() : nullptr;
}
}  // namespace

// ---- [CharacterMenu] ----
void CharacterMenu::Awake() {
  Window::Awake();
  TryInit();
}

// Tries the build again on every enable, because at Awake the data manager, prefab or grid parent
// may still be absent. Once the grid is built the repeated call returns early.
void CharacterMenu::OnEnable() {
  Window::OnEnable();
  TryInit();
}

void CharacterMenu::OnDestroy() {
  // The events are static and outlive this window. A subscription left behind would call into a
  // destroyed object.
  MyButtonCharacter::A_Select.Remove(this, &CharacterMenu::OnSelectCharacter);
  MyButtonCharacter::A_Confirm.Remove(this, &CharacterMenu::OnConfirmCharacter);
  Window::OnDestroy();
}

// Builds the grid once, as soon as its three needs are present; until then it returns without
// changing anything, so a later call can still succeed.
void CharacterMenu::TryInit() {
  DataManager* data = DataManager::Instance;
  engine::GameObject* prefab = characterPrefabUi.get();
  engine::Transform* parent = characterGridParent.get();
  if (characterButtonsBuilt || !data || !prefab || !parent) return;
  characterButtonsBuilt = true;
  characterButtons.clear();
  MyButtonCharacter* own = prefab->GetComponent<MyButtonCharacter>();
  if (!own) return;
  // The prefab is itself the first button, so copies are made from index 1 on. With 5 characters
  // there are 4 copies.
  characterButtons.push_back(own);
  // A copy of the registry's list, so sorting here leaves the registry's own order alone.
  std::vector<std::shared_ptr<CharacterData>> sorted = data->unsortedCharacterData;
  // Null entries go last, then the lower price comes first, then the lower sortingPriority.
  // Entries of price 100 with priority 2, price 0 with priority 5 and price 100 with priority 1
  // end up as 0, 100 (1), 100 (2). Full ties keep their registry order because the sort is stable.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (!a || !b) return static_cast<bool>(a) && !b;
    if (a->GetPrice() != b->GetPrice()) return a->GetPrice() < b->GetPrice();
    return a->sortingPriority < b->sortingPriority;
  });
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i >= characterButtons.size()) {
      engine::GameObject* copy = engine::Instantiate(*prefab, parent);
      // A failed copy still adds an empty handle. Button i must stay paired with sorted[i], and
      // the navigation computes rows and columns from the same index.
      characterButtons.push_back(copy ? copy->GetComponent<MyButtonCharacter>() : nullptr);
    }
    MyButtonCharacter* b = characterButtons[i].get();
    if (!b) continue;
    // Stays null for an empty or disabled entry. SetCharacter is still called with it, so the
    // button keeps its place in the grid and doesn't go on showing the character it was copied
    // with.
    std::shared_ptr<CharacterData> character;
    if (sorted[i] && sorted[i]->isEnabled) data->TryGetCharacterData(sorted[i]->eCharacter, character);
    b->SetCharacter(character);
  }
  // Has to follow the loop: the links between buttons are worked out from the complete list.
  FindAllButtonsInWindow();
  SetupButtonNavigation();
  // Makes the button of the saved character the window's start button. Without a match startBtn
  // keeps the value it had.
  if (Preferences* prefs = SavedPreferences())
    for (const auto& h : characterButtons)
      if (MyButtonCharacter* b = h.get();
          b && b->characterData && b->characterData->eCharacter == prefs->selectedCharacter)
        startBtn = b;
  // A flag separate from characterButtonsBuilt, which is public: if that one is reset to rebuild
  // the grid, the handlers are not added a second time.
  if (!subscribed_) {
    subscribed_ = true;
    MyButtonCharacter::A_Select.Add(this, &CharacterMenu::OnSelectCharacter);
    MyButtonCharacter::A_Confirm.Add(this, &CharacterMenu::OnConfirmCharacter);
  }
}

// Links the buttons as rows of four by index arithmetic. With 10 buttons, button 5 leads up to 1,
// down to 9, left to 4 and right to 6. Button 7 ends its row and has no right neighbour, while 8
// has none below because index 12 is out of range.
void CharacterMenu::SetupButtonNavigation() {
  const int n = static_cast<int>(characterButtons.size());
  // Turns an index outside the grid, or an empty slot, into null, so the links below need no
  // bounds checks.
  auto at = [&](int i) -> engine::Selectable* {
    return i >= 0 && i < n ? SelectableOf(characterButtons[static_cast<std::size_t>(i)].get()) : nullptr;
  };
  for (int i = 0; i < n; ++i) {
    engine::Selectable* s = at(i);
    if (!s) continue;
    engine::Navigation nav = s->navigation;
    nav.mode = engine::Navigation::Mode::Explicit;
    // Buttons 0 to 3 form the top row and lead up to the back button.
    nav.selectOnUp = i > 3 ? at(i - 4) : SelectableOf(b_back.get());
    nav.selectOnDown = at(i + 4);
    nav.selectOnLeft = i % 4 != 0 ? at(i - 1) : nullptr;
    nav.selectOnRight = i % 4 != 3 ? at(i + 1) : nullptr;
    s->navigation = nav;
  }
}

// Puts the window in the state that fits the character: locked shows a disabled confirm button,
// unlocked but unbought shows purchase in its place, and bought shows a usable confirm button. The
// event reaches inactive windows too, hence the isActiveAndEnabled test.
void CharacterMenu::OnSelectCharacter(MyButtonCharacter* characterButton) {
  if (!characterButton || !isActiveAndEnabled()) return;
  selectedButton = characterButton;
  if (engine::Selectable* confirm = SelectableOf(b_confirm.get())) {
    if (engine::Selectable* hats = SelectableOf(b_hats.get())) confirm->navigation.selectOnDown = hats;
    confirm->navigation.selectOnLeft = characterButton->GetButton();
  }
  // A selection means the focus is in the grid again, which ends the stage that OnConfirmCharacter
  // began.
  if (BackEscape* back = windowBackEscape.get()) back->SetEnabled(true);
  // Back to the basic layout first, since the previous selection may have left purchase showing
  // and confirm hidden. The branches below change just what differs from it.
  if (MyButton* p = b_purchase.get()) p->gameObject().SetActive(false);
  if (MyButton* c = b_confirm.get()) c->gameObject().SetActive(true);
  const CharacterData* character = characterButton->characterData.get();
  const bool unlocked = character && MyAchievements::IsUnlocked(character, nullptr);
  if (!unlocked) {
    if (MyButton* c = b_confirm.get()) c->SetInteractable(false);
  } else if (MyAchievements::IsPurchased(character)) {
    if (MyButton* c = b_confirm.get()) c->SetInteractable(true);
  } else {
    if (MyButton* p = b_purchase.get()) p->gameObject().SetActive(true);
    if (MyButton* c = b_confirm.get()) c->gameObject().SetActive(false);
  }
  // A locked character leaves selectedCharacter as it was, so the line below then writes the
  // earlier choice to the preferences again. The unlocked test also guarantees that character is
  // not null here.
  if (unlocked) selectedCharacter = character->eCharacter;
  if (Preferences* prefs = SavedPreferences()) prefs->selectedCharacter = selectedCharacter;
}

// Moves the focus out of the grid for a usable character, or shows the reason in red at the button
// for one that can't be used. It relies on OnSelectCharacter having run before, because the
// visibility of the purchase button decides where the focus goes.
void CharacterMenu::OnConfirmCharacter(MyButtonCharacter* characterButton) {
  if (!characterButton || !isActiveAndEnabled()) return;
  if (characterButton->canUseCharacter) {
    MyButton* purchase = b_purchase.get();
    if (purchase && purchase->gameObject().activeInHierarchy()) {
      ButtonManager::ForceHoverButton(purchase);
    } else {
      ButtonManager::ForceHoverButton(b_confirm.get());
      // The focus is in the stat window now: the confirm button leads up into the skin row, down to
      // the hats and back left to the character.
      EnableNavigationStatWindow();
    }
    characterButton->StartHover();
    // Kept after the hover calls, because OnSelectCharacter switches this handler on and a
    // selection raised later would undo it. While it is off, Update handles cancel.
    if (BackEscape* back = windowBackEscape.get()) back->SetEnabled(false);
    selectedButton = characterButton;
    return;
  }
  if (AlwaysUi* root = AlwaysUi::Instance)
    if (UiTextPopup* popup = root->UiTextPopup.get())
      popup->SetText(characterButton->cantUseCharacterReason, characterButton->transform().position(),
                     engine::Color(1, 0, 0, 1), 1);
}

void CharacterMenu::BuyCharacter() {
  MyButtonCharacter* selected = selectedButton.get();
  UnlocksUi* shop = shopUi.get();
  // All three are checked before anything happens, so the tab isn't switched without a character
  // to focus. Calling an empty std::function would throw.
  if (!mainMenu || !shop || !selected) return;
  // The tab is opened first and the shop is then pointed at the character.
  mainMenu();
  shop->FocusCharacterPurchase(selected->characterData);
}

void CharacterMenu::DisableNavigationStatWindow() {
  if (engine::Selectable* confirm = SelectableOf(b_confirm.get()))
    confirm->navigation.mode = engine::Navigation::Mode::None;
}

// Undoes DisableNavigationStatWindow by setting the mode back to Explicit, and aims the links at
// the current selectedButton, so that must be set to the wanted character beforehand.
void CharacterMenu::EnableNavigationStatWindow() {
  engine::Selectable* confirm = SelectableOf(b_confirm.get());
  if (!confirm) return;
  confirm->navigation.mode = engine::Navigation::Mode::Explicit;
  confirm->navigation.selectOnDown = SelectableOf(b_hatPrev.get());
  confirm->navigation.selectOnLeft = SelectableOf(selectedButton.get());
  if (SkinSelection* skins = skinSelection.get(); skins && selectedButton)
    skins->EnableNavigation(SelectableOf(selectedButton.get()));
}

// Cancel is handled here just while the back handler is off, that is after a confirmation. With
// the handler on, the same press would otherwise both leave the window and move the focus.
void CharacterMenu::Update() {
  Window::Update();
  BackEscape* back = windowBackEscape.get();
  if (back && !back->enabled() && MyInputManager::GetButtonDown(MyInputManager::UICancel))
    ButtonManager::ForceHoverButton(selectedButton.get());
}

// ---- [PreviewModel] ----
engine::Color PreviewModel::ColorOf(const SkinData* s) {
  // No skin, or a skin type without an entry in skinTypeColors, gives the default colour. If a
  // type is listed twice the first entry wins.
  if (!s) return defaultColor;
  for (const auto& [type, color] : skinTypeColors)
    if (type == s->skinType) return color;
  return defaultColor;
}

engine::Material* PreviewModel::Paint(engine::GameObject& part, engine::Color c) {
  auto* r = part.GetComponent<engine::MeshRenderer>();
  if (!r) return nullptr;
  engine::Material* m = r->material();
  if (m) m->SetColor(c);
  return m;
}

void PreviewModel::SetCharacter(std::shared_ptr<const CharacterData> data) {
  // The parts and the hat are children of the model's root and go with it, so the handles are all
  // cleared together before a new build.
  if (engine::GameObject* old = model.get()) engine::DestroyImmediate(old);
  model = body = head = hatObject = nullptr;
  character = std::move(data);
  skin = nullptr;
  hat = nullptr;
  idle = false;
  // Without a character the preview stays empty, and HasModel then reports false.
  if (!character) return;
  engine::Material* base = engine::Material::Create("Quillrun/Standard");
  auto part = [&](const char* name, engine::PrimitiveType type, engine::Transform* parentT) {
    engine::GameObject* go = engine::GameObject::Create(name, parentT);
    go->SetLayer(gameObject().layer());
    go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(type);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(base);
    return go;
  };
  engine::GameObject* root = engine::GameObject::Create("PreviewModel", &transform());
  root->SetLayer(gameObject().layer());
  model = root;
  // A collider height of zero or less falls back to 1.7. The body's centre is then at 0.68, the
  // head's at 1.53, and SetHat puts a hat without its own orientation at 1.785.
  const float height = character->colliderHeight > 0 ? character->colliderHeight : 1.7f;
  engine::GameObject* b = part("Body", engine::PrimitiveType::Capsule, &root->transform());
  b->transform().SetLocalPosition({0, height * 0.4f, 0});
  b->transform().SetLocalScale({character->colliderWidth * 2, height * 0.4f, character->colliderWidth * 2});
  body = b;
  engine::GameObject* h = part("Head", engine::PrimitiveType::Sphere, &root->transform());
  h->transform().SetLocalPosition({0, height * 0.9f, 0});
  h->transform().SetLocalScale(engine::Vector3::one * (height * 0.25f));
  head = h;
  DataManager* registry = DataManager::Instance;
  Preferences* prefs = SavedPreferences();
  // A character without skins shows in the default colour.
  std::shared_ptr<SkinData> saved;
  // Checks that the character has a non-empty skin list before asking for the saved skin. Without
  // preferences skin 0 is asked for.
  if (registry && registry->skinData.count(character->eCharacter) &&
      !registry->skinData[character->eCharacter].empty())
    saved =
        registry->GetSkin(character->eCharacter, prefs ? prefs->GetCharacterSkin(character->eCharacter) : 0);
  // Needs body and head in place, since it paints them through their handles. The hat comes after
  // the root exists, as SetHat returns early without one.
  SetSkin(saved);
  if (registry && prefs) SetHat(registry->GetHat(prefs->GetCharacterHat(character->eCharacter)));
}

void PreviewModel::SetSkin(std::shared_ptr<const SkinData> s) {
  skin = std::move(s);
  const engine::Color c = ColorOf(skin.get());
  if (engine::GameObject* b = body.get()) Paint(*b, c);
  if (engine::GameObject* h = head.get()) Paint(*h, c);
}

// Replaces the hat object on the current model; null just takes the old one off. The hat is
// remembered even when there is no model, but then nothing is built.
void PreviewModel::SetHat(std::shared_ptr<const HatData> h) {
  if (engine::GameObject* old = hatObject.get()) engine::DestroyImmediate(old);
  hatObject = nullptr;
  hat = std::move(h);
  engine::GameObject* root = model.get();
  if (!hat || !root || !character) return;
  engine::GameObject* go = engine::GameObject::Create("Hat_" + hat->name, &root->transform());
  go->SetLayer(gameObject().layer());
  go->AddComponent<engine::MeshFilter>()->sharedMesh =
      engine::Mesh::GetPrimitive(engine::PrimitiveType::Cylinder);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Quillrun/Standard"));
  const float height = character->colliderHeight > 0 ? character->colliderHeight : 1.7f;
  engine::Vector3 pos{0, height * 1.05f, 0}, rot, scale{0.35f, 0.12f, 0.35f};
  // An orientation for this character replaces position and rotation outright, but its scale
  // multiplies the base size. A scale of (2, 1, 2) gives (0.7, 0.12, 0.7).
  if (const HatOrientation* o = hat->GetOrientation(character->eCharacter)) {
    pos = o->pos;
    rot = o->rot;
    scale = engine::Vector3::Scale(o->scale, scale);
  }
  go->transform().SetLocalPosition(pos);
  go->transform().SetLocalRotation(engine::Quaternion::Euler(rot.x, rot.y, rot.z));
  go->transform().SetLocalScale(scale);
  Paint(*go, hatColor);
  hatObject = go;
}

void PreviewModel::SetMaterial(engine::Material* material) {
  for (engine::Renderer* r : Parts()) r->SetSharedMaterials(std::span<engine::Material* const>(&material, 1));
}

// Collects the parts that exist at the moment of the call, so a model without a hat yields two
// renderers. SetMaterial reaches the parts through this list, and a part added later is not
// covered by an earlier call.
std::vector<engine::Renderer*> PreviewModel::Parts() const {
  std::vector<engine::Renderer*> out;
  for (const auto* h : {&body, &head, &hatObject})
    if (engine::GameObject* g = h->get())
      if (auto* r = g->GetComponent<engine::MeshRenderer>()) out.push_back(r);
  return out;
}

// ---- [CharacterDisplay] ----
void CharacterDisplay::Start() {
  if (subscribed_) return;
  subscribed_ = true;
  // OnCharacterSelected is overloaded, and the cast picks the version that takes a button.
  // OnDestroy has to name the same one to remove it.
  MyButtonCharacter::A_Select.Add(this, static_cast<void (CharacterDisplay::*)(MyButtonCharacter*)>(
                                            &CharacterDisplay::OnCharacterSelected));
  SkinContainer::A_Hover.Add(this, &CharacterDisplay::OnSkinSelected);
  SkinContainer::A_HoverMouse.Add(this, &CharacterDisplay::OnSkinSelected);
  SkinSelection::A_ForceSkinDisplay.Add(this, &CharacterDisplay::OnSkinSelected);
  HatSelection::A_HatChanged.Add(this, &CharacterDisplay::OnHatChanged);
  HatSelection::A_HatHover.Add(this, &CharacterDisplay::OnHatHover);
}

void CharacterDisplay::OnDestroy() {
  MyButtonCharacter::A_Select.Remove(this, static_cast<void (CharacterDisplay::*)(MyButtonCharacter*)>(
                                               &CharacterDisplay::OnCharacterSelected));
  SkinContainer::A_Hover.Remove(this, &CharacterDisplay::OnSkinSelected);
  SkinContainer::A_HoverMouse.Remove(this, &CharacterDisplay::OnSkinSelected);
  SkinSelection::A_ForceSkinDisplay.Remove(this, &CharacterDisplay::OnSkinSelected);
  HatSelection::A_HatChanged.Remove(this, &CharacterDisplay::OnHatChanged);
  HatSelection::A_HatHover.Remove(this, &CharacterDisplay::OnHatHover);
}

void CharacterDisplay::OnCharacterSelected(MyButtonCharacter* btn) {
  if (btn) OnCharacterSelected(btn->data);
}

void CharacterDisplay::OnCharacterSelected(std::shared_ptr<const CharacterData> characterData) {
  if (!characterData) return;
  const CharacterData* shown = currentCharacter.get();
  // Selecting the shown character again keeps the model, and with it the rotation and any skin or
  // hat being previewed. A disabled character is stored as null, so it doesn't match here and runs
  // through the rest each time.
  if (shown && shown == characterData.get()) return;
  currentCharacter = characterData->isEnabled ? characterData : nullptr;
  PreviewModel* r = playerRenderer.get();
  if (!r) return;
  r->SetCharacter(currentCharacter);
  r->SetIdle();
  // Starts a new character at the same angle, whatever turn the previous one was left with.
  r->transform().SetLocalRotation(engine::Quaternion::Euler(0, 180, 0));
  // Must come after SetCharacter, which creates new parts with their own material and colours. The
  // locked material then covers them, hat included.
  if (currentCharacter && !MyAchievements::IsUnlocked(currentCharacter.get(), nullptr))
    if (engine::Material* locked = lockedMaterial.get()) r->SetMaterial(locked);
}

void CharacterDisplay::OnSkinSelected(SkinContainer* skinContainer) {
  // Hovering a locked skin leaves the preview as it is.
  if (!skinContainer || !skinContainer->IsUnlocked()) return;
  PreviewModel* r = playerRenderer.get();
  if (r && r->HasModel()) r->SetSkin(skinContainer->skin);
}

// Goes back to the saved hat of the shown character, which also ends a hover preview. If
// preferences or data are missing the hat is removed.
void CharacterDisplay::OnHatChanged() {
  PreviewModel* r = playerRenderer.get();
  Preferences* prefs = SavedPreferences();
  DataManager* data = DataManager::Instance;
  if (!r || !currentCharacter) return;
  r->SetHat(prefs && data ? data->GetHat(prefs->GetCharacterHat(currentCharacter->eCharacter)) : nullptr);
}

// Shows a hat without saving it. The raw pointer is looked up again by eHat because PreviewModel
// keeps a shared pointer; a null hat clears the head.
void CharacterDisplay::OnHatHover(const HatData* hatData) {
  PreviewModel* r = playerRenderer.get();
  if (!r) return;
  std::shared_ptr<const HatData> hat;
  if (DataManager* data = DataManager::Instance; data && hatData) hat = data->GetHat(hatData->eHat);
  r->SetHat(hat);
}

// ---- [CharacterInfoUI] ----
void CharacterInfoUI::Awake() {
  MyButtonCharacter::A_Select.Add(this, &CharacterInfoUI::OnCharacterSelected);
}

void CharacterInfoUI::OnDestroy() {
  MyButtonCharacter::A_Select.Remove(this, &CharacterInfoUI::OnCharacterSelected);
}

// Fills the panel from three flags that build on one another. A null character counts as locked
// and hidden, and purchased implies unlocked, so the branches that read c can do so without
// testing it again.
void CharacterInfoUI::OnCharacterSelected(MyButtonCharacter* btn) {
  if (!btn) return;
  const CharacterData* c = btn->characterData.get();
  const bool locked = !c || !MyAchievements::IsUnlocked(c, nullptr);
  const bool purchased = !locked && MyAchievements::IsPurchased(c);
  const bool hidden = !c || (locked && c->IsBlackedOutInCharacterSelectionScreen());
  Text(t_name, hidden ? std::string("??") : c->GetName());
  if (engine::Label* d = t_description.get()) {
    d->gameObject().SetActive(purchased);
    // The text is set for an unlocked character that isn't bought yet as well, but the label is
    // active for bought ones alone.
    d->SetText(locked ? std::string() : c->GetDescription());
  }
  if (RequirementsContainer* req = reqContainer.get()) {
    req->gameObject().SetActive(!purchased && !hidden);
    if (!purchased && c) req->Set(c);
  }
  if (engine::Image* portrait = i_character.get()) {
    const MenuIcons* icons = MenuIcons::Get();
    portrait->sprite = locked ? (icons ? icons->questionMark : nullptr) : FindMenuIcon(c->GetIcon());
  }
  const bool weapon = !locked && c->weapon;
  Text(t_weaponName, weapon ? c->weapon->GetName() : std::string("???"));
  Text(t_weaponDesc, weapon ? c->weapon->GetDescription() : std::string("???"));
  if (engine::Image* w = i_weapon.get()) w->sprite = weapon ? FindMenuIcon(c->weapon->GetIcon()) : nullptr;
  const bool passive = !locked && c->passive;
  Text(t_passiveName, passive ? c->passive->GetName() : std::string("???"));
  Text(t_passiveDesc, passive ? c->passive->GetDescription() : std::string("???"));
  if (engine::Image* p = i_passive.get()) {
    p->gameObject().SetActive(passive);
    p->sprite = passive ? FindMenuIcon(c->passive->icon) : nullptr;
  }

  ProgressionSaveFile* progression = Progression();
  // Past this test c is known to be non-null, because a missing character is locked.
  if (locked || !progression) {
    Text(t_rank, "");
    Text(t_runs, "");
    Show(star.get(), false);
  } else {
    CharacterProgression& cp = progression->GetCharacterProgression(c->eCharacter);
    const int rank = c->GetDisplayRank();
    const engine::Sprite *frame = nullptr, *icon = nullptr;
    engine::Color rankColor, frameColor;
    // Fills the two sprites and two colours passed in, which are then copied to the images that
    // exist.
    Ranks::GetRankTextures(rank, frame, icon, rankColor, frameColor);
    if (engine::Image* f = i_rankFrame.get()) {
      f->sprite = frame;
      f->color = frameColor;
    }
    if (engine::Image* i = i_rankIcon.get()) {
      i->sprite = icon;
      i->color = rankColor;
    }
    Text(t_rank, LocalizationUtility::GetLocalizedString("Other", "RANK", "Rank", false) + " " +
                     std::to_string(rank));
    Text(t_runs, std::to_string(cp.numRuns) + " " +
                     LocalizationUtility::GetLocalizedString("Other", "RUNS", "Runs", false));
    Show(star.get(), cp.HasStar());
    // The progress is used as the bar's horizontal scale, so a value of 0.25 draws it at a quarter
    // of its full width.
    if (engine::Image* bar = progressBar.get())
      bar->transform().SetLocalScale({XpUtility::CurrentLevelProgress(cp.xp), 1, 1});
  }
  if (SkinSelection* skins = skinSelection.get()) {
    if (locked)
      skins->SetNotUnlocked();
    else
      skins->SetCharacter(btn);
  }
}
