/*
 * Exercises movement, jump pads, ladders, water and lava on the live player by calling their
 * handlers directly, mostly with temporary objects. Each check runs within a single frame: it
 * saves the fields it will disturb, sets known velocities or health, acts, and puts the values
 * back. Water and lava share SavedVitals and also subscribe to static events, so their restoring
 * runs through Protected and happens on an exception too. Fields without public access are reached
 * by name through NamedMembers.
 */
#include "diagnostics/probes/shrine_sweep_movement.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "diagnostics/harness/probe_toolkit.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "fx/audio/lowpass_controller.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "ui/hud/water_filter_ui.h"
#include "world/world_volumes.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Checks the body as well as the movement, which is why the callers dereference GetRb without
// testing it again.
PlayerMovement& MovementOf(MyPlayer& player) {
  PlayerMovement* movement = player.Movement();
  if (!movement || !movement->GetRb())
    throw std::runtime_error("the sweep expects the player's movement and body");
  return *movement;
}
PlayerHealth& HealthOf(MyPlayer& player) {
  PlayerHealth* health = player.inventory ? player.inventory->playerHealth.get() : nullptr;
  if (!health) throw std::runtime_error("the sweep expects the player's health");
  return *health;
}

// The reference is to the component's own field, so the same call serves to save a value and to
// write it back. V has to match the field's real type.
template <class V>
V& Member(PlayerMovement& movement, const char* name) {
  return NamedMembers::Field<V>(movement, "PlayerMovement", name);
}

// The health values the water and lava checks set for their damage ticks and put back.
struct SavedVitals {
  explicit SavedVitals(MyPlayer& p)
      : player(p),
        movement(MovementOf(p)),
        health(HealthOf(p)),
        underwater(Member<bool>(movement, "isUnderwater")),
        cooldown(NamedMembers::Field<float>(health, "PlayerHealth", "damageCooldown")),
        invincible(NamedMembers::Field<bool>(p, "MyPlayer", "isInvincible")),
        hp(health.hp),
        shield(health.shield),
        overheal(health.overheal),
        velocity(movement.GetRb()->velocity()) {}
  // Clears what could block or soak up a tick: cooldown, invincibility, shield and overheal. From
  // 100 health, a tick of 10 taken in full then reads 90.
  void Damageable() {
    NamedMembers::Field<float>(health, "PlayerHealth", "damageCooldown") = 0;
    NamedMembers::Field<bool>(player, "MyPlayer", "isInvincible") = false;
    health.overheal = 0;
    health.hp = 100;
    health.shield = 0;
  }
  void Restore() {
    Member<bool>(movement, "isUnderwater") = underwater;
    NamedMembers::Field<float>(health, "PlayerHealth", "damageCooldown") = cooldown;
    NamedMembers::Field<bool>(player, "MyPlayer", "isInvincible") = invincible;
    health.hp = hp;
    health.shield = shield;
    health.overheal = overheal;
    // The body is asked for again because it may be gone by the time of the clean-up, which must
    // not fail halfway.
    if (engine::Rigidbody* body = movement.GetRb()) body->SetVelocity(velocity);
  }
  // Members are initialised in the order they are declared. The saved values below are read
  // through these three references, so the references must stay first.
  MyPlayer& player;
  PlayerMovement& movement;
  PlayerHealth& health;
  bool underwater;
  float cooldown;
  bool invincible;
  int hp;
  float shield, overheal;
  Vector3 velocity;
};

// A missing image gives transparent black, which lets the water check run and log without a HUD
// filter.
engine::Color ColorOf(const engine::Image* image) {
  return image ? image->color : engine::Color(0, 0, 0, 0);
}

}  // namespace

