#pragma once
// The main menu's camera rig: it glides between a main view and a character-selection view,
// easing toward the chosen pose every frame and never snapping.
#include "engine/core/core.h"
#include "engine/render/render.h"

class MenuCamera : public engine::Component {
 public:
  engine::Handle<engine::Transform> defaultTransform;
  engine::Handle<engine::Transform> characterSelectionTransform;
  engine::Handle<engine::Transform> currentTransform;  // the pose being approached
  engine::Handle<engine::Camera> camera;

  void GoToCharacters() { currentTransform = characterSelectionTransform; }
  void GoToMain() { currentTransform = defaultTransform; }

  void Start() override { currentTransform = defaultTransform; }
  void Update() override;
};
