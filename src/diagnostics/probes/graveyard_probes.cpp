#include "diagnostics/probes/graveyard_probes.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/input/my_input_manager.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/ghost_king_probes.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "fx/effect_manager.h"
#include "interactables/crypt_interactables.h"
#include "interactables/detect_interactables.h"
#include "interactables/graveyard_boss_room.h"
#include "interactables/interactable_chest.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "progression/my_achievements.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "world/map_generation_controller.h"
#include "world/rsg_controller.h"
#include "world/world_volumes.h"

using engine::Vector3;

namespace graveyardprobe {

PlayerHealth* HealthOf(const MyPlayer* player) {
  return player && player->inventory ? player->inventory->playerHealth.get() : nullptr;
}

engine::Rigidbody* BodyOf(const MyPlayer* player) {
  PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
  return movement ? movement->rb.get() : nullptr;
}

void PlacePlayer(MyPlayer& player, const Vector3& position) {
  if (engine::Rigidbody* body = BodyOf(&player)) {
    body->SetPosition(position);
    body->SetVelocity(Vector3::zero);
  } else {
    player.transform().SetPosition(position);
  }
  engine::Physics::SyncTransforms();
}

void SetInvulnerable(MyPlayer& player, bool on) {
  NamedMembers::Field<bool>(player, "MyPlayer", "isInvincible") = on;
  NamedMembers::Field<float>(player, "MyPlayer", "damageCooldownOverAtTime") = on ? FLT_MAX : 0.0f;
}

void MakeVulnerable(MyPlayer& player) {
  SetInvulnerable(player, false);
  if (PlayerHealth* health = HealthOf(&player))
    NamedMembers::Field<float>(*health, "PlayerHealth", "damageCooldown") = 0;
}

void ForcedKill(Enemy& enemy, const char* source) {
  DamageContainer dc(0, source);
  dc.flags = DcFlags::BypassAll;
  dc.damage = enemy.hp + 1;
  enemy.DamageExternal(dc);
}

}  // namespace graveyardprobe

using namespace graveyardprobe;

engine::Routine RunChild(MapGenerationController& controller, engine::Routine routine) {
  const engine::RoutineHandle child = controller.StartRoutine(std::move(routine));
  while (engine::IsRoutineRunning(child)) co_await engine::NextFrame();
}