void ShrineSweepMovement::Movement(MyPlayer& player) {
  PlayerMovement& m = MovementOf(player);
  engine::Rigidbody& body = *m.GetRb();
  const Vector3 saved = body.velocity();
  // The length of (3, -4, 12) is 13, while its horizontal part alone is about 12.37, so the logged
  // speed tells which of the two GetSpeed measures.
  body.SetVelocity({3, -4, 12});
  const float speed = m.GetSpeed();
  m.StopFallVelocity();
  const Vector3 stopped = body.velocity();
  // The same velocity, but rising. Comparing the two results shows whether StopFallVelocity acts
  // only on a fall and leaves upward motion alone.
  body.SetVelocity({3, 4, 12});
  m.StopFallVelocity();
  const Vector3 rising = body.velocity();
  body.SetVelocity(saved);
  // The head's offset differs when crouching, so the expected position follows the player's
  // present stance.
  const Vector3 headOffset =
      m.IsCrouching() ? Member<Vector3>(m, "crouchHeadHeight") : Member<Vector3>(m, "headHeight");
  const bool head = Vector3::Distance(m.GetRbHeadPosition(), headOffset + body.position()) < 0.001f;
  const Vector3 feetHeight = Member<Vector3>(m, "feetHeight");
  // Adds the foot offset to a made-up point rather than the body's position: with an offset of (0,
  // -1, 0), the point (1, 1, 1) must become (1, 0, 1). The small tolerance allows for float
  // rounding.
  const bool feet =
      Vector3::Distance(m.FeetPositionToRb({1, 1, 1}, false), Vector3(1, 1, 1) + feetHeight) < 0.001f &&
      std::abs(m.GetFeetOffset() - feetHeight.y) < 0.001f;
  // The cast to the base class makes both sides the same pointer type, so this compares identity:
  // the movement must hold the very collider found on the player's object.
  const bool collider =
      m.GetPlayerCollider() != nullptr && player.gameObject().GetComponent<engine::Collider>() ==
                                              static_cast<engine::Collider*>(m.GetPlayerCollider());
  const bool camera = m.GetPlayerCamTransform() == m.playerCam.get();
  engine::Log::Info(
      "Movement helper probe: speed={0}, stopped={1}, rising={2}, collider={3}, camera={4}, head={5}, "
      "feet={6}",
      speed, stopped, rising, collider, camera, head, feet);
}

void ShrineSweepMovement::JumpPad(MyPlayer& player) {
  PlayerMovement& m = MovementOf(player);
  engine::Rigidbody& body = *m.GetRb();
  const Vector3 savedVelocity = body.velocity();
  // A push changes more than velocity. These fields and the gravity flag are saved as well, so the
  // real movement does not go on as if it had just been launched.
  const bool pushed = Member<bool>(m, "pushed");
  const float resetPush = Member<float>(m, "resetPushCounter"),
              pushMultiplier = Member<float>(m, "pushMultiplier");
  const bool gravity = body.useGravity();
  GameObject* padObject = GameObject::Create("DiagnosticJumpPad");
  // The leading colons are needed: inside this method the plain name means the method itself, not
  // the world component. The ladder, water and lava checks do the same.
  auto* pad = padObject->AddComponent<::JumpPad>();
  pad->force = padForce;
  GameObject* other = GameObject::Create("DiagnosticNonPlayer");
  auto* otherCollider = other->AddComponent<engine::BoxCollider>();
  body.SetVelocity({3, -4, 2});
  // A collider that is not the player's should leave the velocity at (3, -4, 2).
  pad->OnTriggerEnter(*otherCollider);
  const Vector3 ignored = body.velocity();
  // Continues from that velocity with no direction set on the pad yet, so this is the plain upward
  // launch.
  pad->OnTriggerEnter(*m.GetPlayerCollider());
  const Vector3 upward = body.velocity();
  // The non-player object doubles as the pad's direction. It is turned to face along x, so a
  // directional launch can be told from an upward one.
  pad->direction = &other->transform();
  other->transform().SetRotation(engine::Quaternion::LookRotation(Vector3::right, Vector3::up));
  body.SetVelocity({3, 4, 2});
  m.JumpPad(*pad);
  const Vector3 directional = body.velocity();
  // Known start values separate adding from replacing: (1, 2, 3) with (4, 5, 6) gives (5, 7, 9) if
  // added and (4, 5, 6) if replaced.
  body.SetVelocity({1, 2, 3});
  m.RocketJump({4, 5, 6});
  const Vector3 rocket = body.velocity();
  // The velocity is not reset in between, so the bounce starts from whatever the rocket jump left.
  m.BouncePlayer({7, 8, 9});
  const Vector3 bounce = body.velocity();
  body.SetVelocity(savedVelocity);
  body.SetUseGravity(gravity);
  Member<bool>(m, "pushed") = pushed;
  Member<float>(m, "resetPushCounter") = resetPush;
  Member<float>(m, "pushMultiplier") = pushMultiplier;
  engine::DestroyImmediate(padObject);
  engine::DestroyImmediate(other);
  engine::Log::Info("Jump pad probe: ignored={0}, upward={1}, directional={2}, rocket={3}, bounce={4}",
                    ignored, upward, directional, rocket, bounce);
}

