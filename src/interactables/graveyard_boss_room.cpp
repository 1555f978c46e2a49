/*
 * Runs the boss fight from the player's arrival to the opened gate, on timers and events. Awake
 * subscribes to lamp, enemy and darkness events; Activate then records the resting light and
 * positions and sets the first deadlines, which the steps in Update compare with the game clock.
 * Lamp events change `lampCount`, from which both the room's brightness and the boss's armour are
 * derived. BossFightOver is a one-way switch: after it Update only settles the lava, hides the
 * shields, fades the light up and opens the gate.
 */
#include "interactables/graveyard_boss_room.h"

#include <algorithm>

#include "combat/aegis_attack.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/data/map_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/ghost_king_attack_darkness.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "interactables/crypt_interactables.h"
#include "interactables/portals.h"

using engine::Mathf;
using engine::Vector3;

void BossRoomServices::Reset() {
  playBossMusic = nullptr;
  bossObjective = nullptr;
  shakeCamera = nullptr;
}

// ---- Gate ---------------------------------------------------------------------------------------

void GraveyardBossMetalGate::Open() {
  // Reading `startPos` again in mid-slide would raise the end point by the height already gained.
  // `isOpen` is true from the start of the slide, not from its end.
  if (isOpen) return;
  isOpen = true;
  if (engine::Transform* target = uiArrowTarget.get(); target && CryptServices::pointArrow)
    CryptServices::pointArrow(*target, Vector3::up * 4, 6, 60, 1);
  startPos = transform().position();
  endPos = startPos + Vector3::up * lift;
  if (engine::AudioSource* s = sfxOpen.get()) s->Play();
  if (!shakePreset.empty() && BossRoomServices::shakeCamera) BossRoomServices::shakeCamera(shakePreset);
}

void GraveyardBossMetalGate::Update() {
  // The ratio is clamped, so the frame that overshoots the time puts the gate exactly on `endPos`,
  // and later frames leave it alone. With 2 s for 12 m, it stands 6 m up after 1 s.
  if (!isOpen || timer >= moveOverTime) return;
  timer += engine::Time::deltaTime();
  transform().SetPosition(
      Vector3::Lerp(startPos, endPos, Mathf::InOutQuad(Mathf::Clamp01(timer / moveOverTime))));
}

// ---- Room ---------------------------------------------------------------------------------------

float GraveyardBossRoom::ArmorFor(int litLamps) {
  switch (litLamps) {
    case 0:
      return 0.99f;
    case 1:
      return 0.95f;
    case 2:
      return 0.8f;
    case 3:
      return 0.6f;
    case 4:
      return 0.0f;
    // Any count outside 0 to 4, such as 5, gets this value.
    default:
      return 0.98f;
  }
}

void GraveyardBossRoom::Awake() {
  // A second Awake would otherwise subscribe every handler twice and count each lamp twice.
  if (subscribed_) return;
  subscribed_ = true;
  // The order matters: OnDestroy removes each token by its index, so a new entry needs its
  // matching index there.
  tokens_ = {
      BossLamp::A_Activate.AddLambda([this] { LampActivate(); }),
      BossLamp::A_Deactivate.AddLambda([this] { LampDeactivate(); }),
      Enemy::A_EnemyReleasedFromPool.AddLambda([this](Enemy* e) { OnEnemyReleased(e); }),
      Enemy::A_EnemyDied.AddLambda([this](Enemy* e, DamageContainer& dc) { OnEnemyDied(e, dc); }),
      GhostKingAttackDarkness::A_LightIntensity.AddLambda(
          [this](float i) { OnLightIntensityChangeFromDarknessAttack(i); }),
      GhostKingAttackDarkness::A_DarknessAttackSetEnemyTarget.AddLambda([this] { DarknessAttackStarted(); }),
      GhostKingAttackDarkness::A_Explode.AddLambda([this] { DarknessExplosion(); }),
  };
}

// The handlers capture `this` and the events are static, so a handler left behind would run on a
// destroyed room.
void GraveyardBossRoom::OnDestroy() {
  if (!subscribed_) return;
  BossLamp::A_Activate.RemoveToken(tokens_[0]);
  BossLamp::A_Deactivate.RemoveToken(tokens_[1]);
  Enemy::A_EnemyReleasedFromPool.RemoveToken(tokens_[2]);
  Enemy::A_EnemyDied.RemoveToken(tokens_[3]);
  GhostKingAttackDarkness::A_LightIntensity.RemoveToken(tokens_[4]);
  GhostKingAttackDarkness::A_DarknessAttackSetEnemyTarget.RemoveToken(tokens_[5]);
  GhostKingAttackDarkness::A_Explode.RemoveToken(tokens_[6]);
  subscribed_ = false;
}

