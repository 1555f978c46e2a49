/*
 * Checks the charge shrine and the shrines used by interaction against real HUD queues, with hooks
 * that supply the run's values and record payouts. The charge tests step through time and compare
 * progress, sound and events with the expected rates, including pausing and leaving the zone. The
 * interaction tests use each shrine twice and then look at what it queued, paid or left behind.
 * Shrines are given their parts before the first frame runs, since that is when they start.
 */
#include "interactables/charge_shrine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/encounter_services.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "enemies/enemy_stage.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "interactables/portals.h"
#include "support/localization_tables.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Shrines on an enemy stage with the HUD's real queue and score lines; what they reach of the run
// above them is recorded here.
class ShrineTest : public enemytest::EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    // The trigger test puts its body on this layer, and the shrine recognises the player's
    // collider by it.
    engine::LayerMask::SetLayerName(11, "Player");
    auto* hud = GameObject::Create("Hud");
    ui = hud->AddComponent<UiManager>();
    ui->encounterWindows = hud->AddComponent<EncounterWindows>();
    // The popups' queue on an inactive object: nothing is shown, so the queue keeps what arrives.
    GameObject* scores = GameObject::Create("ScoreUi", &hud->transform());
    scores->SetActive(false);
    ui->scoreUi = scores->AddComponent<ScoreUi>();
    // These hooks read fixture members at the time of the call, so a test can change the wrench,
    // beacon or price between shrines without installing anything again.
    ShrineServices::wrenchChargeSpeedIncrease = [this] { return wrench; };
    ShrineServices::holdsBeacon = [this] { return beacon; };
    ShrineServices::addBossCurse = [this] { ++gm->bossCurses; };
    ShrineServices::pickupAllXp = [this] { calls.push_back("xp"); };
    ShrineServices::spawnOpenChest = [this](Vector3 at) {
      chests.push_back(at);
      return true;
    };
    // Without a gold pool the payment fails and is not recorded, so the length of paid counts
    // successful payments.
    ShrineServices::spawnMoney = [this](int gold, Vector3) {
      if (!goldPool) return false;
      paid.push_back(gold);
      return true;
    };
    ShrineServices::chestPrice = [this] { return chestPrice; };
    charged.clear();
    // Prompts come from tables in memory where each key maps to a text containing the key itself,
    // so a wrong key shows up as a wrong prompt.
    testsupport::UseMemoryLocalization();
    for (const char* key : {"SHRINE_BALANCE", "SHRINE_MOAI", "SHRINE_MAGNET", "SHRINE_CURSED", "SHRINE_GREED_GOLD"})
      testsupport::SetLocalizationEntry("Game_Interactables", key, std::string("text of ") + key);
    // The flag is true when the player never left the zone during the charge.
    chargedToken = ChargeShrine::A_Charged.AddLambda([this](bool clean) { charged.push_back(clean); });
  }
  void TearDown() override {
    // The clip is made on first use, so it is null in tests that never built a charge shrine.
    if (clip) engine::AudioClip::Destroy(clip);
    testsupport::ClearLocalization();
    ChargeShrine::A_Charged.RemoveToken(chargedToken);
    ShrineServices::Reset();
    // The last paying shrine is static and would otherwise refer to a shrine of the finished test.
    ChargeShrine::lastRewardShrine.Reset();
    EnemyStageTest::TearDown();
  }

  // Builds a shrine with its parts in place and then runs one frame so that it starts. Tests can
  // rely on the zone being hidden and the colours being set up when this returns.
  ChargeShrine* Charge() {
    GameObject* go = GameObject::Create("ChargeShrine");
    auto* shrine = go->AddComponent<ChargeShrine>();
    // The zone's renderer sits on a child, so the shrine can hide the zone by deactivating that
    // object and still keep updating itself.
    GameObject* zone = GameObject::Create("Zone", &go->transform());
    zone->AddComponent<engine::MeshRenderer>();
    shrine->zoneRenderer = zone->GetComponent<engine::MeshRenderer>();
    shrine->minimapIcon = GameObject::Create("Minimap", &go->transform());
    shrine->altarIcon = GameObject::Create("Altar", &go->transform());
    shrine->healingZone = GameObject::Create("HealingZone", &go->transform());
    // Off from the start, so that finding it on after completion can be traced to the beacon.
    shrine->healingZone->SetActive(false);
    auto sound = [&](const char* name, bool loop) {
      auto* source = GameObject::Create(name, &go->transform())->AddComponent<engine::AudioSource>();
      source->clip = Clip();
      source->loop = loop;
      return source;
    };
    shrine->audioStart = sound("Start", false);
    shrine->audioLoop = sound("Loop", true);
    shrine->audioComplete = sound("Complete", false);
    shrine->audioAbort = sound("Abort", false);
    Frames(1);
    return shrine;
  }
  // A second of silence: long enough that the one-off sounds are still playing when checked.
  engine::AudioClip* Clip() {
    if (!clip) {
      // 44100 samples at 44100 per second on one channel make exactly one second.
      auto made = engine::AudioClip::Create("shrine test", 44100, 1, 44100);
      EXPECT_TRUE(made) << made.message();
      clip = made ? *made : nullptr;
    }
    return clip;
  }
  // A missing source gives -1, so it cannot pass as a sound that was played zero times.
  static int Plays(const engine::Handle<engine::AudioSource>& s) { return s ? s->playCount() : -1; }
  // Copies the waiting windows in order of arrival. The queue keeps growing here, so its content
  // is the record of what the shrines asked for.
  std::vector<EEncounter> Queued() const {
    return {ui->encounterWindows->rewardQueue.begin(), ui->encounterWindows->rewardQueue.end()};
  }

  UiManager* ui = nullptr;
  std::optional<float> wrench;
  bool beacon = false;
  bool goldPool = true;
  int chestPrice = 30;
  std::vector<std::string> calls;
  std::vector<Vector3> chests;
  std::vector<int> paid;
  std::vector<bool> charged;
  engine::Event<bool>::Token chargedToken{};
  engine::AudioClip* clip = nullptr;
};