void ShrineSweepMovement::Ladder(MyPlayer& player) {
  PlayerMovement& m = MovementOf(player);
  engine::Rigidbody& body = *m.GetRb();
  const Vector3 savedVelocity = body.velocity();
  // The player may really be on a ladder now. The current ladder and its vectors are saved so that
  // this climb can go on after the check.
  const auto ladder = Member<engine::Handle<engine::Transform>>(m, "ladder");
  const Vector3 normal = Member<Vector3>(m, "ladderNormal"), wish = Member<Vector3>(m, "ladderWishDir"),
                wall = Member<Vector3>(m, "ladderWallVec");
  const bool lastFrame = Member<bool>(m, "onLadderLastFrame");
  const int refresh = Member<int>(m, "ladderRefreshCount"), resetJump = Member<int>(m, "resetJumpCounter");
  const bool onLadder = m.onLadder;

  GameObject* ladderObject = GameObject::Create("DiagnosticLadder");
  auto* box = ladderObject->AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  auto* climb = ladderObject->AddComponent<::Ladder>();
  engine::Transform* feet = player.feet.get();
  const Vector3 feetAt = feet ? feet->position() : player.GetFeetPosition();
  // The ladder's origin goes 2 below the feet: for feet at height 5 it sits at 3.
  ladderObject->transform().SetPosition(feetAt + Vector3::down * 2);
  Member<int>(m, "resetJumpCounter") = 12;
  // Cleared first, or a player already on a ladder would make the non-player contact look as if it
  // had attached.
  m.onLadder = false;
  // The ladder's own box stands in for a collider that is not the player's.
  climb->OnTriggerStay(*box);
  const bool ignoredNonPlayer = !m.onLadder;
  climb->OnTriggerStay(*m.GetPlayerCollider());
  const bool attached = m.onLadder;
  // One tick is run by hand so that the velocity can be read in the same frame, with no physics
  // step in between.
  m.LadderMovementTick(0, 1);
  const Vector3 velocity = body.velocity();
  engine::Transform* orientation = m.orientation.get();
  const Vector3 forward = orientation ? orientation->forward() : Vector3::forward;
  // Works out the climb separately: the view direction is turned 90 degrees about the ladder's
  // right axis, then scaled by the climb speed. For a view straight at an unrotated ladder the
  // result is vertical. Crouching halves it, so a speed of 8 would become 4.
  const Vector3 expected = engine::Quaternion::AngleAxis(90, ladderObject->transform().right()) * forward *
                           ladderClimbSpeed * (m.IsCrouching() ? 0.5f : 1.0f);
  m.StopLadder();
  const bool detached = !m.onLadder;

  Member<engine::Handle<engine::Transform>>(m, "ladder") = ladder;
  Member<Vector3>(m, "ladderNormal") = normal;
  Member<Vector3>(m, "ladderWishDir") = wish;
  Member<Vector3>(m, "ladderWallVec") = wall;
  Member<bool>(m, "onLadderLastFrame") = lastFrame;
  Member<int>(m, "ladderRefreshCount") = refresh;
  Member<int>(m, "resetJumpCounter") = resetJump;
  // Written after StopLadder, which would otherwise undo it, and together with the fields above so
  // that flag and ladder agree.
  m.onLadder = onLadder;
  body.SetVelocity(savedVelocity);
  engine::DestroyImmediate(ladderObject);
  engine::Log::Info(
      "Ladder probe: ignoredNonPlayer={0}, attached={1}, velocity={2}, expected={3}, detached={4}",
      ignoredNonPlayer, attached, velocity, expected, detached);
}