void GraveyardBossRoom::OnDisable() {
  // The room goes with the crypt after its fight: the stage's own light comes back.
  if (!isBossDefeated) return;
  if (engine::Light* sun = directionalLight.get()) sun->intensity = defaultLightIntensity;
  engine::RenderSettings::ambientLight = defaultAmbientLight;
  if (const StageData* stage = RunState::CurrentStage()) engine::RenderSettings::fogColor = stage->fogColor;
}

void GraveyardBossRoom::Activate() {
  gameObject().SetActive(true);
  isFightingBoss = true;
  isPlayerInsideLight = false;
  // This value is static and outlives the room, so a dimming left from an earlier fight is cleared
  // here.
  darknessLightIntensityMultiplier = 1;
  // The stage's data gives the undimmed values that RefreshLighting scales. Without a stage the
  // present ambient light serves as the base and the sun's base keeps its earlier value.
  if (const StageData* stage = RunState::CurrentStage()) {
    defaultLightIntensity = stage->lightIntensity;
    defaultAmbientLight = stage->ambienceColor;
  } else {
    defaultAmbientLight = engine::RenderSettings::ambientLight;
  }
  MyTime::StartCryptBoss();
  // Entered at time 100, the lava starts rising at 130 and lowering at 155. The rise itself takes
  // 8.5 s, so everything is fully up from about 138.5.
  lavaStartTime = MyTime::time + lavaInterval;
  lavaEndTime = lavaStartTime + lavaDuration;
  // Needs the default light values set above.
  RefreshLighting();
  if (engine::Transform* t = risingObjects.get()) {
    // The resting places are read once, and each later move interpolates between these fixed ends,
    // so repeated cycles don't drift.
    risingObjectsPositionDefault = t->position();
    risingObjectsPositionUp = risingObjectsPositionDefault + Vector3::up * raisedBy;
  }
  if (engine::Transform* t = lava.get()) {
    lavaPosDefault = t->position();
    lavaPosUp = lavaPosDefault + Vector3::up * raisedBy;
  }
  if (engine::Transform* t = pillars.get()) {
    pillarsPosDefault = t->position();
    pillarsPosUp = pillarsPosDefault + Vector3::up * raisedBy;
  }
  spawnBossAtTime = MyTime::time + spawnDelay;
}

void GraveyardBossRoom::Update() {
  // Runs first so that a boss spawned in this frame already has its shields placed by
  // UpdateShields.
  CheckSpawnBoss();
  UpdateLava();
  UpdateShields();
  PostBossDeadUpdate();
}

void GraveyardBossRoom::FixedUpdate() {
  CheckIfBossDead();
  isPlayerInsideLight = std::any_of(lamps.begin(), lamps.end(), [](const engine::Handle<BossLamp>& l) {
    return l.get() && l->HasPlayer();
  });
}

void GraveyardBossRoom::RefreshLighting() {
  // An empty lamp list divides by 1 instead of 0.
  const float count = lamps.empty() ? 1.0f : static_cast<float>(lamps.size());
  // With four lamps, none lit gives 0.6, two give 0.8 and all four give 1. After the fight the
  // fade value replaces the lamp share.
  const float f = isBossDefeated
                      ? bdLightIntensity
                      : 1 - lightDropFromLamps + lightDropFromLamps * static_cast<float>(lampCount) / count;
  currentLightIntensity = darknessLightIntensityMultiplier * f;
  if (engine::Light* sun = directionalLight.get())
    sun->intensity = defaultLightIntensity * currentLightIntensity;
  const float c = Mathf::Clamp01(currentLightIntensity);
  const engine::Color black(0, 0, 0, 1);
  engine::RenderSettings::ambientLight = engine::Color::Lerp(black, defaultAmbientLight, c);
  const StageData* stage = RunState::CurrentStage();
  const engine::Color fog = stage ? stage->fogColor : engine::RenderSettings::fogColor;
  engine::RenderSettings::fogColor = engine::Color::Lerp(black, fog, c);
}

// The number of unlit lamps drives both displays: with one of four lit the armour is 0.95 and the
// ring shows 3. Before the boss exists only the ring changes.
void GraveyardBossRoom::RefreshBossArmor() {
  Enemy* boss = bossEnemy.get();
  const int total = static_cast<int>(lamps.size());
  if (boss) boss->SetArmor(ArmorFor(lampCount), total - lampCount, total);
  if (AegisRenderer* ring = bossShields.get()) ring->SetAmount(total - lampCount);
}

void GraveyardBossRoom::LampActivate() {
  // The count relies on each lamp reporting its changes in turn, one activation for one
  // deactivation; it is not recounted from `lamps`.
  ++lampCount;
  RefreshLighting();
  RefreshBossArmor();
}

void GraveyardBossRoom::LampDeactivate() {
  --lampCount;
  RefreshLighting();
  RefreshBossArmor();
}

