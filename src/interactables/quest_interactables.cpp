/*
 * Turns quest objects into their rewards: achievements, a weapon or an open chest, handed over
 * through services that other layers install. The bananarang, boombox and cage finish inside a
 * single Interact, while the statue and the egg pay out only when the enemies they brought are
 * gone. The egg keeps the most state: Interact fills a list of frogs and a map of their steering
 * targets, Update steers the frogs, and the pool-release event empties both and rewards the last
 * frog.
 */
#include "interactables/quest_interactables.h"

#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/data/weapon_data.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "interactables/charge_shrine.h"
#include "interactables/crypt_interactables.h"
#include "interactables/portals.h"
#include "interactables/small_rewards.h"
#include "ui/hud/minimap.h"
#include "world/map_info.h"
#include "world/stage_services.h"

using engine::Vector3;

namespace {

// The object leaves its parent where it stands and shows.
void Detach(const engine::Handle<engine::GameObject>& h) {
  // Keeping the world position and leaving the parent matters because the owner may be destroyed
  // right after, as the bananarang is; an effect still parented would go with it.
  if (engine::GameObject* go = h.get()) {
    go->transform().SetParent(nullptr, true);
    go->SetActive(true);
  }
}

// An empty id or an uninstalled service makes this a no-op, so callers need no check of their own.
void TryUnlock(const std::string& name) {
  if (!name.empty() && RewardServices::tryUnlock) RewardServices::tryUnlock(name);
}

}  // namespace

// After this an egg still hatches, but its frogs get no health bar until the hook is installed
// again.
void QuestServices::Reset() {
  attachEnemyHpBar = nullptr;
}

// ---- Bananarang ------------------------------------------------------------------------------------

bool InteractableBananarang::Interact() {
  if (done) return false;
  done = true;
  TryUnlock("a_bananarang");
  // A missing weapon entry or service costs only the weapon; the unlock and the removal go ahead.
  if (const DataManager* data = DataManager::Instance; data && RewardServices::addWeapon)
    if (std::shared_ptr<WeaponData> weapon = data->GetWeapon(EWeapon::Bananarang))
      RewardServices::addWeapon(*weapon);
  Detach(fx);
  engine::Destroy(&gameObject());
  return true;
}

std::string InteractableBananarang::GetInteractString() {
  return InteractablePrompt("BANANARANG");
}

// ---- Boombox ---------------------------------------------------------------------------------------

bool InteractableBoombox::Interact() {
  if (done) return false;
  done = true;
  if (engine::GameObject* effect = fx.get()) effect->SetActive(true);
  if (engine::AudioSource* source = music.get()) source->Play();
  if (engine::Animator* a = animator.get()) a->Play("Play");
  if (engine::GameObject* icon = alertIcon.get()) engine::Destroy(icon);
  if (engine::Component* zone = pauseZone.get()) zone->SetEnabled(true);
  return true;
}

std::string InteractableBoombox::GetInteractString() {
  return InteractablePrompt(interactString.c_str());
}

// ---- Cage ------------------------------------------------------------------------------------------

bool InteractableCage::CanInteract() {
  return CryptServices::itemAmount && CryptServices::itemAmount(EItem::CageKey) > 0;
}

bool InteractableCage::Interact() {
  // The key is checked again here, so a caller that skipped CanInteract cannot open the cage
  // without one. A refusal leaves `done` false, and the player can return with the key.
  if (done || !CanInteract()) return false;
  done = true;
  Detach(fx);
  if (engine::Collider* c = collider.get()) c->SetEnabled(false);
  if (engine::Renderer* r = meshRenderer.get()) r->SetEnabled(false);
  if (engine::AudioSource* a = audioSource.get()) {
    a->Stop();
    a->SetEnabled(false);
  }
  if (engine::GameObject* m = monke.get()) m->SetActive(true);
  TryUnlock("a_monke");
  return true;
}

std::string InteractableCage::GetInteractString() {
  return InteractablePrompt(localizedString.c_str());
}

