#pragma once
// Small interface animations beside UiAnimation: a stepped wobble (AnimateUi), a pop-up from zero
// size on every enable (ScaleOnAwake), a world label that flies off, grows, settles, fades and goes
// (FadeWorldUi), a square panel sized to the canvas reference resolution
// (ScaleSquareToMaxScreenSize) and an inert fade-in (FadeInOnEnable).
//
// All of them run on the engine's frame time, which keeps running while the game clock is paused.
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/ui/ui.h"

// Wobbles its object's rotation (and scale) at a low frame rate: the pose changes only `fps`
// times a second, which reads as a hand-drawn jitter.
class AnimateUi : public engine::Component {
 public:
  float fps = 7;              // pose changes per second of engine time
  float rotationAmount = 4;   // degrees either side of the authored z rotation
  float rotationSpeed = 3;    // radians of the sine per second
  float scaleAmount = 0.05f;  // relative size either side of 1
  float scaleSpeed = 6;       // radians of the sine per second
  bool animateScale = true;
  float nextUpdateTime = 0;  // engine time of the next pose change
  float defaultZRot = 0;     // the object's z rotation when created, degrees

  void Awake() override;
  void Update() override;
};

// Pops its object up from zero to its authored size whenever it is enabled.
class ScaleOnAwake : public engine::Component {
 public:
  engine::Vector3 defaultScale{0, 0, 0};  // the size it grows to; zero until first taken
  float scaleTime = 0.5f;                 // seconds of engine time
  float t = 1;                            // 0..1 through the pop; 1 at rest

  void OnEnable() override;
  void Update() override;
};

// A world label ("LEVEL UP") that shoots out, overshoots to about four times its size, settles
// toward three times, fades out and destroys its object.
class FadeWorldUi : public engine::Component {
 public:
  engine::Handle<engine::Graphic> damageText;  // each may be absent
  engine::Handle<engine::Graphic> otherText;
  float fadeTime = 0.6f;          // seconds of the fade-out
  float startFadeoutTime = 0.5f;  // seconds from start until the fade-out begins
  float moveMultiplier = 1;
  float speed = 8;                        // world units per second, easing toward 0.02
  float desiredScale = 4;                 // times defaultScale, easing toward 3
  engine::Vector3 defaultScale{0, 0, 0};  // zero until first taken
  engine::Vector3 randomDir, moveDir;
  bool started = false;

  static void Declare(engine::TypeBuilder& t) {
    t.Method("StartFadeOut", &FadeWorldUi::StartFadeOut);
    t.Method("DestroySelf", &FadeWorldUi::DestroySelf);
  }

  void Start() override;
  void Update() override;
  void StartFadeOut();
  void DestroySelf();

 private:
  struct Fade {
    engine::Handle<engine::Graphic> graphic;
    float from = 1, elapsed = 0;
  };
  Fade fades_[2];
  bool fading_ = false;
  float fadeElapsed_ = 0;
};

// Sizes a square panel (a dimming background) so that it covers the canvas reference resolution
// along the screen's long side.
class ScaleSquareToMaxScreenSize : public engine::Component {
 public:
  engine::Handle<engine::RectTransform> rect;         // found on the same object when unset
  engine::Handle<engine::CanvasScaler> canvasScaler;  // whose reference resolution is used

  // The reference width on a landscape screen, else (square or portrait) the reference height.
  static float SelectSize(float width, float height, engine::Vector2 referenceResolution);
  void OnEnable() override;
};

// Kept for the scenes that carry it: does nothing when enabled or on any frame.
class FadeInOnEnable : public engine::Component {
 public:
  engine::Handle<engine::RawImage> cg;
  engine::Handle<engine::Label> text;
};