namespace {

GameManager* Game() {
  return GameManager::Instance.get();
}

bool Alive(const MyPlayer* player) {
  const PlayerHealth* health = HealthOf(player);
  return health && health->hp > 0;
}

Vector3 PositionOf(const MyPlayer* player) {
  return player ? player->transform().position() : Vector3::zero;
}

InteractableCryptLeave* ExitDoor(RsgController* rsg) {
  engine::GameObject* end = rsg ? rsg->rsgEnd.get() : nullptr;
  return end ? end->GetComponent<InteractableCryptLeave>() : nullptr;
}

int CryptKeys(const MyPlayer& player) {
  return player.inventory && player.inventory->itemInventory
             ? player.inventory->itemInventory->GetAmount(EItem::CryptKey)
             : 0;
}

// ---- start-up -----------------------------------------------------------------------------------

engine::Routine StartupProbe() {
  float deadline = ProbeClock::Now() + 90;
  auto waiting = [] {
    GameManager* game = Game();
    MyPlayer* player = game ? game->GetPlayer() : nullptr;
    return !player || !player->hasStarted;
  };
  while (ProbeClock::Now() < deadline && waiting()) co_await engine::NextFrame();

  GameManager* game = Game();
  engine::Handle<MyPlayer> player = game ? game->GetPlayer() : nullptr;
  const bool started = player && player->hasStarted;
  RsgController* rsg = RsgController::Instance.get();
  engine::Log::Info(
      "Graveyard probe: startup player={0}, pos={1}, generating={2}, crypt={3}, cryptIndex={4}, "
      "timerStarted={5}, "
      "rooms={6}, start={7}, exit={8}",
      started, PositionOf(player.get()), MapGenerationController::isGenerating, game && game->isCrypt,
      game ? game->cryptIndex : -2, game && game->isDungeonTimerStarted,
      static_cast<int>(engine::FindObjectsOfType<RsgPiece>().size()), rsg && rsg->rsgStart.get(),
      rsg && rsg->rsgEnd.get());
  for (CryptDetectStart* trigger : engine::FindObjectsOfType<CryptDetectStart>()) {
    const engine::Collider* collider = trigger->gameObject().GetComponent<engine::Collider>();
    engine::Log::Info("Graveyard probe: timer trigger={0}, enabled={1}, collider={2}, bounds={3}",
                      trigger->gameObject().name(), trigger->isActiveAndEnabled(), collider != nullptr,
                      collider ? engine::ToDisplayString(collider->bounds()) : std::string("<none>"));
  }

  co_await engine::RealSeconds(12);
  game = Game();
  engine::Log::Info(
      "Graveyard probe: settled player={0}, pos={1}, generating={2}, crypt={3}, timerStarted={4}, "
      "cryptTimer={5}",
      player && player->hasStarted, PositionOf(player.get()), MapGenerationController::isGenerating,
      game && game->isCrypt, game && game->isDungeonTimerStarted, MyTime::cryptTimer);

  deadline = ProbeClock::Now() + 90;
  while (player && Alive(player.get()) && ProbeClock::Now() < deadline) {
    const engine::Rigidbody* body = BodyOf(player.get());
    game = Game();
    engine::Log::Info(
        "Graveyard probe: movement pos={0}, vel={1}, hp={2}, timerStarted={3}, timer={4}, inputY={5}",
        PositionOf(player.get()), body ? body->velocity() : Vector3::zero, HealthOf(player.get())->hp,
        game && game->isDungeonTimerStarted, MyTime::cryptTimer,
        MyInputManager::GetAxis(MyInputManager::MoveVertical));
    co_await engine::RealSeconds(1);
  }
}

// ---- exit ---------------------------------------------------------------------------------------

engine::Routine ExitProbe(MapGenerationController& controller) {
  auto counters = std::make_shared<ProbeCounters>();
  const float deadline = ProbeClock::Now() + 120;
  auto missing = [] {
    GameManager* game = Game();
    RsgController* rsg = RsgController::Instance.get();
    return !game || !game->isDungeonTimerStarted || !rsg || !rsg->rsgEnd.get();
  };
  while (ProbeClock::Now() < deadline && missing()) co_await engine::NextFrame();
  if (missing()) {
    engine::Log::Info("Graveyard exit probe: timer or exit unavailable");
    co_return;
  }
  engine::Handle<MyPlayer> player = Game()->GetPlayer();
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!player || !player->inventory || !enemies) {
    engine::Log::Info("Graveyard exit probe: player or enemy manager unavailable");
    co_return;
  }
  enemies->enabledWaves = false;

  engine::GameObject* end = RsgController::Instance->rsgEnd.get();
  const Vector3 exitPosition = end->transform().position();
  PlacePlayer(*player, exitPosition + Vector3(0, 2, 0));
  (*counters)["completed"] = 0;
  CountingHandler<float> handler;
  handler.Subscribe(InteractableCryptLeave::A_FirstDungeonCompleted, [counters](float time) {
    (*counters)["completed"] = 1;
    engine::Log::Info("Graveyard exit probe: completion event time={0}", time);
  });
  InteractableCryptLeave* door = end->GetComponent<InteractableCryptLeave>();
  const bool accepted = door && door->Interact();
  engine::Log::Info("Graveyard exit probe: invoked accepted={0}, timer={1}, exit={2}", accepted,
                    MyTime::cryptTimer, exitPosition);

  co_await engine::RealSeconds(5);
  GameManager* game = Game();
  engine::Log::Info("Graveyard exit probe: result completed={0}, crypt={1}, playerPos={2}, alive={3}",
                    counters->Get("completed") != 0, game && game->isCrypt, PositionOf(player.get()),
                    Alive(player.get()));
  handler.Remove();

