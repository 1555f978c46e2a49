// The hub's spawn operations: warnings, item and passive effects, ghosts and rockets, the desert
// map's storm, tornadoes and tumbleweeds, quest objects and the item-transfer icons.
#include <string>

#include "enemies/enemy.h"
#include "combat/projectile_rocket.h"
#include "core/pools/stage_pools.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy_special_attack.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "items/item_projectile.h"
#include "player/my_player.h"
#include "ui/hud/item_transfer_icons.h"
#include "world/desert_storm.h"

namespace {

MyPlayer* Player() { return MyPlayer::Instance.get(); }

}  // namespace

// ---- [Warnings] ----------------------------------------------------------------------------------
CircleWarning* EffectManager::WarningSphere(engine::Vector3 position, float radius, float time,
                                            std::function<void()> completeAction) {
  StagePools* pools = StagePools::Current();
  // No stage pools, no sphere pool and no free sphere all end as null here, so the single test on
  // the warning below covers them together.
  engine::GameObject* taken = pools && pools->warningSpherePool ? pools->warningSpherePool->Get().get() : nullptr;
  CircleWarning* warning = taken ? taken->GetComponent<CircleWarning>() : nullptr;
  if (!warning) {
    // An object without the component still came out of the pool and must go back, or the pool
    // would have one fewer to give.
    if (taken) pools->warningSpherePool->Release(taken);
    // No circle to show, but the attack waiting on it must still land when its time is up.
    if (completeAction) StartRoutine(LateWarningAction(time, std::move(completeAction)));
    return nullptr;
  }
  taken->SetActive(true);
  warning->Set(radius, time, std::move(completeAction));
  taken->transform().SetPosition(position);
  return warning;
}

engine::Routine EffectManager::LateWarningAction(float time, std::function<void()> action) {
  // Waiting is measured on the game clock, so it lasts as long as that clock stands still. At 12.5
  // with a time of 0.75 the action is due at 13.25. Zero or negative times count as 0, and the
  // action then runs without waiting a frame.
  const float due = MyTime::time + (time > 0 ? time : 0);
  while (MyTime::time < due) co_await engine::NextFrame();
  action();
}

bool EffectManager::WarningTube(engine::Vector3 position, engine::Vector3 dir, float radius, float distance, float time,
                                std::function<void()> completeAction) {
  StagePools* pools = StagePools::Current();
  engine::GameObject* taken = pools && pools->warningTubePool ? pools->warningTubePool->Get().get() : nullptr;
  TubeWarning* tube = taken ? taken->GetComponent<TubeWarning>() : nullptr;
  if (!tube) {
    // Unlike WarningSphere, the failure path drops the action without running it. A caller whose
    // attack depends on it has to act on the false result.
    if (taken) pools->warningTubePool->Release(taken);
    return false;
  }
  taken->SetActive(true);
  tube->Set(radius, distance, time, std::move(completeAction));
  const engine::Quaternion facing =
      dir.sqrMagnitude() < 1e-10f ? engine::Quaternion::identity : engine::Quaternion::LookRotation(dir);
  taken->transform().SetPositionAndRotation(position, facing);
  return true;
}

// ---- [Item and passive effects] ------------------------------------------------------------------
engine::GameObject* EffectManager::MagnetEffect() {
  // Each call makes a new copy, unlike the plug, mirror and zap effects, which reuse one. Being a
  // child of the player, it moves along with them.
  MyPlayer* player = Player();
  engine::GameObject* fx = magnetFx.get();
  if (!player || !fx) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*fx);
  copy->transform().SetPosition(player->transform().position());
  copy->transform().SetParent(&player->transform(), true);
  return copy;
}

void EffectManager::ElectricalPlugEffect() {
  // A replay needs no placing, since the copy is a child of the player at local zero and has moved
  // with them.
  if (EffectPlayer* plug = electricPlugEffect.get()) {
    plug->Play();
    return;
  }
  MyPlayer* player = Player();
  engine::GameObject* fx = electricPlugFx.get();
  if (!player || !fx) return;
  // Made under the player; it plays when enabled if it is set to.
  engine::GameObject* copy = engine::Instantiate(*fx, &player->transform());
  copy->transform().SetLocalPosition(engine::Vector3::zero);
  electricPlugEffect = copy->GetComponent<EffectPlayer>();
}

