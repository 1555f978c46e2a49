/*
 * Runs the stage banner as a small state machine on timers. StartAnimation resets the state and
 * fills the tier and title; Update then waits, fades in, holds, fades out and switches the object
 * off. Partway through the fade in, Update calls StartTyping once, and TypeLetters reveals the
 * description from then on by its own real-time clock.
 */
#include "ui/hud/map_title.h"

#include <algorithm>

#include "core/data/external_data.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_color_utility.h"
#include "engine/loop/loop.h"
#include "ui/framework/localization_utility.h"

namespace {

float RealNow() { return engine::Time::realtimeSinceStartup(); }

// 2u^2 below a half, 1 - 2(1 - u)^2 above.
float EaseInOut(float u) { return u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u); }

std::string Localized(const LocalizedText& text) {
  return text.IsSet() ? LocalizationUtility::GetLocalizedString(text.table, text.key) : std::string();
}

// The length of the UTF-8 character starting at `c`.
std::size_t CharLength(unsigned char c) {
  // The lead byte alone gives the length: 0xC3 starts a two-byte character. TypeLetters steps by
  // whole characters from 0, so in valid UTF-8 it always lands on a lead byte.
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

bool IsGraveyard() {
  const MapData* map = RunState::CurrentMap();
  return map && map->eMap == EMap::Graveyard;
}

}  // namespace

// A null map fails the cast and falls through to the stage; with no stage either, the title is
// empty.
std::string MapTitle::StageTitle(const MapData* map, const StageData* stage) {
  if (const auto* external = dynamic_cast<const VantreloExternalMapData*>(map)) return external->displayName;
  return stage ? stage->GetName() : std::string();
}

std::string MapTitle::StageDescription(const MapData* map, const StageData* stage) {
  if (const auto* external = dynamic_cast<const VantreloExternalMapData*>(map)) return external->description;
  return stage ? stage->GetDescription() : std::string();
}

void MapTitle::StartAnimation() {
  if (RunState::isFinalBossStage && RunState::isFinalBossStage()) return;
  gameObject().SetActive(true);
  started = true;
  done = hasPlayedSfx = isFading = isTyping = false;
  alphaTimer = totalTimer = 0;
  nextLetterAt_ = -1;
  typed_ = 0;
  typingText_.clear();
  if (engine::Label* l = t_description.get()) l->SetText("");
  const int tier = RunState::mapTierIndex ? RunState::mapTierIndex() : -1;
  if (tier < 0) return;  // no run configuration
  // The count is raised only after this choice, so the first Graveyard banner takes the crypt's
  // title and the next the stage's. The description is chosen later, in StartTyping, and has its
  // own count.
  if (IsGraveyard() && numTimesShowed == 0) {
    if (engine::Label* l = t_tier.get()) l->SetText("");
    if (engine::Label* l = t_title.get()) l->SetText(Localized(cryptTitle));
  } else {
    if (engine::Label* l = t_tier.get()) {
      l->SetText(LocalizationUtility::GetLocalizedString("Other", "TIER_SMART", {{"tier", std::to_string(tier + 1)}}));
      l->color = MyColorUtility::GetTierColor(tier);
    }
    if (engine::Label* l = t_title.get()) l->SetText(StageTitle(RunState::CurrentMap(), RunState::CurrentStage()));
  }
  if (IsGraveyard()) ++numTimesShowed;
  if (engine::CanvasGroup* g = titleCanvasGroup.get()) {
    g->transform().SetLocalScale(engine::Vector3::one * 0.8f);
    g->alpha = 0;
  }
}

void MapTitle::StartTyping() {
  isTyping = true;
  if (IsGraveyard() && numDescriptionsShowed == 0)
    typingText_ = Localized(cryptDesc);
  else
    typingText_ = StageDescription(RunState::CurrentMap(), RunState::CurrentStage());
  if (IsGraveyard()) ++numDescriptionsShowed;
  typed_ = 0;
  if (engine::Label* l = t_description.get()) {
    l->SetText("");
    l->gameObject().SetActive(true);
  }
  // Due at once, so the first letter appears on the next Update.
  nextLetterAt_ = RealNow();
}

void MapTitle::TypeLetters() {
  // Typing goes on in real time, paused or not, and stops with the banner.
  while (nextLetterAt_ >= 0 && RealNow() >= nextLetterAt_) {
    if (typed_ >= typingText_.size()) {
      nextLetterAt_ = -1;
      return;
    }
    typed_ = std::min(typingText_.size(), typed_ + CharLength(static_cast<unsigned char>(typingText_[typed_])));
    if (engine::Label* l = t_description.get()) l->SetText(typingText_.substr(0, typed_));
    if (engine::AudioSource* s = letterSfx.get(); s && s->clip) s->Play();
    // Advancing from the due time, not from now, lets the loop catch up after a slow frame: 0.12 s
    // late at an interval of 0.05 shows three letters.
    nextLetterAt_ += letterInterval;
  }
}

void MapTitle::Update() {
  if (!started || done) return;
  // Comes before the game-time steps, so letters go on appearing when `dt` is 0.
  TypeLetters();
  const float dt = MyTime::deltaTime;
  totalTimer += dt;
  if (totalTimer < delay) return;
  if (!hasPlayedSfx) {
    hasPlayedSfx = true;
    if (engine::AudioSource* s = textSfx.get(); s && s->clip) s->Play();
  }
  engine::CanvasGroup* group = titleCanvasGroup.get();
  // With the default times the fade out starts at 0.5 + 2 + 2 = 4.5 s.
  if (totalTimer >= delay + fadeTime + visibleTime) {
    isFading = true;
    alphaTimer = fadeTime > 0 ? std::max(0.0f, alphaTimer - dt / fadeTime) : 0.0f;
    if (group) group->alpha = EaseInOut(alphaTimer);
    if (alphaTimer <= 0) {
      done = true;
      nextLetterAt_ = -1;
      gameObject().SetActive(false);
      return;
    }
  } else if (alphaTimer < 1) {
    alphaTimer = fadeTime > 0 ? std::min(1.0f, alphaTimer + dt / fadeTime) : 1.0f;
    // Opacity is eased but the typing test below uses the raw progress: at 0.3 the opacity is 2 *
    // 0.09 = 0.18.
    if (group) group->alpha = EaseInOut(alphaTimer);
    if (alphaTimer >= 0.3f && !isTyping) StartTyping();
  }
  if (group) {
    // Closes a share of the gap to full size each frame: at `dt` 0.02 the scale goes from 0.8 to
    // 0.803. The clamp keeps a long frame from overshooting.
    const float k = engine::Mathf::Clamp01(0.75f * dt);
    const engine::Vector3 s = group->transform().localScale();
    group->transform().SetLocalScale(s + (engine::Vector3::one - s) * k);
  }
}