  if (!counters->Get("completed") != 0 || !game || game->isCrypt) co_return;
  const MapGenerationController& c = controller;
  const bool bossRoom = c.androidGraveyardBossProbe || c.androidGraveyardBossAttacksProbe ||
                        c.androidGraveyardDarknessProbe || c.androidGraveyardBossStrikeProbe;
  const bool coffins = c.androidGraveyardCoffinsProbe || c.androidGraveyardCoffinBossProbe ||
                       c.androidGraveyardGhostCombatProbe;
  if (bossRoom) controller.StartRoutine(GraveyardProbes::BossEntry(controller));
  if (coffins) controller.StartRoutine(GraveyardProbes::Coffins(controller));
}

// ---- crypt limit --------------------------------------------------------------------------------

engine::Routine CryptLimitProbe() {
  co_await engine::RealSeconds(12);
  const RunConfig* config = MapController::runConfig.get();
  const ChallengeData* challenge = config ? config->challenge.get() : nullptr;
  GameManager* game = Game();
  engine::Handle<MyPlayer> player = game ? game->GetPlayer() : nullptr;
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!challenge || !player || !player->inventory || !HealthOf(player.get()) || !enemies) {
    engine::Log::Info("Crypt limit probe: missing challenge, player, or manager");
    co_return;
  }
  enemies->enabledWaves = false;
  const float limit = static_cast<float>(challenge->targetValue);
  game->StartDungeon(limit);
  MyTime::cryptTimer = limit - 1.5f;
  game->StartDungeonTimer();
  engine::Log::Info(
      "Crypt limit probe: started challenge={0}, modifier={1}, index={2}, limit={3}, timer={4}, hp={5}",
      challenge->internalName, ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_CRYPT),
      game->cryptIndex, challenge->targetValue, MyTime::cryptTimer, HealthOf(player.get())->hp);

  const float deadline = ProbeClock::Now() + 15;
  auto hp = [&] {
    const PlayerHealth* health = HealthOf(player.get());
    return health ? health->hp : 0;
  };
  while (hp() > 0 && ProbeClock::Now() < deadline) co_await engine::NextFrame();
  engine::Log::Info("Crypt limit probe: result timer={0}, hp={1}, dead={2}", MyTime::cryptTimer, hp(),
                    hp() <= 0);
}

// ---- coffins ------------------------------------------------------------------------------------

std::string KindOf(const Enemy* enemy) {
  return enemy && enemy->enemyData ? std::string(engine::ToText(enemy->enemyData->enemyName))
                                   : std::string("none");
}

// Every dropped open chest off, so that moving the player cannot open one.
void DisableDroppedChests() {
  for (OpenChest* chest : engine::FindObjectsOfType<OpenChest>()) chest->gameObject().SetActive(false);
}

