#pragma once
// Screen tints from stage volumes. A ColorFilter is a trigger volume with a colour: when the camera
// enters it, the HUD's ColorFilterUI tints the screen with half that colour and fades the tint in;
// when the camera leaves, the tint fades out. ScalingEntry is one row of the enemy-scaling panel:
// a label and a bar split into the time, stage and final-swarm shares of a bonus.
#include <string_view>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class CanvasGroup;
class Image;
class Label;
}  // namespace engine

class ColorFilter : public engine::Component {
 public:
  engine::Color color = engine::Color::white;

  static inline engine::Event<ColorFilter*> A_FilterEnter;
  static inline engine::Event<ColorFilter*> A_FilterExit;

  // Only the camera's collider (tag "MainCamera") counts.
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

class ColorFilterUI : public engine::Component {
 public:
  engine::Handle<engine::CanvasGroup> group;  // the tint's alpha
  engine::Handle<engine::Image> i_color;      // the full-screen image
  bool usingFilter = false;
  float fadeSeconds = 0.1f;
  float interpValue = 0;  // fade progress 0..1; the alpha is InOutQuad of it

  // The tint fades out (the player's start calls it; the colour stays for the fade).
  void ResetFilter() { usingFilter = false; }
  void OnFilterEnter(ColorFilter* filter);
  void OnFilterExit(ColorFilter* filter);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  bool subscribed_ = false;
};

class ScalingEntry : public engine::Component {
 public:
  engine::Handle<engine::Label> t_text;
  engine::Handle<engine::Image> parentSquare;  // the full bar
  engine::Handle<engine::Image> timeSquare, stageSquare, finalSwarmSquare;

  // The label, and the three shares laid side by side from the bar's left end in proportion to
  // their sum. All three 0 gives three empty segments.
  void Set(std::string_view text, float timeM, float stageM, float finalM);
};
