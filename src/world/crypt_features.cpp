/*
 * Drives two kinds of crypt props. A player entering a plate's trigger only latches it and records
 * its travel; the per-frame update then eases the plate down and, in the frame it lands, moves the
 * blocker. The spawner makes its choice once, when it starts.
 */
#include "world/crypt_features.h"

#include <algorithm>

#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "world/rsg_controller.h"

// Maps 0..1 to 0..1, slow at both ends: 0.25 gives 0.125 and 0.75 gives 0.875.
float DungeonPressurePlate::InOutQuad(float t) {
  const float u = 2 * t;
  if (u < 1) return 0.5f * u * u;
  return -0.5f * ((u - 1) * (u - 3) - 1);
}

void DungeonPressurePlate::OnTriggerEnter(engine::Collider& other) {
  if (opened) return;
  const int player = engine::LayerMask::NameToLayer("Player");
  if (player < 0 || other.gameObject().layer() != player) return;
  opened = true;
  startPos = transform().position();
  endPos = startPos + engine::Vector3(0, -sinkDepth, 0);
  if (engine::AudioSource* s = sfxPlate.get()) s->Play();
}

void DungeonPressurePlate::Update() {
  if (!opened || progressTimer >= 1) return;
  progressTimer = std::clamp(progressTimer + engine::Time::deltaTime() / progressDuration, 0.0f, 1.0f);
  transform().SetPosition(
      engine::Vector3::Lerp(startPos, endPos, std::clamp(InOutQuad(progressTimer), 0.0f, 1.0f)));
  // Passed only in the landing frame: the clamp ends on exactly 1, and the guard above returns
  // from then on.
  if (progressTimer < 1) return;
  if (engine::AudioSource* s = sfxBlocker.get()) s->Play();
  if (!shakePreset.empty() && shakeCamera) shakeCamera(shakePreset);
  if (engine::GameObject* b = blocker.get())
    b->transform().SetPosition(b->transform().position() + b->transform().up() * blockerLift);
}

void DungeonSnekSpawner::Start() {
  const std::optional<bool> done = achievementDone ? achievementDone("a_snek") : std::nullopt;
  // Without an answer both objects keep the state they have.
  if (!done) return;
  const bool show = !*done && RsgController::isCurrentMapRandomSeed;
  if (engine::GameObject* s = snek.get()) s->SetActive(show);
  if (engine::GameObject* c = chest.get()) c->SetActive(!show);
}
