/*
 * Samples the player's input, motion and surroundings at a fixed real-time interval and logs them
 * while a stage is played. Install adds a starter row to the harness and connects the outside
 * reads of the running flag; the row calls Begin, whose component starts Run as a routine. Run
 * reads the launch switches, saves and overrides settings, waves and weapons, then repeats Sample
 * until the deadline and ends in Finish, which undoes the overrides. Beside the routine,
 * FixedUpdate traces physics steps and Update reports one joystick key. All of them work on the
 * same component fields, and the running flag is static, so it is shared by all probes.
 */
#include "diagnostics/harness/gameplay_input_probe.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "combat/weapon_base.h"
#include "core/data/data_manager.h"
#include "core/data/weapon_data.h"
#include "core/input/my_input_manager.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_starts.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/input/input.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "player/my_player.h"
#include "player/player_animations.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "ui/hud/full_map.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/navigation.h"
#include "world/map_info.h"

namespace {

constexpr const char* kRoutine = "AndroidGameplayInputProbe.Begin";

bool StartKeyDown() { return engine::Input::GetKeyDown(engine::JoystickButton(10)); }

// Gives null when the save manager or its config is not there, so both Run and Finish test the
// result before touching hold_aim.
ConfigSaveFile* Settings() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config ? saves->config.get() : nullptr;
}

PauseUi* PauseWindow() {
  UiManager* ui = UiManager::Instance.get();
  return ui ? ui->pause.get() : nullptr;
}

bool PauseShown() {
  const PauseUi* p = PauseWindow();
  return p && p->IsPaused();
}

bool PauseMainShown() {
  const PauseUi* p = PauseWindow();
  // The page is looked up only while the window is paused, so a closed window reads as not shown
  // whatever state its page object was left in.
  const engine::GameObject* page = p && p->IsPaused() ? p->main.get() : nullptr;
  return page && page->activeInHierarchy();
}

const char* CrouchName(PlayerMovement::CrouchState s) {
  switch (s) {
    case PlayerMovement::CrouchState::Crouching: return "Crouching";
    case PlayerMovement::CrouchState::Sliding: return "Sliding";
    default: return "None";
  }
}

float Yaw(const PlayerInput* input) { return input ? input->cameraRotation.y : 0.0f; }

float MaxSpeed(const PlayerMovement* movement) { return movement ? movement->movementValues.GetMaxSpeed() : 0.0f; }

engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0, v.z}; }

}  // namespace

void AndroidGameplayInputProbe::Begin(MyPlayer* player) {
  engine::GameObject* go = engine::GameObject::Create("Android gameplay input probe");
  // The handle is set only after the component has been added, and Run reads it at its start, so
  // Start has to run later than this assignment.
  go->AddComponent<AndroidGameplayInputProbe>()->player = player;
}

// A factory registered before (a test's recorder) keeps its row.
void AndroidGameplayInputProbe::Install() {
  if (!ProbeStarts::Find(kRoutine)) {
    ProbeStarts::Register(kRoutine, [](const ProbeArgs& args) -> engine::Routine {
      Begin(args.player);
      co_return;
    });
    // Remembered only when the row is this class's own, so that Uninstall does not remove a row
    // that someone else registered under the same name.
    registered_ = true;
  }
  // Both hooks are set even when the row was already taken, because a probe can also be started by
  // calling Begin directly.
  HudRunServices::gameplayInputProbeActive = [] { return Active(); };
  BackEscape::gameplayInputProbeActive = [] { return Active(); };
}

void AndroidGameplayInputProbe::Uninstall() {
  if (registered_) ProbeStarts::Unregister(kRoutine);
  registered_ = false;
  HudRunServices::gameplayInputProbeActive = nullptr;
  BackEscape::gameplayInputProbeActive = nullptr;
}

void AndroidGameplayInputProbe::Start() { StartRoutine(Run()); }

// The stage went before the routine finished: nothing is put back, but the flag does not outlive
// the probe (the next stage's pause window would keep writing its lines).
void AndroidGameplayInputProbe::OnDestroy() {
  // After a normal finish the flag is already down. Since it is shared by all probes, a finished
  // one leaves it alone here and cannot clear it for another that has started meanwhile.
  if (!finished_) active_ = false;
}

