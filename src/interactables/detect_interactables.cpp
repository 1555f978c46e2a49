/*
 * Picks the closest usable interactable around the player at the physics rate and animates one
 * shared prompt for it at the frame rate. FixedUpdate chooses the target and calls StopHover and
 * StartHover when it changes; these set the handle and the scale goal, and Update then moves,
 * turns and scales the prompt. TryInteract works on whatever target the last physics step left in
 * `currentInteractable`. Handles are read afresh at each use because the object or the prompt may
 * be gone by then.
 */
#include "interactables/detect_interactables.h"

#include <limits>

#include "core/time/my_time.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "interactables/base_interactable.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"

engine::GameObject* DetectInteractables::BuildPrompt() {
  // A holder under the player (detached at start), the prompt root that moves and scales, and
  // under it the world-space canvas at 50 units to the metre: the price reads about 1.3 m tall.
  engine::GameObject* holder = engine::GameObject::Create("InteractPrompt", &transform());
  engine::GameObject* prompt = engine::GameObject::Create("Prompt", &holder->transform());
  // Zero scale and the inactive state set below are the resting state: StartHover activates the
  // prompt and grows it from zero.
  prompt->transform().SetLocalScale(engine::Vector3::zero);
  auto* canvas = engine::ui::CreateChild<engine::Canvas>(prompt->transform(), "Canvas");
  canvas->renderMode = engine::RenderMode::WorldSpace;
  canvas->sortingOrder = -10;  // below the HUD
  engine::RectTransform* root = canvas->GetComponent<engine::RectTransform>();
  root->sizeDelta = {600, 200};
  root->transform().SetLocalScale(engine::Vector3::one * 0.02f);
  auto* text = engine::ui::CreateChild<engine::Label>(root->transform(), "Text");
  text->rectTransform()->anchoredPosition = {0, 30};
  text->rectTransform()->sizeDelta = {600, 90};
  text->alignment = engine::TextAlignment::Center;
  text->fontSize = 64;
  engine::RectTransform* glyph = engine::ui::CreateChild(root->transform(), "Glyph");
  glyph->anchoredPosition = {0, -50};
  glyph->sizeDelta = {600, 60};
  uiParent = &prompt->transform();
  t_interact = text;
  prompt->SetActive(false);
  return &glyph->gameObject();
}

void DetectInteractables::Start() {
  // The prompt stays where it is placed in the world, not under the moving player.
  if (engine::Transform* prompt = uiParent.get()) {
    // The prompt's parent is the holder, so detaching that moves the whole tree and `uiParent`
    // stays valid.
    if (engine::Transform* canvas = prompt->parent()) canvas->SetParent(nullptr);
  }
}

// The two callbacks default differently: without `playerExists` the answer is no, while without
// `playerIsTeleporting` the player counts as not teleporting.
bool DetectInteractables::CanInteract() const {
  UiManager* ui = UiManager::Instance.get();
  if (!ui || !ui->encounterWindows) return false;
  if (ui->encounterWindows->encounterInProgress) return false;
  if (!EncounterWindows::playerExists || !EncounterWindows::playerExists()) return false;
  return !(EncounterWindows::playerIsTeleporting && EncounterWindows::playerIsTeleporting());
}

void DetectInteractables::TryInteract() {
  if (!CanInteract()) return;
  BaseInteractable* hovered = currentInteractable.get();
  if (!hovered) return;
  bool result = hovered->Interact();
  // A destruction that took effect at once leaves nothing to report but the result.
  BaseInteractable* after = currentInteractable.get();
  // Clears the hover and starts shrinking the prompt, since no object is left to show it for.
  if (!after) StopHover();
  A_Interacted.Raise(after, result);
}

