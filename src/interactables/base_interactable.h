#pragma once
// Base of every world object the player uses with the "Interact" action. The detector on the
// player picks one, shows its prompt and calls Interact.
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "interactables/outline.h"

class DetectInteractables;

class BaseInteractable : public engine::Component {
 public:
  bool isItemSource = false;  // switched off under the "no_items" rule
  engine::Handle<Outline> outline;                     // while hovered with showOutline
  engine::Handle<DetectInteractables> detectInteractables;  // the detector hovering this object
  engine::Vector3 textOffset{0, 0, 0};                 // prompt offset in the object's own axes
  engine::Vector3 textOffsetCalculated{0, 0, 0};       // the same in world axes, from the start step
  bool showOutline = false;                            // hovering adds an outline

  // Raised at start by objects that count in the stage tally, with their debug name.
  static inline engine::Event<const std::string&> A_DebugSpawn;
  // Raised by pots and chests switched off before they were used.
  static inline engine::Event<const std::string&> A_DebugDisable;

  static constexpr float outlineWidth = 5;

  // True: used (the interaction took place and counts). False: refused, already used, or
  // continued elsewhere.
  virtual bool Interact() = 0;
  virtual std::string GetInteractString() = 0;
  virtual engine::Color GetColor() { return engine::Color(1, 1, 1, 1); }
  virtual bool CanInteract() { return true; }
  virtual bool ShowInDebug() { return false; }
  virtual std::string GetDebugName() { return ""; }

  void Start() override;
  void OnDestroy() override;

  void StartHover(DetectInteractables* detector);
  // The text or colour changed: a hovering detector reads them again, the outline takes the colour.
  void RefreshInteractable();
  void StopHover();
};
