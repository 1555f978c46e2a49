#pragma once
// The one floating refusal or hint text of the persistent UI: shows at a screen point, drifts
// up, fades in over a quarter second and out after a second, on real time.
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

class UiTextPopup : public engine::Component {
 public:
  engine::Handle<engine::GameObject> parent;
  engine::Handle<engine::Label> t_text;
  engine::Handle<engine::CanvasGroup> canvasGroup;
  float startFadeTime = 1, fadeTime = 0.5f, upSpeed = 100, scaleSpeed = 30;
  engine::Vector3 desiredScale = engine::Vector3::one;
  bool fading = false;
  float fadeTimer = 0;

  static void Declare(engine::TypeBuilder& t) {
    t.Method("StartFade", &UiTextPopup::StartFade).Method("HideObject", &UiTextPopup::HideObject);
  }
  void SetText(const std::string& text, engine::Vector3 position, engine::Color color, float scale);
  void StartFade();
  void HideObject();
  void Update() override;
};