void DetectInteractables::FixedUpdate() {
  const engine::Vector3 at = transform().position();
  // Trigger colliders count too. The buffer holds 256 entries and its size is the limit for one
  // search.
  const int n = engine::Physics::OverlapSphereNonAlloc(at, interactableRange, overlaps_, whatIsInteractable,
                                                       engine::QueryTriggerInteraction::Collide);
  BaseInteractable* best = nullptr;
  float bestSqr = std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; ++i) {
    engine::Collider* c = overlaps_[static_cast<std::size_t>(i)];
    if (!c || !c->gameObject().CompareTag(tagInteractable)) continue;
    // Measured to the nearest point of the collider, not its centre, so a wide object counts as
    // close when the player stands at its edge.
    const float sqr = (c->ClosestPoint(at) - at).sqrMagnitude();
    // The cheap distance test comes before the component lookup. On a tie the earlier collider
    // stays, and a NaN distance is rejected too.
    if (!(sqr < bestSqr)) continue;
    BaseInteractable* candidate = c->GetComponent<BaseInteractable>();
    if (!candidate || !candidate->CanInteract()) continue;
    best = candidate;
    bestSqr = sqr;
  }
  // An unchanged target returns here, so the growing animation isn't restarted at each physics
  // step.
  if (best == currentInteractable.get()) return;
  StopHover();
  if (best) StartHover(best);
}

void DetectInteractables::StartHover(BaseInteractable* interactable) {
  if (!interactable) return;
  currentInteractable = interactable;
  interactable->StartHover(this);
  RefreshPrompt(*interactable);
  if (engine::Transform* prompt = uiParent.get()) {
    prompt->gameObject().SetActive(true);
    // When the target switches, StopHover has just begun a shrink; these lines replace it, so the
    // prompt pops up anew at the next object.
    prompt->SetLocalScale(engine::Vector3::zero);
    fromScale = engine::Vector3::zero;
    toScale = engine::Vector3::one;
    animationTime = 0;
  }
}

void DetectInteractables::StopHover() {
  if (engine::Transform* prompt = uiParent.get(); prompt && prompt->gameObject().activeSelf()) AnimateTo(engine::Vector3::zero);
  if (BaseInteractable* current = currentInteractable.get()) current->StopHover();
  currentInteractable.Reset();
}

void DetectInteractables::AnimateTo(engine::Vector3 target) {
  // Starting from the present scale avoids a jump: a prompt only half grown shrinks from 0.5, not
  // from 1.
  if (engine::Transform* prompt = uiParent.get()) fromScale = prompt->localScale();
  toScale = target;
  animationTime = 0;
}

void DetectInteractables::RefreshPrompt(BaseInteractable& interactable) {
  if (engine::Label* text = t_interact.get()) {
    text->SetText(interactable.GetInteractString());
    text->color = interactable.GetColor();
  }
  if (engine::Component* glyph = glyphContainer.get(); glyph && setGlyphAction) setGlyphAction(*glyph, "Interact");
}

void DetectInteractables::Update() {
  engine::Transform* prompt = uiParent.get();
  if (!prompt) return;
  if (animationTime < animateOverTime) {
    animationTime = engine::Mathf::Clamp(animationTime + MyTime::deltaTime, 0.0f, animateOverTime);
    // The clamp lands the time exactly on `animateOverTime`, so this passes once at the end of a
    // shrink. A finished growth has a target and stays active.
    if (animationTime >= animateOverTime && !currentInteractable) prompt->gameObject().SetActive(false);
  }
  if (BaseInteractable* hovered = currentInteractable.get()) {
    // Without a target the position is left alone, so the prompt shrinks where it last stood.
    prompt->SetPosition(hovered->transform().position() + hovered->textOffsetCalculated + engine::Vector3::up * 3.0f);
  }
  // The prompt faces the camera's way, so it reads upright from wherever the player looks.
  if (engine::Camera* camera = engine::Camera::main(); camera && prompt->gameObject().activeSelf())
    prompt->SetRotation(camera->transform().rotation());
  // Halfway, at 0.15 of 0.3 s, the ratio is 0.5 and a growing prompt has half its size. A zero
  // duration gives 1 at once and avoids dividing by zero.
  const float ratio = animateOverTime > 0 ? engine::Mathf::Clamp01(engine::Mathf::InOutCirc(animationTime / animateOverTime)) : 1.0f;
  prompt->SetLocalScale(fromScale + (toScale - fromScale) * ratio);
}