engine::Routine AndroidGameplayInputProbe::Run() {
  active_ = true;
  const engine::LaunchExtras& extras = engine::LaunchExtras::Instance();
  triggerProbe_ = extras.GetBooleanExtra("quillrun_gameplay_triggers_probe", false);
  traceFixedMovement = extras.GetBooleanExtra("quillrun_fixed_movement_probe", false);
  const bool clearEnemies = extras.GetBooleanExtra("quillrun_clear_enemies_probe", false);
  axisResponse_ = extras.GetBooleanExtra("quillrun_axis_response_probe", false);

  MyPlayer* p = player.get();
  PlayerMovement* movement = p ? p->Movement() : nullptr;
  PlayerInput* input = p ? p->Input() : nullptr;
  WeaponInventory* weapons = p && p->inventory ? p->inventory->weaponInventory.get() : nullptr;
  ConfigSaveFile* settings = Settings();
  EnemyManager* enemies = EnemyManager::Instance.get();
  // What the dispatcher promises when it starts the probe; without it the routine stops here.
  if (!p || !movement || !input || !weapons || !settings || !enemies || !movement->GetRb()) co_return;

  // The player's own value has to be read before the trigger switch overwrites it below;
  // savedHoldAimKnown_ tells Finish that there is a value to put back.
  savedHoldAim_ = settings->cfControlSettings.hold_aim;
  savedHoldAimKnown_ = true;
  if (triggerProbe_) {
    settings->cfControlSettings.hold_aim = 1;
    DataManager* data = DataManager::Instance;
    // The Sniper is added before the loop that switches weapons off, so it goes through that loop
    // like the weapons already held.
    if (std::shared_ptr<WeaponData> sniper = data ? data->GetWeapon(EWeapon::Sniper) : nullptr)
      weapons->AddWeapon(sniper.get(), nullptr);
  }
  manager_ = enemies;
  // The old value is kept, not assumed to be true, so a stage that had its waves off before the
  // probe still has them off afterwards.
  savedWaves_ = enemies->enabledWaves;
  enemies->enabledWaves = false;
  if (clearEnemies) {
    // The handles are copied out first, so the release loop does not depend on the manager's map
    // staying unchanged while enemies go back to the pool. Each handle is resolved again just
    // before use, because releasing one enemy may affect another.
    std::vector<engine::Handle<Enemy>> live;
    for (auto& [id, enemy] : enemies->enemies) live.push_back(enemy);
    engine::Log::Info("Gameplay input probe: clearing {0} existing enemies for movement isolation", live.size());
    for (engine::Handle<Enemy>& e : live)
      if (Enemy* enemy = e.get(); enemy && enemy->gameObject().activeInHierarchy()) enemy->ReleaseToPool();
  }
  for (auto& [kind, weapon] : weapons->weapons)
    if (weapon && weapon->enabled) {
      weapon->Disable();
      // Only weapons that were enabled are remembered, so Finish does not turn on one that was
      // already off. The raw pointers serve as identities to compare and are not dereferenced
      // later.
      switchedOff_.push_back(weapon.get());
    }
  body_ = movement->GetRb();
  SkatingAnimations* skating = p->gameObject().GetComponentInChildren<SkatingAnimations>(true);
  skating_ = skating;
  if (p->character == ECharacter::Zoraziv)
    engine::Log::Info("Zoraziv animation probe: found={0}, animator={1}, audio={2}", skating != nullptr,
                      skating && skating->animator.get(), skating && skating->skateSfx.get());

  // Both positions begin at the same point: the first sample measures its distance from here, and
  // Finish measures the whole displacement from startPosition_.
  startPosition_ = previousPosition_ = body_->position();
  previousTime_ = engine::Time::realtimeSinceStartup();
  engine::Log::Info(
      "Gameplay input probe: ready pos={0}, grounded={1}, yaw={2}, paused={3}, moveStat={4:F3}, maxSpeed={5:F3}, "
      "bodyMass={6:F3}, fixedDelta={7:F5}",
      startPosition_, movement->grounded, Yaw(input), MyTime::paused, PlayerStats::GetStat(EStat::MoveSpeedMultiplier),
      MaxSpeed(movement), body_->mass(), engine::Time::fixedDeltaTime());
  lastPaused_ = MyTime::paused;
  fullMap_ = engine::FindObjectOfType<FullMap>(true);
  // With all four starting as false, the first trigger line appears once one of them is true; an
  // idle start writes nothing.
  previousMapButton_ = previousMapVisible_ = previousAimButton_ = previousAiming_ = false;
  // The deadline is set after the setup, so time spent clearing enemies or adding a weapon does
  // not shorten the run. At 120 seconds and 0.2 seconds per wait, that gives about 600 samples at
  // most.
  endTime_ = engine::Time::realtimeSinceStartup() + duration;

  // The handles are tested again after every wait, because the player or the body can vanish while
  // the routine sleeps. The loop then ends early and Finish still runs.
  while (engine::Time::realtimeSinceStartup() < endTime_ && player.get() && body_.get()) {
    Sample(engine::Time::realtimeSinceStartup());
    co_await engine::RealSeconds(sampleInterval);
  }
  Finish();
}

