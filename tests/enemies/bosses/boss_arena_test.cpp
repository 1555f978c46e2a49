// The boss arenas' pieces on an enemy stage: the pylon's and the lamp's charge zone (filling,
// draining, the Wrench's shorter time, the pause), the pylon's rise, arc, charge and sink, the
// lamp's random going out, and the meteor's fall.
#include "enemies/bosses/boss_arena.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/attacks/attack_stage.h"
#include "enemies/bosses/final_boss_cinematic.h"
#include "enemies/fight_services.h"
#include "engine/anim/camera_shake.h"
#include "engine/ui/ui.h"
#include "world/rsg_controller.h"
#include "world/stage_services.h"

namespace {

using attacktest::AttackStageTest;
using engine::GameObject;
using engine::Vector3;

// Replaces the process-wide service callbacks with recorders, so a test can read the popups,
// rumbles and charges that a pylon, lamp or meteor causes. A test builds a zone at zoneAt, moves
// the player in and out with Enter and Leave, and advances the stage with Frames or Seconds
// between the steps.
class BossArenaTest : public AttackStageTest {
 protected:
  void SetUp() override {
    AttackStageTest::SetUp();
    // These callbacks are static and outlive the fixture, so the earlier values are kept and
    // TearDown puts them back.
    savedWrench = FightServices::wrenchAmount;
    savedPopup = FightServices::scorePopup;
    savedShake = StageServices::shakeController;
    // The lambda reads the member at each call, so a test changes the count just by assigning
    // wrenches, even in the middle of a charge.
    FightServices::wrenchAmount = [this] { return wrenches; };
    FightServices::scorePopup = [this](const std::string&, const std::string& header, float) {
      popups.push_back({header, MyTime::time});
    };
    StageServices::shakeController = [this](int, float intensity, float seconds) {
      rumbles.push_back({intensity, seconds});
    };
    // Charges and popups are both stamped with MyTime::time, so a test can subtract one from the
    // other.
    chargedToken = BossPylon::A_Charged.AddLambda([this](BossPylon* p) {
      charged.push_back(p);
      chargedTimes.push_back(MyTime::time);
    });
  }
  void TearDown() override {
    // The handler captures this; left on the static event it would write into a destroyed fixture
    // at the next charge.
    BossPylon::A_Charged.RemoveToken(chargedToken);
    FightServices::wrenchAmount = savedWrench;
    FightServices::scorePopup = savedPopup;
    StageServices::shakeController = savedShake;
    // The lamp test darkens the room to 0.5. Resetting it here keeps a test that stops at a failed
    // assertion from leaving the next one dark.
    CryptBossRoom::darknessLightIntensityMultiplier = 1;
    AttackStageTest::TearDown();
  }

  // A zone owner on its own object with the parts the scene gives it: the zone's trigger (which
  // only the player reaches here), its renderer, the ring and the loop.
  template <class Zone>
  Zone* MakeZone(Vector3 at) {
    GameObject* go = GameObject::Create("Zone");
    // Kept inactive until the end, so the zone does not go live while its references are still
    // unassigned.
    go->SetActive(false);
    go->transform().SetPosition(at);
    auto* trigger = go->AddComponent<engine::BoxCollider>();
    // Centred on the zone, it reaches 3 m to each side and 2 m up and down. The lamp's expected
    // radius follows from this x size.
    trigger->SetSize({6, 4, 6});
    trigger->SetIsTrigger(true);
    auto* zone = go->AddComponent<Zone>();
    GameObject* disc = GameObject::Create("ZoneDisc", &go->transform());
    disc->AddComponent<engine::MeshFilter>()->sharedMesh =
        engine::Mesh::GetPrimitive(engine::PrimitiveType::Cylinder);
    zone->zoneRenderer = disc->AddComponent<engine::MeshRenderer>();
    GameObject* ring = GameObject::Create("Ring", &go->transform());
    zone->circleParent = ring->AddComponent<engine::CanvasGroup>();
    zone->circleProgress = GameObject::Create("Fill", &ring->transform())->AddComponent<engine::Image>();
    zone->audioLoop = go->AddComponent<engine::AudioSource>();
    auto clip = engine::AudioClip::Create("zone-loop", 44100 * 2, 1, 44100);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not compile
    // in a function returning a pointer. The if below then guards the dereference.
    EXPECT_TRUE(clip);
    if (clip) zone->audioLoop->clip = *clip;
    zone->audioLoop->loop = true;
    zone->minimapIcon = GameObject::Create("MinimapIcon", &go->transform());
    zone->altarIcon = GameObject::Create("AltarIcon", &go->transform());
    // if constexpr discards the other branch for each Zone, so fields that only the lamp or only
    // the pylon has still compile in one template.
    if constexpr (std::is_same_v<Zone, BossLamp>) {
      zone->zoneCollider = trigger;
      zone->light = GameObject::Create("Light", &go->transform());
      zone->light->SetActive(false);
      zone->zoneColor = engine::Color(1, 0.6f, 0.2f, 1);
    } else {
      GameObject* laser = GameObject::Create("Laser", &go->transform());
      zone->laser = laser->AddComponent<engine::LineRenderer>();
    }
    go->SetActive(true);
    return zone;
  }

