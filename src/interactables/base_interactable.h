#pragma once
// Base of every world object the player uses with the "Interact" action. The detector on the
// player picks one, shows its prompt and calls Interact.
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"

class DetectInteractables;

class BaseInteractable : public engine::Component {
 public:
  bool showOutline = false;  // hovering adds an outline
  bool isItemSource = false; // switched off under the "no_items" rule

  // Raised at start by objects that count in the stage tally, with their debug name.
  static inline engine::Event<const std::string&> A_DebugSpawn;
  // Raised by pots and chests switched off before they were used.
  static inline engine::Event<const std::string&> A_DebugDisable;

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
  void StopHover();

 protected:
  engine::Handle<DetectInteractables> hoveredBy_;
};