void GraveyardBossRoom::OnLightIntensityChangeFromDarknessAttack(float intensity) {
  // A darkness attack still running when the boss falls would otherwise dim the room again during
  // the fade.
  if (isBossDefeated) return;
  darknessLightIntensityMultiplier = intensity;
  RefreshLighting();
}

void GraveyardBossRoom::DarknessAttackStarted() {
  // Makes the boss follow the spawn point's transform for the attack.
  if (Enemy* boss = bossEnemy.get(); boss && bossSpawnTransform) boss->FollowTarget(bossSpawnTransform.get());
}

void GraveyardBossRoom::DarknessExplosion() {
  // A lit lamp with the player inside keeps burning; all other lit ones go out.
  for (auto& l : lamps)
    if (BossLamp* lamp = l.get(); lamp && lamp->isTurnedOn && !lamp->HasPlayer()) lamp->Deactivate();
}

void GraveyardBossRoom::CheckSpawnBoss() {
  if (!isFightingBoss || hasSpawnedBoss || MyTime::time < spawnBossAtTime) return;
  // Set before the spawn, so a spawn that yields no boss is not tried again each frame.
  hasSpawnedBoss = true;
  EnemyManager* enemies = EnemyManager::Instance.get();
  const Vector3 at = bossSpawnTransform ? bossSpawnTransform->position() : transform().position();
  Enemy* boss = enemies ? enemies->SpawnBoss(EEnemy::GhostKing, 0, EEnemyFlag::StageBoss, at, 1) : nullptr;
  bossEnemy = boss;
  // Lamps may have been lit during the delay, so the new boss gets the armour for the present
  // count.
  RefreshBossArmor();
  // Lets the boss pass through the lamps instead of getting stuck on them. Colliders on inactive
  // children are included.
  if (boss)
    if (auto* body = boss->GetComponent<engine::Collider>())
      for (auto& l : lamps)
        if (BossLamp* lamp = l.get())
          for (engine::Collider* c : lamp->GetComponentsInChildren<engine::Collider>(true))
            engine::Physics::IgnoreCollision(*body, *c, true);
  if (BossRoomServices::playBossMusic) BossRoomServices::playBossMusic();
  if (BossRoomServices::bossObjective) BossRoomServices::bossObjective();
}

// Negative time clamps to 0, so callers delay a group by subtracting seconds. At 5 s into a rise
// the pillars get 0.5 s: 0.5 / 4 is 0.125, eased to about 0.03, or 0.4 m of 13.
float GraveyardBossRoom::LavaEase(float elapsed) const {
  return Mathf::InOutQuad(Mathf::Clamp01(elapsed / lavaRiseTime));
}

void GraveyardBossRoom::BeginLavaMovement(ELavaState state) {
  lavaState = state;
  lavaRiseTimer = 0;
  if (!rumbleShake.empty() && BossRoomServices::shakeCamera) BossRoomServices::shakeCamera(rumbleShake);
  if (engine::AudioSource* s = sfxRumble.get()) s->Play();
}

void GraveyardBossRoom::FindNextLavaRise() {
  // Counted from the end of the lowering, so the interval is the full rest at the bottom.
  lavaStartTime = MyTime::time + lavaInterval;
  lavaEndTime = lavaStartTime + lavaDuration;
}

void GraveyardBossRoom::UpdateLava() {
  auto place = [](const engine::Handle<engine::Transform>& t, Vector3 from, Vector3 to, float e) {
    if (engine::Transform* tr = t.get()) tr->SetPosition(Vector3::Lerp(from, to, e));
  };
  // Once the boss is gone, raised lava lowers without waiting for its deadline. A rise under way
  // finishes first and then turns back.
  if (isBossDefeated) {
    if (lavaState == ELavaState::Idle) return;
    if (lavaState == ELavaState::UpIdle) BeginLavaMovement(ELavaState::Lowering);
  } else if (lavaState == ELavaState::Idle && MyTime::time >= lavaStartTime) {
    BeginLavaMovement(ELavaState::Rising);
  } else if (lavaState == ELavaState::UpIdle && MyTime::time >= lavaEndTime) {
    BeginLavaMovement(ELavaState::Lowering);
  }
  if (lavaState == ELavaState::Rising) {
    lavaRiseTimer += MyTime::deltaTime;
    const float r = lavaRiseTimer;
    place(risingObjects, risingObjectsPositionDefault, risingObjectsPositionUp, LavaEase(r));
    place(lava, lavaPosDefault, lavaPosUp, LavaEase(r - 3));
    const float p = LavaEase(r - 4.5f);
    place(pillars, pillarsPosDefault, pillarsPosUp, p);
    // The pillars start last, at 4.5 s, so their arrival ends the whole rise.
    if (p >= 1) lavaState = ELavaState::UpIdle;
  } else if (lavaState == ELavaState::Lowering) {
    lavaRiseTimer += MyTime::deltaTime;
    const float r = lavaRiseTimer;
    // The lowering runs in the reverse sense: lava first, pillars after 2 s, rising objects after
    // 3.5 s. The last group lands after 7.5 s and ends the cycle.
    place(lava, lavaPosUp, lavaPosDefault, LavaEase(r));
    place(pillars, pillarsPosUp, pillarsPosDefault, LavaEase(r - 2));
    const float o = LavaEase(r - 3.5f);
    place(risingObjects, risingObjectsPositionUp, risingObjectsPositionDefault, o);
    if (o >= 1) {
      lavaState = ELavaState::Idle;
      FindNextLavaRise();
    }
  }
}

