#include "enemies/enemy_dissolve.h"

#include <algorithm>

#include "core/time/my_time.h"
#include "engine/render/render.h"

void EnemyDissolve::WriteAmounts() {
  engine::Renderer* model = enemyRenderer.get();
  if (!model) return;
  engine::MaterialPropertyBlock block;
  model->GetPropertyBlock(block);
  block.SetFloat(dissolveAmountKey, dissolveAmount);
  block.SetFloat(displacementKey, displaceAmount);
  model->SetPropertyBlock(block);
}

void EnemyDissolve::Reset() {
  // Each dying enemy writes its own amounts, which an instanced batch would share.
  if (engine::Material* m = dissolveMaterial.get()) m->SetEnableInstancing(false);
  dissolving = false;
  dissolveAmount = 0;
  displaceAmount = 0;
  WriteAmounts();
}

void EnemyDissolve::StartDissolve() {
  if (dissolving) return;
  dissolving = true;
  dissolveAmount = 0;
  displaceAmount = 0;
  engine::Renderer* model = enemyRenderer.get();
  engine::Material* m = dissolveMaterial.get();
  if (model && m && model->sharedMaterial() != m) model->SetSharedMaterial(m);
  WriteAmounts();
}

void EnemyDissolve::Update() {
  // The game clock's frame delta is 0 while paused, so a paused dissolve waits where it is.
  if (!dissolving || MyTime::paused) return;
  dissolveAmount = std::min(dissolveAmount + MyTime::deltaTime / dissolveDuration, 1.0f);
  displaceAmount = dissolveAmount * displaceTarget;
  WriteAmounts();
  if (dissolveAmount >= 1) {
    dissolving = false;
    A_DissolveFinished.Raise();
  }
}
