#pragma once
// Turns the character preview: a horizontal drag over its area (one degree per pixel, left turns
// positive) or a held shoulder button adds turn, which plays out fast and slows to a stop.
#include "engine/core/core.h"
#include "engine/ui/ui.h"

class CharacterSpin : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  float totalSpin = 0;
  engine::Vector2 lastPosition;
  bool mouseSpinning = false;
  engine::Handle<engine::Transform> playerRenderer;
  float maxSpin = 600;
  float controllerSpin = 4;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData&) override { mouseSpinning = false; }
  void OnEnable() override { mouseSpinning = false; }
  void AddSpin(float spin);
  void Update() override;
};
