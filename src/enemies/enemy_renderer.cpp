/*
 * Spawning drops the colours in the model's property block and hooks the enemy's debuff events.
 * Both events lead to one recomputation, which ignores the kind that changed and works from the
 * debuffs the enemy has now. Every later colour write reads the block first and changes only its
 * own entries, so tint and rim do not erase each other.
 */
#include "enemies/enemy_renderer.h"

#include "core/data/enemy_data.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy.h"
#include "enemies/enemy_looks.h"
#include "engine/render/render.h"

namespace {

// Compares the squared distance over all four channels with 1e-10, a distance of 1e-5. One step of
// an 8-bit channel is about 0.004, so two different hex colours are never taken as equal.
bool SameColor(engine::Color a, engine::Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

void EnemyRenderer::Subscribe() {
  Enemy* owner = enemy.get();
  // A repeated spawn with the same enemy stops here; otherwise each handler would be added twice.
  if (subscribed_ && subscribedTo_.get() == owner) return;
  if (Enemy* old = subscribedTo_.get(); subscribed_ && old) {
    old->A_DebuffAdded.Remove(this, &EnemyRenderer::OnDebuffAdded);
    old->A_DebuffRemoved.Remove(this, &EnemyRenderer::OnDebuffRemoved);
  }
  subscribed_ = owner != nullptr;
  subscribedTo_ = owner;
  if (!owner) return;
  owner->A_DebuffAdded.Add(this, &EnemyRenderer::OnDebuffAdded);
  owner->A_DebuffRemoved.Add(this, &EnemyRenderer::OnDebuffRemoved);
}

void EnemyRenderer::OnDestroy() {
  if (Enemy* old = subscribedTo_.get(); subscribed_ && old) {
    old->A_DebuffAdded.Remove(this, &EnemyRenderer::OnDebuffAdded);
    old->A_DebuffRemoved.Remove(this, &EnemyRenderer::OnDebuffRemoved);
  }
  subscribed_ = false;
  subscribedTo_.Reset();
}

void EnemyRenderer::Set(const EnemyData& enemyData) {
  Subscribe();
  engine::Renderer* model = enemyRenderer.get();
  if (!model) return;
  if (!enemyData.shape.empty()) {
    if (auto* filter = model->GetComponent<engine::MeshFilter>())
      filter->sharedMesh = EnemyLooks::MeshFor(enemyData);
  }
  if (engine::Material* look = EnemyLooks::MaterialFor(enemyData)) model->SetSharedMaterial(look);
  engine::MaterialPropertyBlock block;
  model->GetPropertyBlock(block);
  block.Clear();
  model->SetPropertyBlock(block);
}

// Later choices overwrite earlier ones: with an echo active and a stun as the first entry, the
// stun colours win. With no enemy the untinted pair is returned.
void EnemyRenderer::GetDebuffColor(engine::Color& specular, engine::Color& albedo) const {
  specular = untintedSpecular;
  albedo = untintedAlbedo;
  const Enemy* owner = enemy.get();
  if (!owner) return;
  if (owner->HasDebuff(EDebuff::Echo)) {
    specular = MyColorUtility::GetHexToColor(echoColorSpecularHex);
    albedo = MyColorUtility::GetHexToColor(echoColorAlbedoHex);
  }
  // Only the first entry counts: a stun added while frozen shows once the freeze has ended.
  auto first = owner->debuffs.begin();
  if (first == owner->debuffs.end()) return;
  if (first->first == EDebuff::Stun) {
    specular = MyColorUtility::GetHexToColor(stunColorSpecularHex);
    albedo = MyColorUtility::GetHexToColor(stunColorAlbedoHex);
  } else if (first->first == EDebuff::Freeze) {
    specular = MyColorUtility::GetHexToColor(freezeColorSpecularHex);
    albedo = MyColorUtility::GetHexToColor(freezeColorAlbedoHex);
  }
}

void EnemyRenderer::RefreshColor(EDebuff) {
  engine::Color specular, albedo;
  GetDebuffColor(specular, albedo);
  // Testing the specular colour alone is enough because the four possible ones differ and each has
  // its fixed albedo. The starting value has alpha 0, unlike any of them, so the first refresh
  // gets past this test.
  if (SameColor(specular, lastSetSpecularColor)) return;
  lastSetSpecularColor = specular;
  engine::Renderer* model = enemyRenderer.get();
  if (!model) return;
  engine::MaterialPropertyBlock block;
  model->GetPropertyBlock(block);
  block.SetColor(specularColorKey, specular);
  block.SetColor(albedoColorKey, albedo);
  model->SetPropertyBlock(block);
}

void EnemyRenderer::SetInvulnerable(bool invulnerable) {
  engine::Renderer* model = enemyRenderer.get();
  if (!model) return;
  engine::MaterialPropertyBlock block;
  model->GetPropertyBlock(block);
  // Only the alpha switches the rim on or off.
  block.SetColor(rimColorKey, engine::Color(0, 1, 1, invulnerable ? 1.0f : 0.0f));
  model->SetPropertyBlock(block);
}