void AndroidGameplayInputProbe::Sample(float now) {
  MyPlayer* p = player.get();
  engine::Rigidbody* body = body_.get();
  if (!p || !body) return;
  PlayerMovement* movement = p->Movement();
  PlayerInput* input = p->Input();
  const engine::Vector3 position = body->position();
  // Written again on every sample, not once at the start, so that if other code resets either
  // field the protection returns within one interval.
  p->isInvincible = true;
  p->damageCooldownOverAtTime = FLT_MAX;

  const float x = MyInputManager::GetAxis(MyInputManager::MoveHorizontal);
  const float y = MyInputManager::GetAxis(MyInputManager::MoveVertical);
  if (axisResponse_) engine::Log::Info("Axis response probe: x={0:F6}, y={1:F6}, real={2:F6}", x, y, now);
  const float lookX = MyInputManager::GetAxis(MyInputManager::LookHorizontal);
  const float lookY = MyInputManager::GetAxis(MyInputManager::LookVertical);
  const bool jump = MyInputManager::GetButton(MyInputManager::Jump);
  const bool slide = MyInputManager::GetButton(MyInputManager::Slide);

  const SkatingAnimations* skating = skating_.get();
  const engine::Animator* animator = skating ? skating->animator.get() : nullptr;
  const engine::AudioSource* skateSfx = skating ? skating->skateSfx.get() : nullptr;
  // The line needs both the animator and the sound source, so a character without this animation
  // set writes none.
  if (animator && skateSfx)
    engine::Log::Info(
        "Zoraziv animation probe: input={0:F2},{1:F2}, speed={2:F2}, ground={3}, idle={4}, kicking={5}, "
        "audioPlaying={6}, audioVolume={7:F3}",
        x, y, body->velocity().magnitude(), movement && movement->IsTouchingGround(), animator->GetBool("idle"),
        animator->GetBool("kicking"), skateSfx->isPlaying(), skateSfx->volume);

  if (triggerProbe_) {
    const bool mapButton = MyInputManager::GetButton(MyInputManager::MapOverlay);
    // The stage's map may come after the probe started: the first one found is kept.
    if (!fullMap_.get()) fullMap_ = engine::FindObjectOfType<FullMap>(true);
    const FullMap* fullMap = fullMap_.get();
    const engine::GameObject* overlay = fullMap ? fullMap->mapDisplayTransform.get() : nullptr;
    const bool mapVisible = overlay && overlay->activeInHierarchy();
    const bool aimButton = MyInputManager::GetButton(MyInputManager::Aim);
    const bool aiming = input && input->aiming;
    const WeaponInventory* weapons = p->inventory ? p->inventory->weaponInventory.get() : nullptr;
    // Writes a line only when one of the four values differs from the last one written. Holding
    // the aim button for three seconds gives one line at the press and one at the release if the
    // other three hold still, instead of about fifteen equal lines. The aimable and paused values
    // are printed but do not cause a line.
    if (mapButton != previousMapButton_ || mapVisible != previousMapVisible_ || aimButton != previousAimButton_ ||
        aiming != previousAiming_) {
      engine::Log::Info(
          "Gameplay trigger probe: mapButton={0}, mapVisible={1}, aimButton={2}, aiming={3}, aimable={4}, paused={5}",
          mapButton, mapVisible, aimButton, aiming, weapons && weapons->hasAimableWeapon, MyTime::paused);
      previousMapButton_ = mapButton;
      previousMapVisible_ = mapVisible;
      previousAimButton_ = aimButton;
      previousAiming_ = aiming;
    }
  }

  // Compared once per sample, so a pause that opens and closes between two samples leaves no line
  // here.
  if (MyTime::paused != lastPaused_) {
    lastPaused_ = MyTime::paused;
    engine::Log::Info("Gameplay input probe pause: paused={0}, menu={1}, main={2}", lastPaused_, PauseShown(),
                      PauseMainShown());
  }

  const engine::Vector3 velocity = body->velocity();
  // Decides whether the sample is worth the two long lines below. A fall at -3 counts through its
  // absolute value even with no input, while a stick resting at 0.05 on a still body does not.
  // Sliding along level ground without input does not count either.
  const bool activity = std::fabs(x) > 0.1f || std::fabs(y) > 0.1f || std::fabs(lookX) > 0.1f ||
                        std::fabs(lookY) > 0.1f || jump || slide || std::fabs(velocity.y) > 2;
  if (activity && movement) {
    engine::RaycastHit hit;
    // An independent look at the ground, five units straight down with the movement's own layer
    // mask. Printed beside the object the movement believes it stands on, it shows where the two
    // disagree.
    const bool rayHit = engine::Physics::Raycast(position, engine::Vector3::down, hit, 5, movement->whatIsGround);
    const engine::GameObject* ground = movement->groundedObject.get();
    engine::Log::Info("Ground diagnostic: collider={0}, lastGround={1}, mapLower={2}, rayHit={3}, rayCollider={4}, rayNormal={5}",
                      ground ? ground->name() : std::string("none"), movement->lastGroundedPosition, MapInfo::mapBoundsLower,
                      rayHit, rayHit && hit.collider() ? hit.collider()->gameObject().name() : std::string("none"),
                      rayHit ? hit.normal : engine::Vector3::zero);
    // Sampled distance and time allow a check of the reported speed: 1.2 units in 0.2 seconds is 6
    // units per second, which should be near horizontalSpeed when the motion is steady. Height is
    // left out of both by Flat.
    engine::Log::Info(
        "Gameplay input probe: x={0:F2}, y={1:F2}, lookX={2:F2}, lookY={3:F2}, jump={4}, slide={5}, pos={6}, velocity={7}, "
        "horizontalSpeed={8:F3}, elapsedReal={9:F3}, sampleSeconds={10:F3}, sampleHorizontalDistance={11:F3}, moveStat={12:F3}, "
        "maxSpeed={13:F3}, grounded={14}, crouch={15}, yaw={16:F1}, paused={17}",
        x, y, lookX, lookY, jump, slide, position, velocity, Flat(velocity).magnitude(), now, now - previousTime_,
        Flat(position - previousPosition_).magnitude(), PlayerStats::GetStat(EStat::MoveSpeedMultiplier), MaxSpeed(movement),
        movement->grounded, CrouchName(movement->crouchState), Yaw(input), MyTime::paused);
  }
  // Updated on quiet samples too, so that the next line covers one interval and not the whole time
  // since the last line written.
  previousTime_ = now;
  previousPosition_ = position;
}