void GraveyardBossRoom::UpdateShields() {
  AegisRenderer* ring = bossShields.get();
  if (!ring) return;
  // The ring's parent is moved and hidden when there is one, otherwise the ring itself.
  engine::Transform* parent = ring->transform().parent();
  engine::GameObject& holder = parent ? parent->gameObject() : ring->gameObject();
  Enemy* boss = bossEnemy.get();
  if (!boss) {
    if (holder.activeSelf()) holder.SetActive(false);
    return;
  }
  if (!holder.activeSelf()) holder.SetActive(true);
  holder.transform().SetPosition(boss->transform().position());
  holder.transform().Rotate(Vector3::up, 2, engine::Space::World);
}

void GraveyardBossRoom::PostBossDeadUpdate() {
  if (!isBossDefeated) return;
  const float d = MyTime::time - bossDeadAtTime;
  // From a start of 0.6, the light reaches 0.8 at 2.25 s after the death and 1 at 4.25 s. A room
  // already at full brightness skips the fade.
  if (d >= bdLightStartFadeDelay && bdLightIntensity < 1) {
    bdLightIntensity =
        bdLightStartIntensity +
        (1 - bdLightStartIntensity) *
            Mathf::InOutQuad(Mathf::Clamp01((d - bdLightStartFadeDelay) / bdLightFadeDuration));
    RefreshLighting();
  }
  if (d >= openGateDelay && !hasOpenedGate) {
    hasOpenedGate = true;
    if (GraveyardBossMetalGate* gate = metalGate.get()) gate->Open();
  }
}

void GraveyardBossRoom::CheckIfBossDead() {
  // Polls the boss's health, while OnEnemyReleased covers a boss that goes back to the pool before
  // this sees it at zero.
  Enemy* boss = bossEnemy.get();
  if (isFightingBoss && hasSpawnedBoss && boss && boss->hp <= 0) BossFightOver();
}

void GraveyardBossRoom::OnEnemyReleased(Enemy* enemy) {
  if (isFightingBoss && enemy && enemy == bossEnemy.get()) BossFightOver();
}

void GraveyardBossRoom::OnEnemyDied(Enemy* enemy, DamageContainer&) {
  // Only announces the death; ending the fight is left to the health check or the pool release. It
  // must arrive while `bossEnemy` is still set, as BossFightOver clears it.
  if (enemy && enemy == bossEnemy.get() && enemy->enemyData &&
      enemy->enemyData->enemyName == EEnemy::GhostKing)
    A_BossDied.Raise();
}

void GraveyardBossRoom::BossFightOver() {
  // Both the health check and the pool release lead here, and the first one wins.
  if (isBossDefeated) return;
  // These flags change before the kills below, so a release event raised by a kill finds the fight
  // already over.
  isFightingBoss = false;
  bossEnemy.Reset();
  isBossDefeated = true;
  bossDeadAtTime = MyTime::time;
  if (EnemyManager* enemies = EnemyManager::Instance.get()) {
    // Works on a copy of the handles, because a kill may change the manager's map during the loop.
    // An enemy gone in the meantime reads as null.
    std::vector<engine::Handle<Enemy>> all;
    for (auto& [id, h] : enemies->enemies) all.push_back(h);
    for (auto& h : all)
      if (Enemy* e = h.get(); e && !e->IsDead()) e->Kill("Unkown");
  }
  // The fade starts from the brightness now on screen, darkness included: 0.8 from two lamps at a
  // multiplier of 0.5 gives 0.4. The multiplier can then return to 1 without a jump.
  bdLightStartIntensity = currentLightIntensity;
  bdLightIntensity = bdLightStartIntensity;
  darknessLightIntensityMultiplier = 1;
  if (engine::GameObject* door = interactableGhostBossLeave.get())
    if (auto* exit = door->GetComponent<InteractableGhostBossLeave>()) exit->OpenDoor();
  InteractableBossSpawner::A_BossDefeated.Raise(false);
}