void ShrineSweepMovement::Water(MyPlayer& player) {
  PlayerCamera* camera = PlayerCamera::Instance.get();
  if (!camera) return;
  struct Counter {
    const ::Water* water = nullptr;
    int playerEnter = 0, playerExit = 0, cameraEnter = 0, cameraExit = 0;
  };
  // Shared with the four handlers, so each of them owns the counter it writes to.
  auto counter = std::make_shared<Counter>();
  GameObject* waterObject = GameObject::Create("DiagnosticWater");
  auto* water = waterObject->AddComponent<::Water>();
  water->color = engine::Color(0.2f, 0.4f, 0.6f, 1);
  counter->water = water;
  WaterFilterUI* filter = engine::FindObjectOfType<WaterFilterUI>();
  LowpassController* lowpass = engine::FindObjectOfType<LowpassController>();
  engine::CanvasGroup* group = filter ? filter->group.get() : nullptr;
  engine::Image* tintImage = filter ? filter->i_color.get() : nullptr;
  // The filter and its tint are on the player's screen, so both are saved in order to leave no
  // trace of the test colour.
  const float alpha = group ? group->alpha : 0;
  const engine::Color tintBefore = ColorOf(tintImage);
  SavedVitals vitals(player);
  // Builds the four handlers from one body; the member pointer picks the count to raise. The
  // events are shared by all water, so only those of the probe's own object are counted.
  auto count = [counter](int Counter::*field) {
    return [counter, field](::Water* w) {
      if (w == counter->water) ++((*counter).*field);
    };
  };
  const auto t1 = ::Water::A_PlayerEnterWater.AddLambda(count(&Counter::playerEnter));
  const auto t2 = ::Water::A_PlayerExitWater.AddLambda(count(&Counter::playerExit));
  const auto t3 = ::Water::A_CameraEnterWater.AddLambda(count(&Counter::cameraEnter));
  const auto t4 = ::Water::A_CameraExitWater.AddLambda(count(&Counter::cameraExit));
  Protected(
      [&] {
        const float feetY = player.GetFeetPosition().y, camY = camera->transform().position().y;
        // Puts the surface 1 above the higher of the two test heights, so player and camera are
        // both under it. With feet at 2 and the camera at 3.6, the surface lies at 4.6.
        waterObject->transform().SetPosition({0, std::max(feetY + 0.15f, camY) + 1, 0});
        water->Update();
        const bool submergedOnEntry = Member<bool>(vitals.movement, "isUnderwater");
        const bool filterOnEntry =
            filter && NamedMembers::Field<bool>(*filter, "WaterFilterUI", "usingFilter");
        const engine::Color tint = ColorOf(tintImage);
        const float cutoffOnEntry = lowpass ? lowpass->GetDesiredCutoff() : -1.0f;
        // Turned on only after the entry readings, so that entering and taking damage are tested
        // apart.
        water->isDamageZone = true;
        water->damage = 10;
        // With the next tick due at 0, the first FixedUpdate does not have to wait out an
        // interval.
        water->nextDamageTime = 0;
        vitals.Damageable();
        water->FixedUpdate();
        const int hpAfterDamage = vitals.health.hp;
        // Follows at once, with no time passed, so an unchanged health shows that the interval
        // between ticks holds.
        water->FixedUpdate();
        const int hpAfterRepeat = vitals.health.hp;
        // Now 1 below the lower of the two heights. For the same feet and camera that is 2.15 less
        // 1, or 1.15, which leaves both above the surface.
        waterObject->transform().SetPosition({0, std::min(feetY + 0.15f, camY) - 1, 0});
        water->Update();
        const bool filterOnExit =
            filter && NamedMembers::Field<bool>(*filter, "WaterFilterUI", "usingFilter");
        const bool audioUnderwaterOnExit =
            lowpass && NamedMembers::Field<bool>(*lowpass, "LowpassController", "isUnderwater");
        // The underwater flag for the exit is read here, after the second Update, while the entry
        // value was copied earlier.
        engine::Log::Info(
            "Water probe: playerEnter={0}, playerExit={1}, cameraEnter={2}, cameraExit={3}, "
            "submergedOnEntry={4}, "
            "submergedOnExit={5}, hpAfterDamage={6}, hpAfterRepeat={7}",
            counter->playerEnter, counter->playerExit, counter->cameraEnter, counter->cameraExit,
            submergedOnEntry, Member<bool>(vitals.movement, "isUnderwater"), hpAfterDamage, hpAfterRepeat);
        engine::Log::Info(
            "Water feedback probe: filterFound={0}, filterOnEntry={1}, tint={2}, filterOnExit={3}, "
            "lowpassFound={4}, "
            "cutoffOnEntry={5}, audioUnderwaterOnExit={6}",
            filter != nullptr, filterOnEntry, tint, filterOnExit, lowpass != nullptr, cutoffOnEntry,
            audioUnderwaterOnExit);
      },
      [&] {
        ::Water::A_PlayerEnterWater.RemoveToken(t1);
        ::Water::A_PlayerExitWater.RemoveToken(t2);
        ::Water::A_CameraEnterWater.RemoveToken(t3);
        ::Water::A_CameraExitWater.RemoveToken(t4);
        vitals.Restore();
        // Put back only if the filter was found; without it, the saved alpha is just a placeholder
        // 0.
        if (group) group->alpha = alpha;
        if (tintImage) tintImage->color = tintBefore;
        engine::DestroyImmediate(waterObject);
      });
}