void AndroidGameplayInputProbe::Finish() {
  // The restoring steps must run once only; a second pass could overwrite settings that have
  // changed since the first.
  if (finished_) return;
  finished_ = true;
  MyPlayer* p = player.get();
  if (p) {
    // These two go to fixed values, false and 0, and not to values saved at the start.
    p->isInvincible = false;
    p->damageCooldownOverAtTime = 0;
  }
  // hold_aim is written back only when the trigger switch had changed it; otherwise a change the
  // player made during the run is kept.
  if (ConfigSaveFile* settings = Settings(); triggerProbe_ && settings && savedHoldAimKnown_)
    settings->cfControlSettings.hold_aim = savedHoldAim_;
  if (EnemyManager* enemies = manager_.get()) enemies->enabledWaves = savedWaves_;
  // Weapons the inventory still holds come back on.
  if (WeaponInventory* weapons = p && p->inventory ? p->inventory->weaponInventory.get() : nullptr)
    for (auto& [kind, weapon] : weapons->weapons)
      for (WeaponBase* off : switchedOff_)
        if (weapon.get() == off) weapon->Enable();
  switchedOff_.clear();
  const engine::Rigidbody* body = body_.get();
  // If the body is already gone, the last sampled position stands in for the end point.
  const engine::Vector3 at = body ? body->position() : previousPosition_;
  // The moved value is the straight line from start to end, not the path walked: ten units out and
  // ten back give 0.
  engine::Log::Info("Gameplay input probe: finished moved={0:F2}, pos={1}", (at - startPosition_).magnitude(), at);
  active_ = false;
  engine::Destroy(&gameObject());
}

