#pragma once
// Interface animation: a panel whose graphics cross-fade together and whose main element scales
// along an easing curve (the end-of-run screens, their buttons, the completed-quest entries).
//
//   anim->CrossFadeAndScaleIn(0.5f, EEasing::InOutCirc);  // from invisible and zero size
//   anim->Scale(1, 0.2f, EEasing::InOutCirc);             // from the element's current size
//
// Scaling runs on the engine's frame time, which keeps running while the game clock is paused;
// cross-fades run on the unscaled frame time, so a slowed game does not slow them either.
#include <cstdint>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

enum class EEasing : int32_t { Linear = 0, InOutCirc = 1, OutCirc = 2 };

// The curves the end screens use beside the animation's own.
struct UiEasing {
  // 2^(-10t) sin((t - 0.075) 2pi / 0.3) + 1, exactly 0 at 0 and 1 at 1.
  static float OutElastic(float t);
  // 1 - (1 - t)^n for even n, the mirrored curve for odd n.
  static float OutPower(float t, int n);
};

class UiAnimation : public engine::Component {
 public:
  engine::Handle<engine::Graphic> element;                // the graphic that is scaled; nothing scales without it
  std::vector<engine::Handle<engine::Graphic>> subElements;  // every graphic below the component, collected on first use: these fade
  bool checkedChildren = false;
  float scaleTarget = 1;
  float scaleTimer = 1;  // 0..1; 1 is at rest
  float scaleTimespan = 0;
  float fromScale = 1;
  EEasing scaleEasing = EEasing::Linear;

  // Every sub-element fades to `alpha` over `time` seconds (at once for time <= 0).
  void CrossFade(float alpha, float time);
  // From the element's current x scale to `scale` over `time`; at once for time <= 0.
  void Scale(float scale, float time, EEasing easing);
  void ScaleIn(float time, EEasing easing);
  void CrossFadeAndScaleIn(float time, EEasing easing);
  static float GetEaseValue(float value, EEasing easing);

  // The fade of one graphic still running, or none (tests and the end screens read it).
  bool IsFading() const { return !fades_.empty(); }

  void Update() override;

 private:
  void CollectChildren();
  struct Fade {
    engine::Handle<engine::Graphic> graphic;
    float from = 1, to = 1, duration = 0, elapsed = 0;
  };
  std::vector<Fade> fades_;
};