engine::Routine CoffinsProbe(MapGenerationController& controller) {
  GameManager* game = Game();
  engine::Handle<MyPlayer> player = game ? game->GetPlayer() : nullptr;
  std::vector<engine::Handle<InteractableCoffin>> coffins;
  for (InteractableCoffin* coffin : engine::FindObjectsOfType<InteractableCoffin>())
    coffins.emplace_back(coffin);
  engine::Log::Info("Graveyard coffins probe: generated={0}", static_cast<int>(coffins.size()));
  PlayerInput* input = player ? player->Input() : nullptr;
  engine::Handle<DetectInteractables> detector = input ? input->detectInteractables.get() : nullptr;
  if (!player || !input || !detector || coffins.size() != InteractableCoffin::numCoffins) co_return;

  SetInvulnerable(*player, true);
  // Looked up once: an unregistered member ends the probe here.
  (void)NamedMembers::Field<engine::Handle<BaseInteractable>>(*detector, "DetectInteractables",
                                                              "currentInteractable");
  (void)NamedMembers::Field<std::vector<engine::Handle<Enemy>>>(*coffins[0], "InteractableCoffin",
                                                                "minibossEnemies");

  for (int i = 0; i < InteractableCoffin::numCoffins; ++i) {
    InteractableCoffin* coffin = coffins[i].get();
    if (!coffin || !player) co_return;
    DisableDroppedChests();
    PlacePlayer(*player, coffin->transform().position() + Vector3(0, 2, 0));
    const bool ready = coffin->CanInteract();
    const bool accepted = coffin->Interact();
    const auto& live = NamedMembers::Field<std::vector<engine::Handle<Enemy>>>(*coffin, "InteractableCoffin",
                                                                               "minibossEnemies");
    const std::vector<engine::Handle<Enemy>> ghosts = live;
    const bool last = i + 1 == InteractableCoffin::numCoffins;
    InteractableCoffin* next = last ? nullptr : coffins[i + 1].get();
    const bool nextBlocked = last || !next || !next->CanInteract();
    engine::Log::Info(
        "Graveyard coffins probe: index={0}, ready={1}, accepted={2}, ghosts={3}, ghost={4}, nextBlocked={5}",
        i, ready, accepted, static_cast<int>(ghosts.size()),
        ghosts.empty() ? std::string("none") : KindOf(ghosts[0].get()), nextBlocked);
    engine::Handle<engine::GameObject> key = coffin->keyPickup;
    if (!accepted || ghosts.empty() || !key) co_return;

    float deadline = ProbeClock::Now() + 30;
    auto stillSpawning = [&] {
      for (const auto& ghost : ghosts)
        if (ghost && !ghost->CanTakeDamage()) return true;
      return false;
    };
    while (stillSpawning() && ProbeClock::Now() < deadline) co_await engine::NextFrame();
    Enemy* first = ghosts[0].get();
    engine::Log::Info("Graveyard coffins probe: index={0}, canDamage={1}, state={2}, hp={3}", i,
                      first && first->CanTakeDamage(), first ? first->state : EEnemyState::Default,
                      first ? first->hp : 0.0f);

    if (controller.androidGraveyardGhostCombatProbe) {
      if (first) co_await RunChild(controller, GraveyardProbes::CoffinGhostCombat(*player, *first));
      co_return;
    }

    EffectManager* effects = EffectManager::Instance.get();
    const engine::Handle<engine::GameObject> chest = effects ? effects->openChestNormal : nullptr;
    if (effects) effects->openChestNormal = nullptr;
    Protected(
        [&] {
          for (const auto& ghost : ghosts)
            if (Enemy* g = ghost.get()) ForcedKill(*g, GraveyardProbes::coffinSource);
        },
        [&] {
          if (EffectManager* e = EffectManager::Instance.get()) e->openChestNormal = chest;
        });
    first = ghosts[0].get();
    engine::Log::Info("Graveyard coffins probe: index={0}, afterHitHp={1}, dead={2}", i,
                      first ? first->hp : 0.0f, !first || first->IsDead());

    deadline = ProbeClock::Now() + 20;
    while (key && !key->activeInHierarchy() && ProbeClock::Now() < deadline) co_await engine::NextFrame();
    coffin = coffins[i].get();
    if (!key || !key->activeInHierarchy()) {
      int remaining = 0;
      if (coffin)
        for (const auto& ghost : NamedMembers::Field<std::vector<engine::Handle<Enemy>>>(
                 *coffin, "InteractableCoffin", "minibossEnemies"))
          if (ghost) ++remaining;
      engine::Log::Info("Graveyard coffins probe: index={0}, key did not appear, remaining={1}", i,
                        remaining);
      co_return;
    }
    if (!player || !detector) co_return;

    engine::Collider* keyCollider = key->GetComponent<engine::Collider>();
    const Vector3 keyPosition = keyCollider ? keyCollider->bounds().center : key->transform().position();
    engine::Rigidbody* body = BodyOf(player.get());
    SavedBodyConstraints constraints;
    if (body) {
      const Vector3 offset = detector->transform().position() - body->position();
      body->SetVelocity(Vector3::zero);
      body->SetAngularVelocity(Vector3::zero);
      constraints.FreezeAll(*body);
      body->SetPosition(keyPosition - offset);
      engine::Physics::SyncTransforms();
    }
    co_await WaitPhysicsStep();
    co_await WaitPhysicsStep();
    if (!player || !detector) co_return;
    BaseInteractable* selected = NamedMembers::Field<engine::Handle<BaseInteractable>>(
                                     *detector, "DetectInteractables", "currentInteractable")
                                     .get();
    const bool selectedKey = selected && &selected->gameObject() == key.get();
    engine::Log::Info(
        "Graveyard coffins probe: index={0}, keyPosition={1}, detectorPosition={2}, selected={3}, "
        "keyLayer={4}, "
        "keyTag={5}, collider={6}",
        i, keyPosition, detector->transform().position(),
        selected ? selected->gameObject().name() : std::string("none"), key->layer(), key->tag(),
        keyCollider && keyCollider->enabled());
    if (selectedKey) detector->TryInteract();
    constraints.Restore();

    const int keys = player ? CryptKeys(*player) : 0;
    next = last ? nullptr : coffins[i + 1].get();
    const bool nextReady = last || (next && next->CanInteract());
    game = Game();
    engine::Log::Info(
        "Graveyard coffins probe: index={0}, keyVisible=true, selectedKey={1}, keys={2}, nextReady={3}, "
        "paused={4}, "
        "cutscene={5}, teleporting={6}",
        i, selectedKey, keys, nextReady, MyTime::paused, game && game->cutscene,
        player && player->isTeleporting);
    if (!selectedKey || !nextReady || keys != i + 1) co_return;
    co_await engine::RealSeconds(3.2f);
  }
  engine::Log::Info("Graveyard coffins probe: all four collected through interaction detector");
  if (controller.androidGraveyardCoffinBossProbe)
    co_await RunChild(controller, GraveyardProbes::BossEntry(controller));
}