void EffectManager::SpawnMirrorFx(engine::Vector3 pos, engine::Vector3 dir, float size) {
  const engine::Quaternion facing =
      dir.sqrMagnitude() < 1e-10f ? engine::Quaternion::identity : engine::Quaternion::LookRotation(dir);
  EffectPlayer* mirror = activeMirrorFx.get();
  if (!mirror) {
    engine::GameObject* fx = mirrorFx.get();
    if (!fx) return;
    engine::GameObject* copy = engine::Instantiate(*fx);
    copy->transform().SetPositionAndRotation(pos, facing);
    activeMirrorFx = mirror = copy->GetComponent<EffectPlayer>();
    if (!mirror) return;
  }
  // Placed first, then played: the first flash too, where it is asked for.
  mirror->transform().SetPositionAndRotation(pos, facing);
  // The copy is shared by all calls, so the size is written each time; otherwise a flash of size 2
  // would leave the next one at 2 as well.
  mirror->transform().SetLocalScale(engine::Vector3::one * size);
  mirror->Play();
}

void EffectManager::ZapEffect(engine::Vector3 pos) {
  EffectPlayer* zap = activeZapFx.get();
  if (!zap) {
    engine::GameObject* fx = zapEffect.get();
    if (!fx) return;
    engine::GameObject* copy = engine::Instantiate(*fx);
    copy->transform().SetPosition(pos);
    activeZapFx = zap = copy->GetComponent<EffectPlayer>();
    if (!zap) return;
  } else {
    // Only a reused copy is played here. A new one is just placed, so its first flash depends on
    // the template playing when enabled, whereas SpawnMirrorFx plays in both cases.
    zap->Play();
  }
  zap->transform().SetPosition(pos);
}

engine::GameObject* EffectManager::TakeItem(const UnlockableBase& data, engine::Transform* target,
                                            engine::Vector3 targetOffset, float hoverTime, float moveTime, float scale) {
  engine::GameObject* fx = stealItemWui.get();
  if (!fx) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*fx);
  // The copy is returned even when it has no icon component, so a non-null result says only that
  // the template was set.
  if (StealWeaponWui* icon = copy->GetComponent<StealWeaponWui>())
    icon->Set(data, target, targetOffset, hoverTime, moveTime, scale, false);
  return copy;
}

engine::GameObject* EffectManager::GiveItem(const UnlockableBase& data) {
  engine::GameObject* fx = giveItemWui.get();
  if (!fx) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*fx);
  if (ReturnWeaponWui* icon = copy->GetComponent<ReturnWeaponWui>()) icon->Set(data);
  return copy;
}

// ---- [Ghosts and rockets] ------------------------------------------------------------------------
void EffectManager::SpawnGhostProjectile(float damage, float duration, const std::string& damageSource) {
  StagePools* pools = StagePools::Current();
  MyPlayer* player = Player();
  if (!pools || !pools->ghostPool || !player) return;
  if (engine::GameObject* ghost = pools->ghostPool->Get().get()) {
    ItemProjectile* projectile = nullptr;
    // The list doubles as a component cache: a ghost seen before is found by its object and not
    // added again. Keeping one entry per ghost gives each the same weight in the draw below.
    for (auto& [object, component] : activeGhostProjectiles)
      if (object.get() == ghost) projectile = component.get();
    if (!projectile) {
      projectile = ghost->GetComponent<ItemProjectile>();
      if (!projectile) {
        // Without a projectile the ghost could do nothing, so it goes back to the pool and stays
        // out of the list.
        pools->ghostPool->Release(ghost);
        return;
      }
      activeGhostProjectiles.emplace_back(ghost, projectile);
    }
    ghost->SetActive(true);
    projectile->Set(player->transform().position(), damage, 1, damageSource, pools->ghostPool, 0, 1, duration, 30);
    return;
  }
  // A full pool strengthens one of the ghosts already out.
  std::erase_if(activeGhostProjectiles, [](const auto& entry) { return !entry.first || !entry.second; });
  // With no ghost left to strengthen, the damage is dropped; this also keeps the draw from being
  // asked for an index out of zero.
  if (activeGhostProjectiles.empty()) return;
  const int count = static_cast<int>(activeGhostProjectiles.size());
  const int pick = MyRandom::Get().Next(count);
  activeGhostProjectiles[static_cast<std::size_t>(pick)].second->AddDamage(damage);
}