// Follows the water check's pattern, but lava is tested as a volume instead of a surface height,
// so the box has to enclose the player and camera and is moved away sideways.
void ShrineSweepMovement::Lava(MyPlayer& player) {
  PlayerCamera* camera = PlayerCamera::Instance.get();
  if (!camera) return;
  struct Counter {
    int playerEnter = 0, playerExit = 0, cameraEnter = 0, cameraExit = 0;
  };
  auto counter = std::make_shared<Counter>();
  GameObject* lavaObject = GameObject::Create("DiagnosticLava");
  auto* box = lavaObject->AddComponent<engine::BoxCollider>();
  box->SetSize({50, 50, 50});
  // Centred halfway between feet and camera. The 50-wide box reaches 25 each way: with feet at 0
  // and the camera at 4, it spans heights -23 to 27.
  lavaObject->transform().SetPosition((player.GetFeetPosition() + camera->transform().position()) * 0.5f);
  auto* lava = lavaObject->AddComponent<::Lava>();
  SavedVitals vitals(player);
  // These events carry no argument, so the counts cannot be limited to the probe's own lava as
  // they are for water.
  const auto t1 = ::Lava::A_PlayerEnterWater.AddLambda([counter] { ++counter->playerEnter; });
  const auto t2 = ::Lava::A_PlayerExitWater.AddLambda([counter] { ++counter->playerExit; });
  const auto t3 = ::Lava::A_CameraEnterWater.AddLambda([counter] { ++counter->cameraEnter; });
  const auto t4 = ::Lava::A_CameraExitWater.AddLambda([counter] { ++counter->cameraExit; });
  Protected(
      [&] {
        // Moving a transform does not by itself update the collider in physics. Without the sync,
        // the bounds read next could still be those of the old position.
        engine::Physics::SyncTransforms();
        // Start and the updates are called by hand because the whole check fits in one frame and
        // cannot wait for the engine to call them.
        lava->Start();
        lava->UpdateBounds();
        lava->Update();
        const bool submergedOnEntry = Member<bool>(vitals.movement, "isUnderwater");
        // Unlike the water check, the damage is left as it is after Start and logged, so it can be
        // compared with the loss from 100: 15 taken in full would read 85.
        const float initialDamage = lava->damage;
        vitals.Damageable();
        lava->FixedUpdate();
        const int hpAfterDamage = vitals.health.hp;
        lava->FixedUpdate();
        const int hpAfterRepeat = vitals.health.hp;
        // A shift of 1000 is far beyond the box's reach of 25, so neither feet nor camera can
        // still be inside.
        lavaObject->transform().SetPosition(lavaObject->transform().position() + Vector3::right * 1000);
        engine::Physics::SyncTransforms();
        // Both updates run again on the moved box before the line is written, so that the exit
        // events and the underwater flag can still change.
        lava->FixedUpdate();
        lava->Update();
        engine::Log::Info(
            "Lava probe: playerEnter={0}, playerExit={1}, cameraEnter={2}, cameraExit={3}, "
            "submergedOnEntry={4}, "
            "submergedOnExit={5}, initialDamage={6}, hpAfterDamage={7}, hpAfterRepeat={8}",
            counter->playerEnter, counter->playerExit, counter->cameraEnter, counter->cameraExit,
            submergedOnEntry, Member<bool>(vitals.movement, "isUnderwater"), initialDamage, hpAfterDamage,
            hpAfterRepeat);
      },
      [&] {
        ::Lava::A_PlayerEnterWater.RemoveToken(t1);
        ::Lava::A_PlayerExitWater.RemoveToken(t2);
        ::Lava::A_CameraEnterWater.RemoveToken(t3);
        ::Lava::A_CameraExitWater.RemoveToken(t4);
        vitals.Restore();
        engine::DestroyImmediate(lavaObject);
      });
}
