#pragma once
// The run-setup windows as the "MainMenu" scene holds them, each under its own object name so the
// main menu opens it through the window framework by showing that object: "CharacterMenu" (the
// grid, the turning preview drawn by its own camera into a texture that a raw image shows, the
// information panel, the hat row and its popup) and "ChallengesUi" (map selection's list and
// details). The parts stay reachable through the returned components' fields.
#include <functional>

#include "engine/core/core.h"
#include "engine/render/render.h"

class CharacterMenu;
class CharacterDisplay;
class CharacterInfoUI;
class ChallengesUi;
class HatSelection;
class MusicSelectionUi;
class PreviewModel;

struct CharacterWindow {
  CharacterMenu* menu = nullptr;
  CharacterDisplay* display = nullptr;
  CharacterInfoUI* info = nullptr;
  HatSelection* hats = nullptr;
  engine::Camera* previewCamera = nullptr;
  engine::GameObject* root = nullptr;
};

class RunSetupWindows {
 public:
  static constexpr const char* characterWindowName = "CharacterMenu";
  static constexpr const char* challengesWindowName = "ChallengesUi";
  static constexpr const char* previewLayerName = "CharacterPreview";
  static constexpr int previewTextureSize = 512;

  // Puts the preview's model on the given object: the player's own renderer, which lives above the
  // menus and is installed by the run layer. Not installed: the least model of primitives.
  static inline std::function<PreviewModel*(engine::GameObject&)> addPlayerRenderer;
  // Swings the preview's camera slowly around the model: `swing` stands at the model and turns,
  // the camera is its child (the swing lives above the menus; the run layer installs it). Not
  // installed: the camera stands still.
  static inline std::function<void(engine::GameObject& swing, engine::Transform& camera,
                                   engine::Transform& model)>
      addPreviewSwing;

  // Built hidden under the canvas; showing the root opens it.
  static CharacterWindow BuildCharacterWindow(engine::Transform& canvas);
  static ChallengesUi* BuildChallengesWindow(engine::Transform& parent);
  static MusicSelectionUi* BuildJukebox(engine::Transform& parent);
};