// ---- Character fight -------------------------------------------------------------------------------

void InteractableCharacterFight::SetUpBoss(Enemy& boss) {
  boss.teleportTime = 0.25f;
  if (const MyAchievement* requirement = character ? character->achievementRequirement.get() : nullptr)
    if (StageServices::IsAchievementDone(requirement->internalName)) boss.SetSwarmMultiplierHp(1.5f);
  engine::Renderer* look = boss.renderer.get();
  if (const engine::Material* overlay = enemyMat2.get(); overlay && look) {
    // The boss's own material keeps slot 0 and the overlay takes slot 1; OnBossDied relies on that
    // order to restore the look. The overlay is a clone, so changes made to it on this boss do not
    // reach the shared material.
    engine::Material* own = look->sharedMaterial();
    engine::Material* copy = engine::Material::Clone(*overlay);
    std::vector<engine::Material*> both{own, copy};
    look->SetSharedMaterials(both);
  }
}

void InteractableCharacterFight::OnBossDied() {
  if (const MyAchievement* requirement = character ? character->GetUnlockRequirement() : nullptr)
    TryUnlock(requirement->internalName);
  // The pooled boss comes back later without the overlay.
  if (Enemy* boss = myEnemy.get(); boss && enemyMat2)
    if (engine::Renderer* look = boss->renderer.get(); look && look->materialCount() > 0) {
      engine::Material* first = look->sharedMaterialAt(0);
      look->SetSharedMaterials(std::span<engine::Material* const>(&first, 1));
    }
  // Cleared only now, because restoring the look above reads the boss through this handle.
  myEnemy.Reset();
  Unsubscribe();
}

// ---- Egg -------------------------------------------------------------------------------------------

void InteractableEgg::Awake() {
  // A token of 0 means not subscribed, so a repeated Awake cannot hook the event twice.
  if (!released_)
    released_ = Enemy::A_EnemyReleasedFromPool.AddLambda([this](Enemy* e) { OnEnemyReleased(e); });
}

void InteractableEgg::OnDestroy() {
  // The lambda holds a bare `this`, so it must be off the static event before the egg is gone.
  if (released_) Enemy::A_EnemyReleasedFromPool.RemoveToken(released_);
  released_ = 0;
  BaseInteractable::OnDestroy();
}

std::string InteractableEgg::GetInteractString() {
  return InteractablePrompt(localizationEgg.c_str());
}

bool InteractableEgg::Interact() {
  if (done) return false;
  done = true;
  if (engine::GameObject* effect = breakFx.get()) effect->SetActive(true);
  if (engine::Renderer* r = renderer.get()) r->SetEnabled(false);
  if (engine::Collider* c = collider.get()) c->SetEnabled(false);
  frogEnemies.clear();
  frogTargets.clear();
  EnemyManager* enemies = EnemyManager::Instance.get();
  // Without a manager or frog data the egg still breaks and counts as used; it just hatches
  // nothing.
  if (!enemies || !frogEnemyData) return true;
  for (int i = 1; i <= frogCount; ++i) {
    const Vector3 at = transform().position() + engine::Random::insideUnitSphere() * 2;
    Enemy* frog = enemies->SpawnEnemy(*frogEnemyData, at, 0, true, EEnemyFlag::None, false, 1);
    if (!frog) continue;  // skipped: the egg completes with the others
    frog->teleportTime = 0.05f;
    frogEnemies.emplace_back(frog);
    engine::GameObject* target = engine::GameObject::Create("FrogTarget" + std::to_string(i));
    // The target starts where the frog stands, so if the player is already far, the first steering
    // step finds it reached and picks a roaming point at once.
    target->transform().SetPosition(frog->transform().position());
    FrogContainer& container = frogTargets[frog];
    container.target = &target->transform();
    frog->FollowTarget(&target->transform());
    if (MinimapCamera* minimap = MinimapCamera::Instance.get())
      minimap->AddEnemyMinimapIcon(frog, frogMinimapMaterial.get(), 0.8f);
    if (QuestServices::attachEnemyHpBar) QuestServices::attachEnemyHpBar(*frog);
  }
  return true;
}