// Runs every frame, unlike Sample, so a key press that lasts one frame is not missed between two
// samples.
void AndroidGameplayInputProbe::Update() {
  if (!StartKeyDown()) return;
  UiManager* ui = UiManager::Instance.get();
  engine::Log::Info("Gameplay input probe start key: abort={0}, paused={1}, menu={2}, managerEnabled={3}",
                    MyInputManager::GetButtonDown(MyInputManager::UIAbort), MyTime::paused, PauseShown(),
                    ui && ui->isActiveAndEnabled());
}

void AndroidGameplayInputProbe::FixedUpdate() {
  if (traceFixedMovement) TraceStep();
}

// Sorts physics steps into three phases: idle before the first input, moving, and idle after
// input. Which phase applies follows from the current axes and from whether fixedSamples is still
// 0. Nothing is traced while paused or before Run has set body_.
void AndroidGameplayInputProbe::TraceStep() {
  MyPlayer* p = player.get();
  PlayerMovement* movement = p ? p->Movement() : nullptr;
  PlayerInput* input = p ? p->Input() : nullptr;
  engine::Rigidbody* body = body_.get();
  // The limit ends the whole trace, release lines included: after the step numbered 599 the
  // counter is 600 and every later call returns here.
  if (fixedSamples > maxFixedSamples - 1 || !movement || !input || MyTime::paused || !body) return;
  const float x = MyInputManager::GetAxis(MyInputManager::MoveHorizontal);
  const float y = MyInputManager::GetAxis(MyInputManager::MoveVertical);
  const engine::Vector3 pos = body->position(), vel = body->velocity();
  if (std::fabs(x) >= 0.1f || std::fabs(y) >= 0.1f) {
    engine::Log::Info(
        "Fixed movement probe: n={0}, real={1:F6}, fixed={2:F6}, dt={3:F6}, input={4:F6},{5:F6}, grounded={6}, crouch={7}, "
        "yaw={8:F2}, pos={9:F6},{10:F6},{11:F6}, vel={12:F6},{13:F6},{14:F6}, max={15:F6}",
        fixedSamples, engine::Time::realtimeSinceStartup(), engine::Time::fixedTime(), engine::Time::fixedDeltaTime(), x, y,
        movement->grounded, CrouchName(movement->crouchState), Yaw(input), pos.x, pos.y, pos.z, vel.x, vel.y, vel.z,
        MaxSpeed(movement));
    ++fixedSamples;
  } else if (fixedSamples == 0) {
    // One idle step in ten is printed, those numbered 0, 10, 20 and so on, but each is counted, so
    // a long wait before the first input does not flood the log.
    if (neutralSamples % 10 == 0)
      engine::Log::Info(
          "Neutral movement probe: fixed={0:F6}, input={1:F6},{2:F6}, grounded={3}, pos={4:F6},{5:F6},{6:F6}, "
          "vel={7:F6},{8:F6},{9:F6}",
          engine::Time::fixedTime(), x, y, movement->grounded, pos.x, pos.y, pos.z, vel.x, vel.y, vel.z);
    ++neutralSamples;
  } else if (releaseSamples <= maxReleaseSamples - 1) {
    // The movement's own stored velocity is printed next to the body's, so a difference between
    // the two during slowing down shows step by step.
    const engine::Vector3 cached = movement->lastVelocity;
    engine::Log::Info(
        "Release movement probe: n={0}, frame={1}, real={2:F6}, fixed={3:F6}, dt={4:F6}, input={5:F6},{6:F6}, "
        "sampledY={7:F6}, movementY={8:F6}, grounded={9}, crouch={10}, pos={11:F6},{12:F6},{13:F6}, "
        "vel={14:F6},{15:F6},{16:F6}, cached={17:F6},{18:F6},{19:F6}",
        releaseSamples, engine::Time::frameCount(), engine::Time::realtimeSinceStartup(), engine::Time::fixedTime(),
        engine::Time::fixedDeltaTime(), x, y, input->moveVertical, movement->y, movement->grounded,
        CrouchName(movement->crouchState), pos.x, pos.y, pos.z, vel.x, vel.y, vel.z, cached.x, cached.y, cached.z);
    ++releaseSamples;
  }
}
