#pragma once
// The player's interaction detector: every physics step it hovers the nearest usable interactable
// in its sphere, shows that object's prompt above it (text, colour and the action's glyph, scaled
// in and out on the game clock) and, when asked, uses it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

class BaseInteractable;
namespace engine {
class Label;
}

class DetectInteractables : public engine::Component {
 public:
  float interactableRange = 5;  // radius of the search sphere
  int whatIsInteractable = engine::kAllLayers;
  engine::Handle<BaseInteractable> currentInteractable;
  engine::Handle<engine::Label> t_interact;      // prompt text
  engine::Handle<engine::Transform> uiParent;    // root of the prompt (text and glyph)
  engine::Handle<engine::Component> glyphContainer;  // the control glyph of the action
  std::string tagInteractable = "Interactable";
  float animationTime = 0;
  float animateOverTime = 0.3f;
  engine::Vector3 fromScale{0, 0, 0};
  engine::Vector3 toScale{0, 0, 0};

  // After every Interact call, with the object (absent when the use destroyed it at once) and its
  // result.
  static inline engine::Event<BaseInteractable*, bool> A_Interacted;
  // Shows an action's glyph on the glyph container; installed by the platform's input layer. Not
  // installed: the prompt has no glyph.
  static inline std::function<void(engine::Component& glyphContainer, const std::string& action)> setGlyphAction;

  // Interaction needs the HUD root and its queue with no reward window in progress, and a player
  // who is not teleporting.
  bool CanInteract() const;
  void TryInteract();
  void StartHover(BaseInteractable* interactable);
  void StopHover();
  // Reads the hovered object's prompt text and colour into the prompt and sets the glyph.
  void RefreshPrompt(BaseInteractable& interactable);

  // Builds the prompt under the detector's object: a world-space canvas (detached at start) whose
  // root `uiParent` holds the text and a slot for the action's glyph. Returns the glyph slot's
  // object, where the caller puts the glyph display; the caller sets `glyphContainer`.
  engine::GameObject* BuildPrompt();

  // Detaches the prompt's canvas from the player (it is set up before the first frame).
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void AnimateTo(engine::Vector3 target);
  std::vector<engine::Collider*> overlaps_ = std::vector<engine::Collider*>(256);
};
