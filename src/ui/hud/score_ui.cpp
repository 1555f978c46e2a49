/*
 * Queues score popups and plays each on a pooled row. AddScore only appends; ScoreUi::Update takes
 * at most one entry a frame once readyTime has passed, plays its sound, finds or copies a row and
 * hands the entry over with SetScore. From then on the row runs itself through step_, and going
 * inactive is what returns it to the pool. The queue runs on MyTime and the rows on unscaled time,
 * so a row already showing can finish during a pause while waiting entries stay put.
 */
#include "ui/hud/score_ui.h"

#include <algorithm>

#include "core/stats/stat_utility.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "core/util/text_utility.h"
#include "engine/loop/loop.h"

namespace {
float RealNow() {
  return engine::Time::realtimeSinceStartup();
}

void SetAlpha(engine::Label* label, float alpha) {
  if (!label) return;
  engine::Color c = label->color;
  c.a = alpha;
  label->color = c;
}
}  // namespace

// ---- Row ----------------------------------------------------------------------------------------

void ScoreUiPrefab::SetScore(const std::string& description, const std::string& header,
                             float sizeMultiplier) {
  gameObject().SetActive(true);
  isActive = true;
  transform().SetLocalScale(engine::Vector3::one * sizeMultiplier);
  if (engine::Label* score = t_score.get()) {
    score->SetText(header);
    score->transform().SetLocalScale(engine::Vector3::one * 0.2f);
    SetAlpha(score, 1);
  }
  if (engine::Label* desc = t_desc.get()) {
    desc->SetText(description);
    engine::RectTransform* r = desc->rectTransform();
    r->anchoredPosition = {0, -r->sizeDelta.y};
    SetAlpha(desc, 0);
  }
  moveDesc = false;
  desiredScale = 2;
  fadeAlpha_ = 1;
  shownAt_ = RealNow();
  step_ = 0;
}

void ScoreUiPrefab::ShowDesc() {
  SetAlpha(t_desc.get(), 1);
  moveDesc = true;
}

void ScoreUiPrefab::StartFade() {
  fadeAlpha_ = 1;
}

void ScoreUiPrefab::DisableObject() {
  isActive = false;
  gameObject().SetActive(false);
}

// The checks follow one another without else, so one long frame can pass through several steps and
// still do the work of each. With the default times the line beneath appears at 0.25 s and the
// fade starts at 1.5 s.
void ScoreUiPrefab::Update() {
  const float dt = engine::Time::unscaledDeltaTime();
  const float age = RealNow() - shownAt_;
  if (step_ == 0 && age >= 0.25f) {
    step_ = 1;
    ShowDesc();
  }
  if (step_ == 1 && age >= startFadeTime) {
    step_ = 2;
    StartFade();
  }
  if (step_ == 2) {
    fadeAlpha_ = fadeTime > 0 ? std::max(0.0f, fadeAlpha_ - dt / fadeTime) : 0.0f;
    SetAlpha(t_score.get(), fadeAlpha_);
    SetAlpha(t_desc.get(), fadeAlpha_);
    if (age >= startFadeTime + fadeTime) {
      DisableObject();
      return;
    }
  }
  if (desiredScale > 1) desiredScale -= dt * bounceSpeed;
  // Share of the remaining distance covered this frame, about 0.27 at 60 frames a second. The
  // clamp makes a frame longer than 1/16 s land on the target and not beyond it.
  const float k = engine::Mathf::Clamp01(dt * scaleSpeed);
  if (engine::Label* score = t_score.get()) {
    const float s = score->transform().localScale().x / std::max(scaleMultiplier, 1e-6f);
    const float next = (s + (desiredScale - s) * k) * scaleMultiplier;
    score->transform().SetLocalScale({next, next, next});
  }
  if (engine::Label* desc = t_desc.get(); desc && moveDesc) {
    engine::RectTransform* r = desc->rectTransform();
    r->anchoredPosition = r->anchoredPosition + (engine::Vector2{0, 0} - r->anchoredPosition) * k;
  }
}

// ---- Queue --------------------------------------------------------------------------------------

void ScoreUi::AddScore(const StatModifier& statModifier, bool isPositive, bool useSfx, float sizeMultiplier) {
  const std::string amount = StatUtility::EncapsulateNumber(
      StatUtility::GetModificationString(statModifier, true), MyColorUtility::GetStatTextColor(isPositive));
  std::string name = EnumUtility::EnumToReadable(statModifier.stat);
  if (!isPositive) name = "<color=#" + engine::ToHtmlStringRGBA(engine::Color(1, 0.9f, 0.9f, 1)) + ">" + name;
  AddScore(amount, name, isPositive, useSfx, sizeMultiplier);
}

void ScoreUi::AddScore(const std::string& description, const std::string& header, bool isPositive,
                       bool useSfx, float sizeMultiplier) {
  // ScoreContainer takes the header first, the reverse of this method's order; both are strings,
  // so the compiler would not catch a swap.
  scoreQueue.emplace_back(header, description, isPositive, useSfx, sizeMultiplier);
  // Only an elapsed readyTime is moved, so a popup added 0.2 s after the last one started still
  // waits out the other 0.3 s.
  if (readyTime <= MyTime::time) readyTime = MyTime::time + engine::Time::unscaledDeltaTime();
}

void ScoreUi::Update() {
  // A hair of slack: the next frame's clock is this one plus the same frame delta.
  if (scoreQueue.empty() || MyTime::paused || readyTime > MyTime::time + 1e-5f) return;
  // Counted from now and not from the time it was due, so a late frame is not followed by a burst.
  readyTime = MyTime::time + interval;
  ScoreContainer next = std::move(scoreQueue.front());
  scoreQueue.pop_front();
  if (next.useSfx)
    if (engine::AudioSource* sound = (next.isPositive ? scoreSound : negativeSound).get()) sound->Play();
  ScoreUiPrefab* row = nullptr;
  for (const auto& p : prefabs)
    if (p && !p->gameObject().activeSelf()) {
      row = p.get();
      break;
    }
  if (!row) {
    engine::GameObject* templ = prefab.get();
    if (!templ) return;
    engine::GameObject* copy = engine::Instantiate(*templ, templ->transform().parent(), false);
    row = copy->GetComponent<ScoreUiPrefab>();
    if (!row) return;
    prefabs.emplace_back(row);
  }
  row->SetScore(next.description, next.header, next.sizeMultiplier);
}