void EffectManager::SpawnRockets(int num, float damage, float procCoefficient, const std::string& damageSource) {
  if (num <= 0) return;
  StartRoutine(RocketRoutine(num, damage, procCoefficient, damageSource));
}

// The source name is taken by value on purpose: the coroutine outlives the SpawnRockets call, and
// a reference parameter could dangle after the first wait.
engine::Routine EffectManager::RocketRoutine(int num, float damage, float procCoefficient, std::string damageSource) {
  for (int i = 0; i < num; ++i) {
    while (MyTime::paused) co_await engine::NextFrame();
    // Pools and player are looked up again for each rocket, because either may have gone during
    // the wait and a pointer kept from an earlier pass could be stale.
    StagePools* pools = StagePools::Current();
    MyPlayer* player = Player();
    if (!pools || !pools->rocketPool || !player) co_return;
    engine::GameObject* taken = pools->rocketPool->Get().get();
    // An empty pool ends the whole salvo, not just this rocket. If 5 were asked for and the fourth
    // request gets nothing, the fourth and fifth are never launched.
    if (!taken) co_return;
    Rocket* rocket = taken->GetComponent<Rocket>();
    if (!rocket) {
      pools->rocketPool->Release(taken);
      co_return;
    }
    rocket->Set(player->transform().position() + engine::Vector3(0, 2, 0), damage, procCoefficient, nullptr, true,
                damageSource);
    // With a draw from 0 up to 1 the gap runs from 0.07 to 0.14 s, so 10 rockets have 9 gaps
    // spanning roughly 0.63 to 1.26 s plus frame delays. The wait comes after the launch, so the
    // first rocket is not held back by it.
    co_await engine::Seconds(static_cast<float>((1 + MyRandom::Get().NextDouble()) * 0.07));
  }
}

// ---- [Desert map events] -------------------------------------------------------------------------
DesertStorm* EffectManager::GetDesertStorm() {
  if (DesertStorm* storm = desertStorm.get()) return storm;
  engine::GameObject* fx = desertStormFx.get();
  if (!fx) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*fx);
  // Requesting the storm must not start it: the copy is switched off here, and activating it is
  // left to the caller.
  copy->SetActive(false);
  desertStorm = copy->GetComponent<DesertStorm>();
  return desertStorm.get();
}

void EffectManager::SpawnTornadoes(int amount) {
  engine::GameObject* fx = tornado.get();
  if (!fx) return;
  // The copies are neither positioned nor remembered here, so their placement and lifetime rest
  // with the template. An amount of zero or less makes none.
  for (int i = 0; i < amount; ++i) engine::Instantiate(*fx);
}

void EffectManager::SpawnTumbleWeeds(int amount) {
  StagePools* pools = StagePools::Current();
  if (!pools || !pools->tumbleweedPool) return;
  // A request the pool cannot meet is skipped and the loop goes on, so fewer weeds than asked for
  // may appear; SpawnRockets, by contrast, stops at the first miss.
  for (int i = 0; i < amount; ++i)
    if (engine::GameObject* weed = pools->tumbleweedPool->Get().get()) weed->SetActive(true);
}

// ---- [Quest objects] -----------------------------------------------------------------------------
engine::GameObject* EffectManager::TrySpawnQuest(const engine::Handle<engine::GameObject>& quest,
                                                 engine::Handle<engine::GameObject>& spawned, engine::Vector3 pos) {
  // Null means either that a copy is already recorded or that no template is set, so a non-null
  // result tells the caller this call placed the object.
  if (spawned || !quest) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*quest.get());
  // The rotation comes from the template, so an object set up at an angle keeps it wherever it is
  // placed.
  copy->transform().SetPositionAndRotation(pos, quest->transform().rotation());
  // This writes through the reference into the hub's own member, which is what makes the next call
  // for the same quest return null.
  spawned = copy;
  return copy;
}

engine::GameObject* EffectManager::TrySpawnLuckQuest(engine::Vector3 pos) {
  return TrySpawnQuest(luckTomeQuest, spawnedLuckTomeObject, pos);
}
engine::GameObject* EffectManager::TrySpawnShotgunQuest(engine::Vector3 pos) {
  return TrySpawnQuest(shotgunQuest, spawnedShotgunObject, pos);
}
engine::GameObject* EffectManager::TrySpawnKatanaQuest(engine::Vector3 pos) {
  return TrySpawnQuest(katanaQuest, spawnedKatanaObject, pos);
}