void InteractableEgg::Update() {
  if (frogEnemies.empty()) return;
  const engine::GameObject* player = StageServices::playerObject ? StageServices::playerObject() : nullptr;
  if (!player) return;
  const Vector3 at = player->transform().position();
  for (const engine::Handle<Enemy>& h : frogEnemies) {
    Enemy* frog = h.get();
    if (!frog) continue;
    auto it = frogTargets.find(frog);
    if (it != frogTargets.end()) SteerFrog(*frog, it->second, at);
  }
}

void InteractableEgg::SteerFrog(Enemy& frog, FrogContainer& container, Vector3 player) {
  engine::Transform* target = container.target.get();
  if (!target) return;
  // A frog that has fallen back to its default state is put on its target again; otherwise moving
  // the target would no longer lead it.
  if (frog.state == EEnemyState::Default) frog.FollowTarget(target);
  const Vector3 position = frog.transform().position();
  const float now = MyTime::time;
  if (Vector3::Distance(position, player) > playerDistanceThreshold) {
    Vector3 flat = target->position() - position;
    flat.y = 0;
    // Height is left out of the distance, so a target on a slope above or below still counts as
    // reached. The time limit frees a frog that cannot get to its point.
    if (flat.magnitude() < targetReached ||
        now - container.lastFoundRandomPositionTime > newRandomDirectionInterval) {
      const Vector3 point = SpawnPositions::GetRandomSpawnPositionOnMap(0);
      // No ground found: the frog keeps its target.
      if (!SpawnPositions::IsInvalid(point)) target->SetPosition(point);
      // The timer restarts even when no ground was found: a frog still short of its old target
      // then waits out the interval, while one already standing on it tries again next frame.
      container.lastFoundRandomPositionTime = now;
    }
    return;
  }
  Vector3 dir = (position - player).normalized();
  // While locked, the frog runs for the map centre, even past the player, instead of being pinned
  // against the edge. The edge is not tested again until the lock ends, so the lock is not
  // extended on the way.
  if (container.lockDirectionUntilTime > now) {
    dir = MapInfo::mapCenter - position;
    dir.y = 0;
  } else {
    // With a lower x bound of -100, a frog at x = -92 is 8 from the side, under the limit of 10,
    // and gets locked. This frame still flees from the player; the turn comes with the next one.
    const Vector3 lower = MapInfo::mapBoundsLower, upper = MapInfo::mapBoundsUpper;
    if (position.x - lower.x < edgeDistance || upper.x - position.x < edgeDistance ||
        position.z - lower.z < edgeDistance || upper.z - position.z < edgeDistance)
      container.lockDirectionUntilTime = now + lockDirectionTime;
  }
  // Normalized again because the direction to the centre has full length. A frog at (10, 0, 0)
  // fleeing a player at (4, 0, 0) gets its target at (30, 0, 0).
  target->SetPosition(position + dir.normalized() * targetAhead);
}

void InteractableEgg::OnEnemyReleased(Enemy* enemy) {
  if (!enemy) return;
  // The event reports enemies of every kind, so the map lookup filters out those that are not this
  // egg's frogs.
  auto it = frogTargets.find(enemy);
  if (it == frogTargets.end()) return;
  frogTargets.erase(it);
  const Vector3 head = enemy->GetHeadPosition();
  std::erase_if(frogEnemies, [enemy](const engine::Handle<Enemy>& h) { return !h || h.get() == enemy; });
  if (!frogTargets.empty()) return;
  // Reached once, with the last frog: the first clear earns the achievement, a later one the
  // chest, 2 units above that frog's head.
  if (!StageServices::IsAchievementDone(unlockAchievement))
    TryUnlock(unlockAchievement);
  else if (ShrineServices::spawnOpenChest)
    ShrineServices::spawnOpenChest(head + Vector3::up * 2);
}