// ---- ghost combat -------------------------------------------------------------------------------

engine::Routine GhostCombatProbe(engine::Handle<MyPlayer> player, engine::Handle<Enemy> ghost) {
  if (!player || !ghost) co_return;
  engine::Rigidbody* body = BodyOf(player.get());
  SavedBodyConstraints constraints;
  PlayerHealth* health = HealthOf(player.get());
  if (!health) co_return;
  SavedHealth saved;
  saved.Save(*health);
  SetInvulnerable(*player, false);
  health->hp = 1000;
  health->shield = 0;
  if (body) constraints.FreezeAll(*body);
  const engine::Rigidbody* ghostBody = ghost->rb.get();
  PlacePlayer(*player,
              (ghostBody ? ghostBody->position() : ghost->transform().position()) + kWorldRight * 10.0f);

  auto counters = std::make_shared<ProbeCounters>();
  CountingHandler<PlayerHealth*, const DamageContainer&, bool> handler;
  handler.Subscribe(PlayerHealth::A_TakeDamage,
                    [counters, health, ghost](PlayerHealth* h, const DamageContainer& dc, bool) {
                      if (h == health && dc.enemy.get() && dc.enemy.get() == ghost.get())
                        ++(*counters)["hits"];
                    });
  const Vector3 start = ghost->transform().position();
  auto bodyPosition = [&] {
    const engine::Rigidbody* b = BodyOf(player.get());
    return b ? b->position() : PositionOf(player.get());
  };
  const float startDistance = Vector3::Distance(start, bodyPosition());

  co_await engine::RealSeconds(12);
  Enemy* g = ghost.get();
  const Vector3 end = g ? g->transform().position() : start;
  engine::Log::Info(
      "Graveyard ghost combat probe: ghost={0}, start={1}, end={2}, startDistance={3:F2}, "
      "endDistance={4:F2}, "
      "speed={5:F2}, state={6}, hits={7}, hpBefore=1000, hpAfter={8}, alive={9}, paused={10}",
      KindOf(g), start, end, startDistance, Vector3::Distance(end, bodyPosition()), g ? g->GetSpeed() : 0.0f,
      g ? g->state : EEnemyState::Default, counters->Get("hits"),
      HealthOf(player.get()) ? HealthOf(player.get())->hp : 0, g && g->gameObject().activeInHierarchy(),
      MyTime::paused);
  handler.Remove();
  constraints.Restore();
  if (HealthOf(player.get()) == health) saved.Restore();
}