  // Takes the pylon through its whole rise: Set starts it underground and 2.1 s outlasts the 2 s
  // climb, so the caller gets it at ground height, ready to be charged.
  BossPylon* SurfacedPylon(Vector3 at, Enemy* boss) {
    auto* pylon = MakeZone<BossPylon>(at);
    pylon->gameObject().SetActive(false);
    pylon->Set(boss);
    Seconds(2.1f);
    return pylon;
  }

  // Stands the player 1 m above the zone's centre, within the trigger's 2 m half height. This
  // works only for a zone built at zoneAt.
  void Enter() { PlacePlayer(zoneAt + Vector3(0, 1, 0)); }
  // 40 m away on both axes, far outside the trigger. The move alone changes nothing in the zone,
  // so callers run a few frames before reading its state.
  void Leave() { PlacePlayer({60, 1.1f, 60}); }

  // Empty stands for having no Wrench at all, which must give the same time as a count of 0.
  std::optional<int> wrenches;
  struct Popup {
    std::string header;
    float time;
  };
  std::vector<Popup> popups;
  struct Rumble {
    float intensity, seconds;
  };
  std::vector<Rumble> rumbles;
  std::vector<BossPylon*> charged;
  std::vector<float> chargedTimes;
  Vector3 zoneAt{20, 0, 20};
  std::function<std::optional<int>()> savedWrench;
  std::function<void(const std::string&, const std::string&, float)> savedPopup;
  std::function<void(int, float, float)> savedShake;
  engine::Event<BossPylon*>::Token chargedToken{};
};

// Checks the formula alone first, then when a live zone reads the count. With a base of 5 s, 3
// Wrenches give 5 x 0.97 = 4.85, while 12 count as 10 and give 5 x 0.90 = 4.5.
TEST_F(BossArenaTest, APylonsChargeTimeShortensByOnePerCentPerWrenchAtMostTenFixedAtEachEntry) {
  struct Row {
    std::optional<int> wrenches;
    float expected;
  } rows[] = {{std::nullopt, 5}, {0, 5}, {3, 4.85f}, {10, 4.5f}, {12, 4.5f}};
  for (const Row& row : rows)
    EXPECT_NEAR(BossPylon::ChargeTimeWith(5, row.wrenches), row.expected, 1e-5f)
        << (row.wrenches ? std::to_string(*row.wrenches) : std::string("no Wrench")) << " Wrenches";

  Enemy* boss = Attacker({0, 0, 0});
  BossPylon* pylon = SurfacedPylon(zoneAt, boss);
  wrenches = 3;
  Enter();
  Frames(2);
  ASSERT_TRUE(pylon->charging);
  EXPECT_NEAR(pylon->currentChargeTime, 4.85f, 1e-5f);
  wrenches = 12;  // bought while standing in it: the time already in force holds
  Seconds(1);
  EXPECT_NEAR(pylon->currentChargeTime, 4.85f, 1e-5f);
  Leave();
  Frames(2);
  Enter();
  Frames(2);
  EXPECT_NEAR(pylon->currentChargeTime, 4.5f, 1e-5f) << "the next entry takes the new count";
}

TEST_F(BossArenaTest, AZoneFillsOverItsTimeDrainsFourTimesAsFastAndResumesWhatIsLeft) {
  Enemy* boss = Attacker({0, 0, 0});
  BossPylon* pylon = SurfacedPylon(zoneAt, boss);
  engine::Renderer* disc = pylon->zoneRenderer.get();
  EXPECT_FALSE(disc->enabled()) << "an empty zone is not drawn";
  Enter();
  Frames(2);
  // Taken two frames after the entry, when a little may already have been filled; the 0.06 s
  // tolerance below covers that.
  const float enteredAt = MyTime::time;
  ASSERT_TRUE(pylon->charging);
  EXPECT_EQ(pylon->circleParent->alpha, 1.0f) << "the ring shows";
  EXPECT_TRUE(disc->enabled());
  // To 60 % of the 5 s.
  while (pylon->chargeProgress < 0.6f) Frames(1);
  EXPECT_NEAR(MyTime::time - enteredAt, 3.0f, 0.06f);
  EXPECT_NEAR(pylon->audioLoop->pitch, 0.5f + 0.6f, 0.02f) << "the loop rises from 0.5 to 1.5";
  EXPECT_NEAR(pylon->circleProgress->fillAmount, pylon->chargeProgress, 1e-6f);
  const engine::Color c = disc->propertyBlock().GetColor(BossChargeZone::colorProperty);
  EXPECT_NEAR(c.a, pylon->chargeProgress, 0.02f) << "start colour (alpha 0) toward the zone colour";
  EXPECT_EQ(c.g, 1.0f);

  Leave();
  Frames(2);
  const float leftAt = MyTime::time;
  // Read after the exit was noticed, so it may differ slightly from 0.6; the expected drain time
  // is worked out from this value. From exactly 0.6 it would be 0.6 x 5 / 4 = 0.75 s.
  const float leftWith = pylon->chargeProgress;
  EXPECT_FALSE(pylon->charging);
  EXPECT_EQ(pylon->circleParent->alpha, 0.0f);
  while (pylon->chargeProgress > 0) Frames(1);
  EXPECT_NEAR(MyTime::time - leftAt, leftWith * 5 / 4, 0.06f) << "0.6 x T / 4";
  EXPECT_FALSE(disc->enabled()) << "drained: not drawn";

  Enter();
  // One second fills about 0.2 and the 0.1 s away drains about 0.08, leaving roughly 0.12. That is
  // well clear of zero, so a zone restarting from empty would miss the 0.01 tolerance below.
  Seconds(1);
  Leave();
  Seconds(0.1f);
  const float partial = pylon->chargeProgress;
  Enter();
  Frames(2);
  EXPECT_NEAR(pylon->chargeProgress, partial + 2 * 0.02f / 5, 0.01f) << "re-entry resumes from what is left";
  EXPECT_TRUE(charged.empty());
}

TEST_F(BossArenaTest, AChargedPylonPopsItsScoreSinksAndDeactivatesWhileADespawnedOneDoesNotCount) {
  Enemy* boss = Attacker({0, 0, 0});
  BossPylon* pylon = MakeZone<BossPylon>(zoneAt);
  pylon->gameObject().SetActive(false);
  pylon->Set(boss);
  EXPECT_NEAR(pylon->transform().position().y, zoneAt.y - 14, 1e-4f) << "it starts 14 m down";
  Seconds(1);
  EXPECT_NEAR(pylon->transform().position().y, zoneAt.y - 7, 0.5f) << "half way at 1 s (in-out quadratic)";
  Seconds(1.1f);
  EXPECT_NEAR(pylon->transform().position().y, zoneAt.y, 1e-4f);
  // The arc from the laser to the boss's centre, raised sin(u pi) x 15.
  engine::LineRenderer* laser = pylon->laser.get();
  // Ten points make nine steps, so u = i / 9 puts point 0 on the laser and point 9 on the boss's
  // centre, both with no lift. Point 3 has u = 1/3 and is raised sin(60 degrees) x 15, about 13 m.
  ASSERT_EQ(laser->positionCount(), 10);
  const Vector3 from = laser->transform().position(), to = boss->GetCenterPosition();
  for (int i : {0, 3, 9}) {
    const float u = i / 9.0f;
    const Vector3 expected =
        Vector3::Lerp(from, to, u) + Vector3::up * (std::sin(u * engine::Mathf::PI) * 15);
    EXPECT_LT((laser->GetPosition(i) - expected).magnitude(), 1e-3f) << "arc point " << i;
  }

  Enter();
  // Covers the full 5 s charge without a Wrench plus the frames needed to notice the entry. The
  // popup follows later, hence the further wait before it is counted.
  Seconds(5.2f);
  ASSERT_EQ(charged.size(), 1u);
  EXPECT_EQ(charged[0], pylon);
  EXPECT_TRUE(pylon->completed);
  EXPECT_FALSE(laser->gameObject().activeSelf());
  EXPECT_FALSE(pylon->minimapIcon->activeSelf());
  Seconds(0.3f);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].header, "+1");
  EXPECT_NEAR(popups[0].time - chargedTimes[0], 0.2f, 0.03f) << "the popup comes 0.2 s after the charge";
  Leave();
  Enter();
  Frames(3);
  EXPECT_EQ(pylon->circleParent->alpha, 0.0f) << "a completed zone ignores entries";
  Seconds(2);
  EXPECT_FALSE(pylon->gameObject().activeSelf()) << "sunk 14 m over 2 s, then inactive";

  // Raised again from the place of its first Set, then despawned: it sinks without a charge.
  pylon->transform().SetPosition({90, 0, 90});
  // The object was just moved to (90, 0, 90), so surfacing at zoneAt again proves that a second
  // Set does not take the current position as its new base.
  pylon->Set(boss);
  Seconds(2.1f);
  EXPECT_NEAR((pylon->transform().position() - zoneAt).magnitude(), 0, 1e-3f) << "startPosition is kept";
  pylon->Despawn();
  Seconds(2.1f);
  EXPECT_FALSE(pylon->gameObject().activeSelf());
  EXPECT_EQ(charged.size(), 1u) << "a despawn raises no A_Charged";
}