TEST_F(ShrineTest, ChargingTakesFiveSecondsAndLeavingDrainsFourTimesAsFast) {
  ChargeShrine* shrine = Charge();
  EXPECT_FALSE(shrine->zoneRenderer->gameObject().activeSelf());
  EXPECT_EQ(shrine->zoneColor.a, 1);
  EXPECT_EQ(shrine->startColor.a, 0);
  shrine->EnterZone();
  EXPECT_TRUE(shrine->charging);
  EXPECT_FLOAT_EQ(shrine->circleAlpha, 1);
  EXPECT_EQ(Plays(shrine->audioStart), 1);
  EXPECT_TRUE(shrine->audioLoop->isPlaying());
  Seconds(3);
  // 3 s of the 5 s charge give 0.6, and the loop's pitch follows as 0.5 plus the progress.
  EXPECT_NEAR(shrine->chargeProgress, 0.6f, 0.01f);
  EXPECT_NEAR(shrine->circleFill, 0.6f, 0.01f);
  EXPECT_NEAR(shrine->audioLoop->pitch, 0.5f + 0.6f, 0.01f) << "the loop rises with the charge";
  shrine->ExitZone();
  EXPECT_FLOAT_EQ(shrine->circleAlpha, 0);
  EXPECT_EQ(Plays(shrine->audioAbort), 1);
  EXPECT_FALSE(shrine->audioLoop->isPlaying());
  Seconds(0.5f);
  // A full charge drains in 5 / 4 = 1.25 s, so half a second takes away 0.4 and leaves 0.2.
  EXPECT_NEAR(shrine->chargeProgress, 0.6f - 0.5f / 1.25f, 0.01f);
  // Re-entering resumes from what is left.
  shrine->EnterZone();
  // Checked before a frame has run. The next update sets the pitch from the progress again.
  EXPECT_FLOAT_EQ(shrine->audioLoop->pitch, 1) << "each entry starts the loop at its own pitch";
  EXPECT_TRUE(shrine->audioLoop->isPlaying());
  Seconds(1);
  // The remaining 0.2 plus one second at 1/5 per second gives 0.4; starting over would give 0.2.
  EXPECT_NEAR(shrine->chargeProgress, 0.4f, 0.01f);
  shrine->ExitZone();
  // Long enough to drain 0.6 while 0.4 is left, so this also shows that the progress stops at 0
  // instead of going below.
  Seconds(0.75f);
  EXPECT_FLOAT_EQ(shrine->chargeProgress, 0);
  EXPECT_FALSE(shrine->zoneRenderer->gameObject().activeSelf());
  EXPECT_FALSE(shrine->completed);
  EXPECT_TRUE(charged.empty());
}