// ---- boss entry ---------------------------------------------------------------------------------

engine::Routine BossEntryProbe(MapGenerationController& controller) {
  GameManager* game = Game();
  engine::Handle<MyPlayer> player = game ? game->GetPlayer() : nullptr;
  InteractableCrypt* entranceFound = nullptr;
  for (InteractableCrypt* crypt : engine::FindObjectsOfType<InteractableCrypt>()) {
    entranceFound = crypt;
    break;
  }
  engine::Handle<InteractableCrypt> entrance = entranceFound;
  if (!player || !entrance) {
    engine::Log::Info("Graveyard boss probe: player or entrance unavailable");
    co_return;
  }
  if (!controller.androidGraveyardCoffinBossProbe && player->inventory && player->inventory->itemInventory)
    player->inventory->itemInventory->AddItem(EItem::CryptKey, 4);
  const int keys = CryptKeys(*player);
  PlacePlayer(*player, entrance->transform().position() + Vector3(0, 2, 0));
  const bool accepted = entrance->Interact();
  engine::Log::Info("Graveyard boss probe: entrance keys={0}, accepted={1}", keys, accepted);

  co_await engine::RealSeconds(5);
  if (!player) co_return;
  game = Game();
  engine::Handle<RsgController> crypt = RsgController::Instance.get();
  engine::Log::Info("Graveyard boss probe: dungeon crypt={0}, index={1}, start={2}, exit={3}, pos={4}",
                    game && game->isCrypt, game ? game->cryptIndex : -2, crypt && crypt->rsgStart.get(),
                    crypt && crypt->rsgEnd.get(), PositionOf(player.get()));
  InteractableCryptLeave* exit = ExitDoor(crypt.get());
  if (!crypt || !crypt->rsgEnd || !game || !game->isCrypt) co_return;

  PlacePlayer(*player, crypt->rsgEnd->transform().position() + Vector3(0, 2, 0));
  const MapGenerationController& c = controller;
  if (c.androidGraveyardDefeatProbe || c.androidGraveyardBossAttacksProbe ||
      c.androidGraveyardDarknessProbe || c.androidGraveyardBossStrikeProbe)
    SetInvulnerable(*player, true);
  const bool exitAccepted = exit && exit->Interact();
  engine::Log::Info("Graveyard boss probe: boss dungeon exit accepted={0}", exitAccepted);

  co_await engine::RealSeconds(8);
  if (!player) co_return;
  crypt = RsgController::Instance.get();
  engine::Handle<GraveyardBossRoom> room =
      crypt ? dynamic_cast<GraveyardBossRoom*>(crypt->roomBoss.get()) : nullptr;
  engine::Handle<Enemy> boss =
      room ? NamedMembers::Field<engine::Handle<Enemy>>(*room, "GraveyardBossRoom", "bossEnemy").get()
           : nullptr;
  engine::Log::Info("Graveyard boss probe: room={0}, boss={1}, bossHp={2}, pos={3}, alive={4}",
                    room && room->gameObject().activeInHierarchy(), boss.get() != nullptr,
                    boss ? boss->hp : -1.0f, PositionOf(player.get()), Alive(player.get()));
  if (!room || !boss) co_return;

  if (c.androidGraveyardBossStrikeProbe) {
    co_await RunChild(controller, GhostKingProbes::Strikes(*player, *boss));
    co_return;
  }
  if (c.androidGraveyardDarknessProbe) {
    co_await RunChild(controller, GhostKingProbes::Darkness(*player, *boss, *room));
    co_return;
  }
  if (c.androidGraveyardBossAttacksProbe) {
    co_await RunChild(controller, GhostKingProbes::Attacks(*player, *boss));
    co_return;
  }
  if (!c.androidGraveyardDefeatProbe) co_return;

  // The defeat scenario.
  auto counters = std::make_shared<ProbeCounters>();
  engine::Log::Info("Graveyard achievement probe: before scythe={0}",
                    MyAchievements::IsAchievementDone("a_scythe"));
  CountingHandler<> handler;
  handler.Subscribe(GraveyardBossRoom::A_BossDied, [counters] {
    (*counters)["bossDied"] = 1;
    engine::Log::Info("Graveyard defeat probe: boss death event");
  });
  ForcedKill(*boss, GraveyardProbes::defeatSource);
  engine::Log::Info("Graveyard achievement probe: after scythe={0}",
                    MyAchievements::IsAchievementDone("a_scythe"));
  engine::Log::Info("Graveyard defeat probe: forced lethal dead={0}, event={1}", !boss || boss->IsDead(),
                    counters->Get("bossDied") != 0);

  co_await engine::RealSeconds(6);
  if (!player || !room) co_return;
  engine::GameObject* exitObject = room->interactableGhostBossLeave.get();
  engine::Handle<InteractableGhostBossLeave> leave =
      exitObject ? exitObject->GetComponent<InteractableGhostBossLeave>() : nullptr;
  const bool available = leave && leave->CanInteract();
  engine::Log::Info("Graveyard defeat probe: defeated={0}, doorAvailable={1}, event={2}, playerAlive={3}",
                    room->isBossDefeated, available, counters->Get("bossDied") != 0, Alive(player.get()));
  if (!available) co_return;
  PlacePlayer(*player, leave->transform().position() + Vector3(0, 2, 0));
  const bool left = leave->Interact();
  engine::Log::Info("Graveyard defeat probe: exit accepted={0}", left);

  co_await engine::RealSeconds(4);
  game = Game();
  engine::Log::Info("Graveyard defeat probe: returned pos={0}, roomActive={1}, crypt={2}, alive={3}",
                    PositionOf(player.get()), room && room->gameObject().activeInHierarchy(),
                    game && game->isCrypt, Alive(player.get()));
  handler.Remove();
}

}  // namespace