TEST_F(BossArenaTest, APauseStillsTheZoneAndItsLoopResumesOnlyIfItPlayed) {
  Enemy* boss = Attacker({0, 0, 0});
  BossPylon* pylon = SurfacedPylon(zoneAt, boss);
  Enter();
  Seconds(1);
  engine::AudioSource* loop = pylon->audioLoop.get();
  ASSERT_TRUE(loop->isPlaying());
  MyTime::Pause();
  // Compared for exact equality after the pause: 2 s of charging would have added 2 / 5 = 0.4.
  const float held = pylon->chargeProgress;
  Seconds(2);
  EXPECT_EQ(pylon->chargeProgress, held) << "the game clock stands still";
  EXPECT_FALSE(loop->isPlaying());
  MyTime::Unpause();
  EXPECT_TRUE(loop->isPlaying());
  Leave();
  Frames(2);
  ASSERT_FALSE(loop->isPlaying());
  MyTime::Pause();
  MyTime::Unpause();
  EXPECT_FALSE(loop->isPlaying()) << "a stopped loop stays stopped";
}

TEST_F(BossArenaTest, ALitLampGoesOutAtItsRandomTimeOnlyWhileThePlayerIsAwayAndTheRoomIsLight) {
  // A fixed seed makes the draws repeatable; the checks still test only their range, not exact
  // values.
  MyRandom::random = std::make_unique<engine::SystemRandom>(5);
  auto* lamp = MakeZone<BossLamp>(zoneAt);
  int activated = 0, deactivated = 0;
  auto a = BossLamp::A_Activate.AddLambda([&] { ++activated; });
  auto d = BossLamp::A_Deactivate.AddLambda([&] { ++deactivated; });
  Frames(1);
  EXPECT_NEAR(lamp->zoneRadius, 3.25f, 1e-4f) << "half the zone's x size + 0.25";
  EXPECT_EQ(lamp->startColor.a, 0.0f);
  Enter();
  Seconds(3.1f);
  ASSERT_TRUE(lamp->isTurnedOn);
  EXPECT_EQ(activated, 1);
  EXPECT_TRUE(lamp->light->activeSelf());
  ASSERT_EQ(rumbles.size(), 1u);
  EXPECT_EQ(rumbles[0].intensity, 0.4f);
  EXPECT_EQ(rumbles[0].seconds, 0.2f);
  const float first = lamp->timeToDeactivate;
  // The draw is a whole number of seconds from 20 to 74.
  EXPECT_EQ(first, std::floor(first));
  EXPECT_GE(first, 20);
  EXPECT_LT(first, 75);
  EXPECT_TRUE(lamp->HasPlayer());
  Seconds(5);
  EXPECT_EQ(lamp->timeToDeactivate, first) << "the player in the lit zone holds it";

  Leave();
  Frames(2);
  EXPECT_EQ(lamp->circleParent->alpha, 0.0f) << "leaving a lit lamp only redraws its time";
  const float drawn = lamp->timeToDeactivate;
  // The bound lies under the smallest draw of 20, leaving room for time that has run since the
  // redraw.
  EXPECT_GE(drawn, 18);
  CryptBossRoom::darknessLightIntensityMultiplier = 0.5f;
  // A running countdown would lose 3 s here, far beyond the 0.05 tolerance.
  Seconds(3);
  EXPECT_NEAR(lamp->timeToDeactivate, drawn, 0.05f) << "a darkened room holds the countdown";
  CryptBossRoom::darknessLightIntensityMultiplier = 1;
  Enter();
  Frames(3);
  EXPECT_EQ(lamp->circleParent->alpha, 0.0f) << "a lit lamp cannot be charged";
  EXPECT_EQ(lamp->chargeProgress, 1.0f);
  Leave();
  Frames(2);
  // The argument is read after the last exit, so the wait matches the time then in force, plus 0.1
  // s to pass zero.
  Seconds(lamp->timeToDeactivate + 0.1f);
  EXPECT_FALSE(lamp->isTurnedOn);
  EXPECT_EQ(deactivated, 1);
  EXPECT_FALSE(lamp->light->activeSelf());
  EXPECT_TRUE(lamp->minimapIcon->activeSelf());
  EXPECT_FALSE(lamp->altarIcon->activeSelf()) << "the altar icon stays hidden";
  BossLamp::A_Activate.RemoveToken(a);
  BossLamp::A_Deactivate.RemoveToken(d);
}

