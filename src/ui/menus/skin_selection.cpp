#include "ui/menus/skin_selection.h"

#include "core/data/data_manager.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/progress_buttons.h"

bool SkinContainer::IsUnlocked() const { return skin && MyAchievements::IsUnlocked(skin.get(), nullptr); }

void SkinContainer::Set(std::shared_ptr<const SkinData> s, bool selected) {
  skin = std::move(s);
  if (engine::Image* icon = i_icon.get()) icon->sprite = skin ? FindMenuIcon(skin->GetIcon()) : nullptr;
  if (engine::GameObject* o = selectedOverlay.get()) o->SetActive(selected);
  if (engine::GameObject* o = lockedOverlay.get()) o->SetActive(!IsUnlocked());
}

void SkinSelection::SetCharacter(MyButtonCharacter* characterButton) {
  DataManager* data = DataManager::Instance;
  if (!characterButton || !characterButton->characterData || !data) return SetNotUnlocked();
  const ECharacter character = characterButton->characterData->eCharacter;
  engine::GameObject* prefab = skinContainerPrefab.get();
  if (!containersBuilt) {
    containersBuilt = true;
    if (SkinContainer* own = prefab ? prefab->GetComponent<SkinContainer>() : nullptr) skinContainers.push_back(own);
  }
  std::vector<std::shared_ptr<SkinData>>& skins = data->GetSkins(character);
  SaveManager* saves = SaveManager::Instance;
  const int saved = saves && saves->config ? saves->config->preferences.GetCharacterSkin(character) : 0;
  selectedContainer = nullptr;
  for (std::size_t i = 0; i < skins.size(); ++i) {
    if (i >= skinContainers.size()) {
      if (!prefab) break;
      engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform().parent());
      skinContainers.push_back(copy ? copy->GetComponent<SkinContainer>() : nullptr);
    }
    SkinContainer* c = skinContainers[i].get();
    if (!c) continue;
    c->gameObject().SetActive(true);
    const bool selected = static_cast<int>(i) == saved;
    c->Set(skins[i], selected);
    if (selected) selectedContainer = c;
  }
  for (std::size_t i = skins.size(); i < skinContainers.size(); ++i)
    if (SkinContainer* c = skinContainers[i].get()) c->gameObject().SetActive(false);
  if (SkinContainer* c = selectedContainer.get()) A_ForceSkinDisplay.Raise(c);
}

void SkinSelection::SetNotUnlocked() {
  for (const auto& h : skinContainers)
    if (SkinContainer* c = h.get()) c->gameObject().SetActive(false);
}

void SkinSelection::EnableNavigation(engine::Selectable* backButton) {
  for (const auto& h : skinContainers) {
    SkinContainer* c = h.get();
    if (!c) continue;
    if (auto* s = c->GetComponent<engine::Selectable>()) {
      s->navigation.mode = engine::Navigation::Mode::Explicit;
      s->navigation.selectOnUp = backButton;
    }
  }
}
