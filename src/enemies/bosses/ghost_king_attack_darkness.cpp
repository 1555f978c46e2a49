/*
 * Runs one darkness attack in two phases on a single timer. FixedUpdate counts up through the
 * charge and calls Blast, which restarts the timer; the light then returns, with BlastDamage a
 * moment after the blast and FinishAttack at the end. The attack changes neither the room nor the
 * boss directly; it raises events for listeners to act on.
 */
#include "enemies/bosses/ghost_king_attack_darkness.h"

#include <cmath>

#include "core/effects/status_effect_target.h"
#include "core/time/my_time.h"
#include "enemies/attacks/attack_player.h"
#include "enemies/enemy.h"
#include "enemies/fight_services.h"
#include "world/rsg_controller.h"

using engine::Mathf;
using engine::Vector3;

namespace {

void Play(const engine::Handle<engine::AudioSource>& s) {
  if (engine::AudioSource* a = s.get()) a->Play();
}

}  // namespace

// Strictly below 0.75 counts as weakened: with 200 maximum health the blast deals 150 at a ratio
// of exactly 0.75 and 400 at 0.74.
float GhostKingAttackDarkness::BlastDamageFor(int combinedMaxHp, float bossHpRatio) {
  return static_cast<float>(combinedMaxHp) * (bossHpRatio < 0.75f ? 2.0f : 0.75f);
}

void GhostKingAttackDarkness::Init() {
  timer = 0;
  // Without attack data the time is 0, so the first active step already blasts.
  explodeAtTime = specialAttack ? specialAttack->attackChargeTime : 0;
  hasBlasted = hasDamaged = enemyDied = false;
  if (engine::ParticleSystem* p = chargeParticles.get()) {
    p->emission.enabled = true;
    p->Play();
  }
  Play(audioStart);
  Play(audioCharge);
  if (engine::GameObject* sphere = blastSphere.get()) sphere->SetActive(false);
  A_DarknessAttackSetEnemyTarget.Raise();
}

void GhostKingAttackDarkness::OnEnemyDied(Enemy* released) {
  // The darkness unwinds on its own after the boss is gone.
  if (released != enemy.get()) return;
  if (engine::ParticleSystem* p = chargeParticles.get()) p->emission.enabled = false;
  enemyDied = true;
}

void GhostKingAttackDarkness::FixedUpdate() {
  if (!isActive) return;
  Enemy* boss = enemy.get();
  if (boss) {
    transform().SetPosition(boss->transform().position());
    if (engine::ParticleSystem* p = chargeParticles.get())
      p->transform().SetPosition(boss->transform().position());
    if (boss->state == EEnemyState::Idle) A_DarknessAttackSetEnemyTarget.Raise();
  }
  const float step = MyTime::fixedDeltaTime;
  // A dead boss makes the charge run backwards, so dying 3 s into it takes 3 s to unwind.
  timer += enemyDied ? -step : step;
  if (!hasBlasted) {
    // The fallback of 1 keeps the division below from being by zero.
    const float charge =
        specialAttack && specialAttack->attackChargeTime > 0 ? specialAttack->attackChargeTime : 1;
    const float u = Mathf::Clamp01(timer / charge);
    // Full light at u = 0, about 0.29 at u = 0.5 and none at u = 1.
    A_LightIntensity.Raise(1 - std::cos((1 - u) * Mathf::PI / 2));  // in-sine of 1 - u
    if (engine::AudioSource* a = audioCharge.get()) {
      a->pitch = 0.75f + 1.25f * u;
      a->volume = 0.3f + 0.3f * (1 - std::pow(1 - u, 3.0f));
    }
    if (enemyDied && timer <= 0) return FinishAttack();
    if (!enemyDied && timer >= explodeAtTime) Blast();
    return;
  }
  const float u = Mathf::Clamp01(timer / unchargeTime);
  A_LightIntensity.Raise(u * u * u);
  if (engine::GameObject* sphere = blastSphere.get()) {
    // The sphere reaches its full scale of 500 halfway through; at u = 0.25 it is 250.5.
    const float s = 1 + 499 * Mathf::Clamp01(2 * u);
    sphere->transform().SetLocalScale(Vector3(s, s, s));
  }
  if (timer >= blastToDamageDelay && !hasDamaged) BlastDamage();
  if (timer >= unchargeTime) FinishAttack();
}

void GhostKingAttackDarkness::Blast() {
  hasBlasted = true;
  timer = 0;
  if (engine::ParticleSystem* p = chargeParticles.get()) p->Stop();
  if (engine::ParticleSystem* p = blastParticles.get()) p->Play();
  if (engine::GameObject* sphere = blastSphere.get()) sphere->SetActive(true);
  if (engine::AudioSource* a = audioCharge.get()) a->Stop();
  Play(audioBlast);
  if (!shakePreset.empty() && shakeCamera) shakeCamera(shakePreset);
}

void GhostKingAttackDarkness::BlastDamage() {
  // Raised before the light is checked, so what listeners do to the lamps already counts for the
  // test below.
  A_Explode.Raise();
  hasDamaged = true;
  if (CryptBossRoom::isPlayerInsideLight) {
    Play(audioLampSave);
    return;
  }
  IStatusEffectTarget* health = FightServices::Health();
  if (!health) return;
  Enemy* boss = enemy.get();
  // With the boss gone the ratio counts as 1, which gives the smaller damage.
  const float damage = BlastDamageFor(health->GetMaxHp(), boss ? boss->GetHpRatio() : 1);
  Vector3 dir = boss ? AttackPlayer::DirectionFrom(boss->transform().position()) : Vector3::zero;
  dir.y = 0;
  // A zero or nearly zero vector has no usable direction, so it stays zero.
  dir = dir.sqrMagnitude() < 1e-10f ? Vector3::zero : dir.normalized();
  health->DamagePlayerExternal(damage, 10, dir, true, "Enemy", DcFlags::BypassAll, EDamageEffect::None,
                               engine::Handle<Enemy>());
}

void GhostKingAttackDarkness::FinishAttack() {
  // The unwound charge and the finished return both end here, so the light is set to full whatever
  // the last step gave.
  A_LightIntensity.Raise(1);
  if (engine::GameObject* sphere = blastSphere.get()) sphere->SetActive(false);
  gameObject().SetActive(false);
  ReturnToPool();
}

void RegisterGhostKingAttackDarkness() {
  SpecialAttackRegistry::RegisterKind(
      "GhostKingAttackDarkness",
      [](engine::GameObject& root, const EnemySpecialAttack&) -> EnemySpecialAttackPrefab* {
        auto* attack = root.AddComponent<GhostKingAttackDarkness>();
        engine::GameObject* sphere = engine::GameObject::Create("BlastSphere", &root.transform());
        sphere->AddComponent<engine::MeshFilter>()->sharedMesh =
            engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
        auto* m = engine::Material::Create("Quillrun/Standard");
        m->SetColor("_Color", engine::Color(0.02f, 0.02f, 0.05f, 0.6f));
        sphere->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
        sphere->SetActive(false);
        // Only the sphere and the shake preset are filled in here; the sound and particle handles
        // stay empty, which the attack tolerates.
        attack->blastSphere = sphere;
        attack->shakePreset = "explosion";
        return attack;
      },
      {}, true);
}