TEST_F(BossArenaTest, TheMeteorFallsAtItsSpeedWithoutOvershootAndLandsWithShakeAndRumble) {
  GameObject* target = GameObject::Create("Destination");
  target->transform().SetPosition({0, 0, 0});
  GameObject* meteorObject = GameObject::Create("Meteor");
  meteorObject->SetActive(false);
  // 10 m at 4 m/s lands after 2.5 s, so the checks at 1 s and 3 s fall on either side of the
  // impact.
  meteorObject->transform().SetPosition({0, 10, 0});
  auto* meteor = meteorObject->AddComponent<BossMeteor>();
  meteor->destination = &target->transform();
  meteor->speed = 4;
  GameObject* fx = GameObject::Create("Explosion", &meteorObject->transform());
  fx->SetActive(false);
  meteor->explosionFx = fx;
  GameObject* rig = GameObject::Create("Rig");
  auto* cinematic = rig->AddComponent<FianlBossCinematic>();
  cinematic->shaker = rig->AddComponent<engine::CameraShaker>();
  engine::CameraShakePreset preset;
  preset.strength = 1;
  // The shake must still be counted about 0.5 s after the impact, which a 2 s fade allows.
  preset.fadeOut = 2;
  cinematic->impactShake = preset;
  cinematic->SetEnabled(false);  // its opening is not under test here
  meteor->cinematic = cinematic;
  meteorObject->SetActive(true);
  Seconds(1);
  EXPECT_NEAR(meteorObject->transform().position().y, 6, 0.1f) << "4 m/s on engine time";
  // The handle turns false once the object is destroyed, which the raw pointer could not show.
  engine::Handle<GameObject> alive = meteorObject;
  Seconds(2);
  ASSERT_FALSE(alive) << "destroyed at its destination's height";
  EXPECT_TRUE(fx->activeSelf());
  // As a child it would be destroyed along with the meteor, so it has to be detached first.
  EXPECT_EQ(fx->transform().parent(), nullptr) << "the explosion stays behind";
  EXPECT_GE(fx->transform().position().y, -1e-4f) << "no overshoot";
  EXPECT_EQ(cinematic->shaker->activeShakes(), 1);
  ASSERT_EQ(rumbles.size(), 1u);
  EXPECT_EQ(rumbles[0].intensity, 0.8f);
  EXPECT_EQ(rumbles[0].seconds, 1.0f);
}

}  // namespace