engine::Routine GraveyardProbes::Startup(MapGenerationController&) {
  return StartupProbe();
}

engine::Routine GraveyardProbes::Exit(MapGenerationController& controller) {
  return ExitProbe(controller);
}

engine::Routine GraveyardProbes::CryptLimit(MapGenerationController&) {
  return CryptLimitProbe();
}

engine::Routine GraveyardProbes::Coffins(MapGenerationController& controller) {
  return CoffinsProbe(controller);
}

engine::Routine GraveyardProbes::CoffinGhostCombat(MyPlayer& player, Enemy& ghost) {
  return GhostCombatProbe(&player, &ghost);
}

engine::Routine GraveyardProbes::BossEntry(MapGenerationController& controller) {
  return BossEntryProbe(controller);
}

void GraveyardProbes::Register(ProbeRegistry& registry) {
  NamedMembers::Register("InteractableCoffin", "minibossEnemies", &InteractableCoffin::minibossEnemies);
  NamedMembers::Register("GraveyardBossRoom", "bossEnemy", &GraveyardBossRoom::bossEnemy);
  GhostKingProbes::RegisterMembers();
  registry.Add("ProbeGraveyardStartup", [](const ProbeArgs& args) { return Startup(*args.controller); });
  registry.Add("ProbeGraveyardExit", [](const ProbeArgs& args) { return Exit(*args.controller); });
  registry.Add("ProbeCryptLimit", [](const ProbeArgs& args) { return CryptLimit(*args.controller); });
}
