/*
 * Two camera-trigger events start and end a screen tint, and a scaling row sizes three bar
 * segments. A filter raises a static event that the subscribed UI turns into a colour and the
 * usingFilter flag. Update alone moves the alpha, so the handlers only choose the direction of the
 * fade.
 */
#include "ui/hud/color_filter_ui.h"

#include <cmath>

#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"

namespace {

// Maps 0 to 0 and 1 to exactly 1, slow at both ends: 0.25 gives 0.125 and 0.75 gives 0.875.
float InOutQuad(float u) { return u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u); }

}  // namespace

void ColorFilter::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().CompareTag("MainCamera")) A_FilterEnter.Raise(this);
}

void ColorFilter::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().CompareTag("MainCamera")) A_FilterExit.Raise(this);
}

void ColorFilterUI::Awake() {
  if (subscribed_) return;
  ColorFilter::A_FilterEnter.Add(this, &ColorFilterUI::OnFilterEnter);
  ColorFilter::A_FilterExit.Add(this, &ColorFilterUI::OnFilterExit);
  subscribed_ = true;
}

void ColorFilterUI::OnDestroy() {
  if (!subscribed_) return;
  ColorFilter::A_FilterEnter.Remove(this, &ColorFilterUI::OnFilterEnter);
  ColorFilter::A_FilterExit.Remove(this, &ColorFilterUI::OnFilterExit);
  subscribed_ = false;
}

void ColorFilterUI::OnFilterEnter(ColorFilter* filter) {
  if (!filter) return;
  if (engine::Image* image = i_color.get())
    image->color = engine::Color(filter->color.r * 0.5f, filter->color.g * 0.5f, filter->color.b * 0.5f, 0.6f);
  usingFilter = true;
}

// Leaving any volume ends the tint, whichever one was entered last.
void ColorFilterUI::OnFilterExit(ColorFilter*) { usingFilter = false; }

void ColorFilterUI::Update() {
  engine::CanvasGroup* g = group.get();
  if (!g) return;
  const float dt = engine::Time::deltaTime();
  // With the default 0.1 s, a 0.02 s frame advances the fade by 0.2; a duration of zero or less
  // finishes it in one frame.
  const float step = fadeSeconds > 0 ? dt / fadeSeconds : 1.0f;
  if (usingFilter) {
    if (g->alpha >= 1) return;
    // Progress is stored before easing, so a fade reversed halfway continues from its current
    // alpha instead of jumping.
    interpValue = std::min(interpValue + step, 1.0f);
    g->alpha = InOutQuad(interpValue);
  } else if (g->alpha > 0) {
    interpValue = std::max(interpValue - step, 0.0f);
    g->alpha = InOutQuad(interpValue);
  }
}

void ScalingEntry::Set(std::string_view text, float timeM, float stageM, float finalM) {
  if (engine::Label* label = t_text.get()) label->SetText(text);
  engine::Image* parent = parentSquare.get();
  engine::Image* timeImage = timeSquare.get();
  engine::Image* stageImage = stageSquare.get();
  engine::Image* finalImage = finalSwarmSquare.get();
  // The label is already set by now; the segments need all four images.
  if (!parent || !timeImage || !stageImage || !finalImage) return;
  const engine::Vector2 bar = parent->rectTransform()->size();
  const float sum = timeM + stageM + finalM;
  // Shares that do not add up to a real positive sum draw nothing rather than NaN widths.
  auto share = [&](float part) {
    // A 200 wide bar with parts 1, 2 and 1 gives widths 50, 100 and 50. A negative part is drawn
    // as zero width.
    const float w = sum > 0 && std::isfinite(sum) ? bar.x * part / sum : 0.0f;
    return std::isfinite(w) && w > 0 ? w : 0.0f;
  };
  const float wTime = share(timeM), wStage = share(stageM), wFinal = share(finalM);
  auto place = [&](engine::Image& image, float x, float width) {
    engine::RectTransform* r = image.rectTransform();
    r->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, width);
    r->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, bar.y);
    r->anchoredPosition.x = x;
    r->MarkChanged();
  };
  place(*timeImage, 0, wTime);
  // Each segment starts where the widths before it end.
  place(*stageImage, wTime, wStage);
  place(*finalImage, wTime + wStage, wFinal);
}
