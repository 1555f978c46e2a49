/*
 * Fills and animates small pieces of menu text, scrolls the credits from the stick and opens the
 * two links. Each component reaches its label or scroll view through a handle looked up at the
 * moment of use, so an empty handle means that nothing is drawn and nothing fails. Only the
 * credits carry state from frame to frame; the fun fact's motion is worked out afresh from the
 * clock.
 */
#include "ui/menus/small_menu_texts.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/math/math.h"
#include "engine/random/random.h"
#include "ui/framework/localization_utility.h"

// ---- VersionNumber ----

void VersionNumber::Refresh() {
  if (engine::Label* l = t_version.get()) l->SetText("version " + engine::Application::version());
}

// ---- CreditsWindow ----

void CreditsWindow::ResetCooldown() {
  // Setting the next update to now, not to now plus the wait, is what lets the first step after a
  // change of direction happen in the same frame.
  multiplier = 1;
  cooldownTimer = 0.3f;
  nextUpdateTime = engine::Time::time();
}

// The timer also runs with the stick at rest, so the multiplier grows while idle. That does no
// harm, since any change of direction resets it before the next step is taken.
void CreditsWindow::Update() {
  // The raw stick, not the menu actions: holding it must keep scrolling.
  const float axis = engine::Input::GetAxisRaw("Vertical");
  // The dead zone of 0.2 turns the axis into a plain direction: 0.15 counts as 0 and 0.9 as 1, so
  // pushing harder does not scroll faster.
  const int dir = axis > 0.2f ? 1 : (axis < -0.2f ? -1 : 0);
  if (dir != holdingDir) ResetCooldown();
  holdingDir = dir;
  const float now = engine::Time::time();
  if (now < nextUpdateTime) return;
  // The wait is taken before it is shortened, so the pauses between steps run 0.3, 0.18, 0.108 s
  // and so on. The multiplier grows before it is used, so the first step is 0.01015 of the list.
  nextUpdateTime = now + cooldownTimer;
  multiplier *= 1.015f;
  cooldownTimer = engine::Mathf::Clamp(cooldownTimer * 0.6f, 0.01f, 0.35f);
  if (dir != 0)
    if (engine::ScrollRect* scroll = scrollRect.get())
      scroll->SetVerticalNormalizedPosition(scroll->verticalNormalizedPosition() + multiplier * dir * 0.01f);
}

// ---- AboutText ----

void AboutText::SetText(std::string_view header, std::string_view body) {
  // The size tag is left open on purpose of layout: it covers the rest of the string, so the
  // header keeps the label's size and the whole body is drawn at 75%.
  if (engine::Label* l = text.get()) l->SetText(std::string(header) + "<size=75%>\n\n" + std::string(body));
}

// ---- Funfact ----

Funfact::Funfact()
    : facts{
          "Quills do not grow back. Ours do.",
          "The forest guardian has never once been thanked.",
          "Slimes are 98% slime.",
          "Nobody has counted the skeletons. They keep coming.",
          "The desert is mostly sand, allegedly.",
          "Every tome was written by someone who lost a run.",
          "Silver does not tarnish if you spend it fast enough.",
          "The graveyard's residents prefer the term 'retired'.",
          "Jumping is free. Falling costs extra.",
          "Goblins are paid by the hit.",
          "The boss portal was installed backwards once.",
          "Bats navigate by the screams of other bats.",
          "A wisp is just a ghost that skipped leg day.",
          "Grinding rails counts as cardio.",
          "The shop keeper sleeps under the counter.",
          "Hell has a surprisingly good forge.",
          "Chests are shy. Kill things near them.",
          "Level-ups are faster when you do not read them.",
          "Wolves run in packs because running alone is boring.",
          "The final swarm is someone's family reunion.",
          "No quills were harmed in the making of this menu.",
          "Crits are just hits with confidence.",
          "The minimap was drawn from memory.",
          "Tumbleweeds have right of way.",
          "Golems dream of being pebbles.",
          "Somewhere a microwave is still beeping.",
      } {}

std::string Funfact::GetRandomFact() const {
  // An empty list would leave no valid index to pick.
  if (facts.empty()) return {};
  // Its own generator, seeded from the clock: the joke must not move the game's shared random
  // stream, or a seeded run would play differently for having passed the menu.
  engine::SystemRandom pick(engine::Time::TickCount());
  return facts[static_cast<std::size_t>(pick.Next(static_cast<int32_t>(facts.size())))];
}

void Funfact::Start() {
  if (engine::Label* l = t_text.get()) l->SetText(GetRandomFact());
}

void Funfact::Update() {
  // The jokes are English only; the line keeps pulsing while hidden so it returns in step.
  if (engine::Label* l = t_text.get()) l->SetEnabled(LocalizationUtility::IsEnglish());
  const float t = engine::Time::time();
  // The scale swings between 0.96 and 1.04 and the tilt between -10 and 10. The two sines run at
  // different rates (2.5 and 2), so the motion does not look like one short loop.
  const float s = 1 + 0.04f * std::sin(2.5f * t);
  transform().SetLocalScale({s, s, s});
  transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 10 * std::sin(2 * t)));
}

// ---- LinkButton ----

void LinkButton::Discord() { engine::Application::OpenURL(Links::discord); }

void LinkButton::Youtube() { engine::Application::OpenURL(Links::youtube); }