TEST_F(ShrineTest, TheWrenchShortensTheChargeDownToAFifthOfASecond) {
  // The time is 5 * (1 - increase), held between 0.2 and 5. An increase of 0.9 gives 0.5 s; 1.0
  // would give 0 and 2.5 a negative time, so both end at 0.2. A negative increase does not
  // lengthen the charge, and no wrench at all counts as 0.
  struct Case {
    std::optional<float> increase;
    float seconds;
  } cases[] = {{std::nullopt, 5}, {0.0f, 5}, {0.5f, 2.5f}, {0.9f, 0.5f}, {1.0f, 0.2f}, {25 * 0.1f, 0.2f}, {-1.0f, 5}};
  for (const Case& c : cases) {
    wrench = c.increase;
    ChargeShrine* shrine = Charge();
    shrine->EnterZone();
    EXPECT_NEAR(shrine->currentChargeTime, c.seconds, 1e-4f) << (c.increase ? *c.increase : -99);
  }
}

TEST_F(ShrineTest, CompletionPaysOutOnTheGameClockAndStandsWhilePaused) {
  beacon = true;
  ChargeShrine* shrine = Charge();
  shrine->EnterZone();
  Seconds(2);
  // Paused at about 0.4 of the charge. Frames go on running, but the progress must not move, and
  // the loop is paused instead of stopped so that it can resume.
  MyTime::Pause();
  const float before = shrine->chargeProgress;
  EXPECT_EQ(shrine->audioLoop->state(), engine::AudioSourceState::Paused) << "the loop stands with the clock";
  Seconds(3);
  EXPECT_FLOAT_EQ(shrine->chargeProgress, before);
  MyTime::Unpause();
  EXPECT_TRUE(shrine->audioLoop->isPlaying());
  // 2 + 3.1 = 5.1 s of running clock, so the charge completes about 0.1 s before this returns. The
  // 3 s spent in the pause do not count.
  Seconds(3.1f);
  ASSERT_TRUE(shrine->completed);
  EXPECT_FALSE(shrine->audioLoop->isPlaying());
  EXPECT_EQ(Plays(shrine->audioComplete), 1);
  // Neither the pause nor the completion may be treated as leaving the zone.
  EXPECT_EQ(Plays(shrine->audioAbort), 0);
  EXPECT_EQ(charged, (std::vector<bool>{true}));
  EXPECT_FALSE(shrine->minimapIcon->activeSelf());
  EXPECT_FALSE(shrine->altarIcon->activeSelf());
  // The Beacon's healing zone is left behind and switched on.
  EXPECT_TRUE(shrine->healingZone->activeSelf());
  // Detached from the shrine, so the healing zone no longer depends on what happens to it.
  EXPECT_EQ(shrine->healingZone->transform().parent(), nullptr);
  // "+1" 0.2 s later, the stat window 0.5 s later with this shrine as the paying one.
  const std::size_t linesBefore = ui->scoreUi->scoreQueue.size();
  // With the 0.1 s already gone this reaches about 0.4 s after completion: past the score line at
  // 0.2 but before the window at 0.5. The next 0.3 s reaches about 0.7 and passes the window too.
  Seconds(0.3f);
  ASSERT_EQ(ui->scoreUi->scoreQueue.size(), linesBefore + 1);
  EXPECT_EQ(ui->scoreUi->scoreQueue.back().header, "+1");
  EXPECT_TRUE(Queued().empty());
  Seconds(0.3f);
  EXPECT_EQ(Queued(), (std::vector<EEncounter>{EEncounter::RandomStats}));
  EXPECT_EQ(ChargeShrine::lastRewardShrine.get(), shrine);
  // Done for good: entering again changes nothing.
  shrine->EnterZone();
  Seconds(1);
  EXPECT_EQ(Queued().size(), 1u);
  EXPECT_EQ(charged.size(), 1u);
}

TEST_F(ShrineTest, SteppingOutOnceMarksTheChargeInterruptedAndNoBeaconKeepsTheZoneOff) {
  ChargeShrine* shrine = Charge();
  shrine->EnterZone();
  Seconds(1);
  shrine->ExitZone();
  // The short exit costs 0.08 of the 0.2 gathered so far. The 5 s that follow are enough for the
  // rest, so the interruption changes the flag and not the outcome.
  Seconds(0.1f);
  shrine->EnterZone();
  Seconds(5);
  ASSERT_TRUE(shrine->completed);
  EXPECT_EQ(charged, (std::vector<bool>{false}));
  EXPECT_FALSE(shrine->healingZone->activeSelf());
}

