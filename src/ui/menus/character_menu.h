#pragma once
// The character window of the main menu: a grid of character buttons (4 columns, in price order),
// a turning 3D preview with skin and hat, the information panel with rank, runs and skins, and the
// confirm, purchase, back and hat buttons. Selecting a character makes it the next run's
// (CharacterMenu::selectedCharacter, which the player's spawn reads) and the saved preference,
// written to disk when the menu moves on to map selection.
//
// Focus has two stages: the grid (the back handler on, so cancel leaves the window) and, after a
// confirmation, the confirm or purchase button (the back handler off, cancel returns to the grid).
#include <functional>
#include <memory>
#include <vector>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/enums/character.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/framework/window_manager.h"

class BackEscape;
class MyButtonCharacter;
class SkinSelection;
class SkinContainer;
class RequirementsContainer;
class UnlocksUi;
class StatContainer;

class CharacterMenu : public Window {
 public:
  static inline ECharacter selectedCharacter = ECharacter::Fox;

  engine::Handle<BackEscape> windowBackEscape;
  engine::Handle<engine::Transform> characterGridParent;
  engine::Handle<engine::GameObject> characterPrefabUi;  // itself button 0
  engine::Handle<MyButton> b_confirm, b_purchase, b_back, b_hatPrev;
  std::vector<engine::Handle<MyButtonCharacter>> characterButtons;
  bool characterButtonsBuilt = false;
  engine::Handle<SkinSelection> skinSelection;
  engine::Handle<MyButton> b_hats;
  engine::Handle<MyButtonCharacter> selectedButton;
  // The main menu's way to its unlocks tab (set by the main menu; GoToUnlocks).
  std::function<void()> mainMenu;
  engine::Handle<UnlocksUi> shopUi;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;

  void TryInit();
  void SetupButtonNavigation();
  void OnSelectCharacter(MyButtonCharacter* characterButton);
  void OnConfirmCharacter(MyButtonCharacter* characterButton);
  void BuyCharacter();
  void DisableNavigationStatWindow();
  void EnableNavigationStatWindow();

 private:
  bool subscribed_ = false;
};

// The model a preview shows. The player's renderer (above the menus) completes it; this least form
// builds the character from primitives in its skin's colour and puts the hat on the head.
class PreviewModel : public engine::Component {
 public:
  // Colours from content (content/data/preview_model.json): per skin type, and the hat's.
  static inline std::vector<std::pair<ESkinType, engine::Color>> skinTypeColors;
  static inline engine::Color defaultColor{0.75f, 0.75f, 0.75f, 1};
  static inline engine::Color hatColor{0.35f, 0.2f, 0.1f, 1};

  std::shared_ptr<const CharacterData> character;
  std::shared_ptr<const SkinData> skin;
  std::shared_ptr<const HatData> hat;
  engine::Handle<engine::GameObject> model, body, head, hatObject;
  bool idle = false;

  // Rebuilds the model with the saved skin and hat of that character (none: no model).
  virtual void SetCharacter(std::shared_ptr<const CharacterData> data);
  virtual void SetIdle() { idle = true; }
  virtual void SetSkin(std::shared_ptr<const SkinData> s);
  virtual void SetHat(std::shared_ptr<const HatData> h);
  // Every part of the model drawn with one material.
  virtual void SetMaterial(engine::Material* material);
  virtual bool HasModel() const { return model.get() != nullptr; }
  // The renderers of every part of the model.
  virtual std::vector<engine::Renderer*> Parts() const;
  static engine::Color ColorOf(const SkinData* s);

 private:
  engine::Material* Paint(engine::GameObject& part, engine::Color c);
};

class CharacterDisplay : public engine::Component {
 public:
  engine::Handle<PreviewModel> playerRenderer;
  std::shared_ptr<const CharacterData> currentCharacter;
  engine::Handle<engine::Material> lockedMaterial;

  void Start() override;
  void OnDestroy() override;
  void OnCharacterSelected(MyButtonCharacter* btn);
  void OnCharacterSelected(std::shared_ptr<const CharacterData> characterData);
  void OnSkinSelected(SkinContainer* skinContainer);
  void OnHatChanged();
  void OnHatHover(const HatData* hatData);

 private:
  bool subscribed_ = false;
};

class CharacterInfoUI : public engine::Component {
 public:
  engine::Handle<engine::Label> t_name, t_description, t_weaponName, t_weaponDesc, t_passiveName, t_passiveDesc;
  engine::Handle<engine::Image> i_weapon, i_passive;
  engine::Handle<SkinSelection> skinSelection;
  engine::Handle<RequirementsContainer> reqContainer;
  engine::Handle<engine::Label> t_rank, t_runs;
  engine::Handle<engine::Image> i_rankFrame, i_rankIcon, progressBar, i_character;
  engine::Handle<engine::GameObject> star;

  void Awake() override;
  void OnDestroy() override;
  void OnCharacterSelected(MyButtonCharacter* btn);
};

// Kept in the scene with empty behaviour.
class CharacterPrefabUI : public engine::Component {
 public:
  std::shared_ptr<const CharacterData> characterData;
  static inline engine::Event<const CharacterData*> A_CharacterSelected;
  static inline engine::Event<CharacterPrefabUI*> A_CharacterClicked;
  void SetCharacter(std::shared_ptr<const CharacterData>) {}
  void OnCharacterSelected(const CharacterData*) {}
};

class CharacterStatsUI : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Component>> statContainers;
  void SetCharacter(std::shared_ptr<const CharacterData>) {}
};