TEST_F(ShrineTest, ThePlayersColliderEnteringTheZoneStartsTheCharge) {
  ChargeShrine* shrine = Charge();
  // The zone reaches 4 around the shrine. The body has a radius of 0.5, so at x = 20 it is well
  // outside and at x = 0 well inside.
  auto* zone = shrine->gameObject().AddComponent<engine::SphereCollider>();
  zone->SetRadius(4);
  zone->SetIsTrigger(true);
  GameObject* player = GameObject::Create("Body");
  player->SetLayer(11);
  player->transform().SetPosition({20, 1, 0});
  auto* body = player->AddComponent<engine::Rigidbody>();
  // Without this the body would fall away from the height at which the test places it.
  body->SetUseGravity(false);
  player->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  Frames(2);
  EXPECT_FALSE(shrine->charging);
  body->SetPosition({0, 1, 0});
  // A few frames give the physics step time to notice the move and report it to the shrine.
  Frames(3);
  EXPECT_TRUE(shrine->charging);
  body->SetPosition({20, 1, 0});
  Frames(3);
  EXPECT_FALSE(shrine->charging);
  // Leaving through the collider marks the charge as interrupted, as calling ExitZone directly
  // does.
  EXPECT_FALSE(shrine->notInterrupted);
}

// Runs no frame, so callers can still set icons, effects or a text key before the shrine starts.
// They must run one themselves before reading the prompt.
template <class T>
T* Shrine(const char* name) {
  GameObject* go = GameObject::Create(name);
  auto* s = go->AddComponent<T>();
  return s;
}

TEST_F(ShrineTest, TheInteractShrinesWorkOnceAndLeaveWhatTheyShould) {
  // Balance and moai queue their windows; the magnet pulls the experience; the cursed one adds a
  // boss curse. Each is gone as a component afterwards, with its icons.
  auto* balance = Shrine<InteractableShrineBalance>("Balance");
  balance->minimapIcon = GameObject::Create("Icon");
  auto* moai = Shrine<InteractableShrineMoai>("Moai");
  auto* magnet = Shrine<InteractableShrineMagnet>("Magnet");
  magnet->interactFx = GameObject::Create("Fx");
  magnet->interactFx->SetActive(false);
  auto* cursed = Shrine<InteractableShrineCursed>("Cursed");
  cursed->impactFx = GameObject::Create("Impact");
  cursed->constantFx = GameObject::Create("Constant");
  cursed->impactFx->SetActive(false);
  cursed->constantFx->SetActive(false);
  Frames(1);
  EXPECT_EQ(balance->GetInteractString(), "text of SHRINE_BALANCE");
  EXPECT_EQ(moai->GetInteractString(), "text of SHRINE_MOAI");
  EXPECT_EQ(magnet->GetInteractString(), "text of SHRINE_MAGNET");
  EXPECT_EQ(cursed->GetInteractString(), "text of SHRINE_CURSED");
  // Taken while the shrines still exist; after their use these handles are the way to ask whether
  // each component is gone. The icon needs its own handle, because it can no longer be reached
  // through balance afterwards.
  engine::Handle<BaseInteractable> handles[] = {balance, moai, magnet, cursed};
  engine::Handle<GameObject> icon = balance->minimapIcon;
  EXPECT_TRUE(balance->Interact());
  // The second uses in this block happen within the same frame, while the components are still
  // there, so each shrine has to refuse by its own state.
  EXPECT_FALSE(balance->Interact());
  EXPECT_TRUE(moai->Interact());
  EXPECT_FALSE(moai->Interact());
  EXPECT_TRUE(magnet->Interact());
  EXPECT_FALSE(magnet->Interact());
  EXPECT_TRUE(magnet->interactFx->activeSelf());
  // Compared with the value just before the use, so the check does not depend on curses from
  // elsewhere.
  const int curses = gm->bossCurses;
  EXPECT_TRUE(cursed->Interact());
  EXPECT_FALSE(cursed->Interact());
  EXPECT_EQ(gm->bossCurses, curses + 1);
  EXPECT_TRUE(cursed->impactFx->activeSelf());
  EXPECT_TRUE(cursed->constantFx->activeSelf());
  EXPECT_EQ(Queued(), (std::vector<EEncounter>{EEncounter::BalanceShrine, EEncounter::Moai}));
  EXPECT_EQ(calls, (std::vector<std::string>{"xp"}));
  // The destruction takes effect by the end of this frame.
  Frames(1);
  for (auto& h : handles) EXPECT_FALSE(h) << "the component is destroyed after its use";
  EXPECT_FALSE(icon);
}

TEST_F(ShrineTest, TheGreedShrinePaysByTheChestPriceAndShowsItsEffectWhenItHasTexts) {
  // A tenth of the chest price in whole gold, but at least 25. A price of 259 gives 25 either way,
  // 260 is the first to pay more, and 269 and 1999 show the remainder being dropped.
  struct Case {
    int price, gold;
  } cases[] = {{0, 25}, {30, 25}, {259, 25}, {260, 26}, {269, 26}, {1000, 100}, {1999, 199}};
  for (const Case& c : cases) EXPECT_EQ(InteractableShrineGreed::GoldFor(c.price), c.gold) << c.price;

  auto* greed = Shrine<InteractableShrineGreed>("Greed");
  greed->fx = GameObject::Create("Fx");
  greed->fxLoop = GameObject::Create("Loop");
  greed->fx->SetActive(false);
  greed->fxLoop->SetActive(false);
  // The popup is built from the effect's name and number, so the shrine needs a modifier to have
  // something to show.
  EffectStat effect;
  effect.statModifier = MakeStatModifier(EStat::GoldIncreaseMultiplier, EStatModifyType::Addition, 0.1f);
  greed->statEffect = effect;
  Frames(1);
  EXPECT_EQ(greed->GetInteractString(), "");  // no key: no prompt
  // 300 / 10 = 30, which is above the minimum and so shows that the payment follows the current
  // chest price.
  chestPrice = 300;
  const std::size_t lines = ui->scoreUi->scoreQueue.size();
  EXPECT_TRUE(greed->Interact());
  EXPECT_FALSE(greed->CanInteract());
  EXPECT_FALSE(greed->Interact());
  EXPECT_EQ(paid, (std::vector<int>{30}));
  EXPECT_TRUE(greed->fx->activeSelf());
  EXPECT_TRUE(greed->fxLoop->activeSelf());
  // Whether the effect has texts depends on the localization tables, so the expected number of
  // popups is worked out from the same effect: one when name and number both exist, otherwise
  // none.
  const bool texts = !effect.GetEffectName().empty() && !effect.GetEffectNumber().empty();
  EXPECT_EQ(ui->scoreUi->scoreQueue.size(), lines + (texts ? 1 : 0));
  // Without the gold pool nothing is paid; without a stat effect no popup.
  goldPool = false;
  auto* poor = Shrine<InteractableShrineGreed>("Poor");
  poor->localizationName = "SHRINE_GREED_GOLD";
  Frames(1);
  EXPECT_EQ(poor->GetInteractString(), "text of SHRINE_GREED_GOLD");
  const std::size_t before = ui->scoreUi->scoreQueue.size();
  EXPECT_TRUE(poor->Interact());
  // The one entry is the first shrine's payment. The use still counts as successful although no
  // gold could be spawned.
  EXPECT_EQ(paid.size(), 1u);
  EXPECT_EQ(ui->scoreUi->scoreQueue.size(), before);
  EXPECT_TRUE(poor) << "a greed shrine stays with its looping effect";
}

TEST_F(ShrineTest, AChallengeWaveThatSpawnedNothingCompletesAtTheNextRelease) {
  auto* challenge = Shrine<InteractableShrineChallenge>("Challenge");
  challenge->transform().SetPosition({5, 0, 0});
  challenge->fx = GameObject::Create("Fx");
  challenge->fx->SetActive(false);
  Frames(1);
  int completed = 0;
  // The event is static and the lambda refers to a local counter, so the token is removed at the
  // end of the test.
  auto token = InteractableShrineChallenge::A_Completed.AddLambda([&] { ++completed; });
  engine::Handle<InteractableShrineChallenge> alive(challenge);
  // The test registry's only kind costs nothing the summoner can buy: the wave is empty.
  EXPECT_TRUE(challenge->Interact());
  EXPECT_FALSE(challenge->CanInteract());
  EXPECT_FALSE(challenge->Interact());
  EXPECT_TRUE(challenge->fx->activeSelf());
  // The list exists but is empty. That sets a wave that was started and has nobody left apart from
  // a challenge that was never started.
  ASSERT_TRUE(challenge->enemies.has_value());
  // An enemy that does not belong to the wave. Its release is what makes the shrine look at its
  // empty list and complete.
  Enemy* other = Risen({20, 0, 0});
  ASSERT_NE(other, nullptr);
  // Read before the release, because the pooled enemy's position is no longer meaningful. The
  // chest must appear here, around x = 20, and not at the shrine's own place at x = 5.
  const Vector3 at = other->GetCenterPosition();
  other->ReleaseToPool();
  Frames(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(chests, (std::vector<Vector3>{at}));
  EXPECT_FALSE(alive);
  InteractableShrineChallenge::A_Completed.RemoveToken(token);
}

}  // namespace
