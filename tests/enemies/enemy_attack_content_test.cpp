// The authored special attacks: the shipped file against the shipped enemy kinds, what a record
// reads and what the check refuses, the templates the registry builds for a registered kind, and
// the effect's scale curve.
#include "enemies/enemy_attack_content.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/time/my_time.h"
#include "enemies/attacks/attack_kinds.h"
#include "enemies/enemy_special_attack.h"
#include "engine/loop/loop.h"

namespace {

// Feeds attack records as JSON text, and once the shipped content directory, to EnemyAttackContent
// and reads the outcome back through SpecialAttackRegistry. Parsing stores the records; a record
// gets its template once its kind has a registered builder, whether the builder came before or
// after the record. The registry, the engine, MyTime and DataManager::Instance are static state
// shared by the tests, so SetUp and TearDown put them back around each one. The last test leaves
// the registry aside and steps the effect's scale animation by hand.
class EnemyAttackContentTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    SpecialAttackRegistry::Clear();
    // Clear alone is not enough: it drops the records but leaves the kinds, and a kind left
    // registered would change both what Parse accepts and whether a template is built.
    SpecialAttackRegistry::ClearKinds();
    // Both are static, so a pause or time scale left by an earlier test would carry over into this
    // one.
    MyTime::paused = false;
    MyTime::timeScale = 1;
  }
  void TearDown() override {
    SpecialAttackRegistry::Clear();
    SpecialAttackRegistry::ClearKinds();
    // The shipped-content test points Instance at a DataManager on its own stack, which is gone by
    // the time TearDown runs, so the pointer must not outlive the test.
    DataManager::Instance = nullptr;
    engine::Engine::Reset();
  }
};

// A minimal kind for the template test. Its hits value comes from the record's "fields", which
// lets the test follow a number from the JSON text through the builder into the template.
class StrikeKind : public EnemySpecialAttackPrefab {
 public:
  StrikeKind() = default;
  StrikeKind(const StrikeKind& other) = default;
  float hits = 0;
};

// One sound record with just the three fields a record cannot go without: name, kind and attack
// key.
constexpr const char* kOne = R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam"}])";

TEST_F(EnemyAttackContentTest, ShippedAttacksCoverEveryEnemyKindThatNamesOne) {
  DataManager data;
  DataManager::Instance = &data;
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  ASSERT_TRUE(data.Load(content));
  RegisterSpecialAttackKinds();  // as the boot does, so each record is checked against its kind
  // Takes the DataManager filled above, whose enemy kinds name the attacks that the loop below
  // looks up, so the enemy data has to be loaded first.
  engine::Status loaded = EnemyAttackContent::Load(content, &data);
  ASSERT_TRUE(loaded) << loaded.message();
  int named = 0;
  for (const auto& [kind, enemy] : data.enemyData) {
    for (const std::string& name : enemy->specialAttacks) {
      ++named;
      auto attack = SpecialAttackRegistry::Find(name);
      ASSERT_TRUE(attack) << name;
      EXPECT_FALSE(attack->kind.empty()) << name;
      // Parse refuses a cooldown below 0 but words its rule as 0 or more, so a shipped record with
      // a cooldown of 0 is left for this line to catch.
      EXPECT_GT(attack->attackCooldown, 0) << name;
      EXPECT_GT(attack->triggerDistance, 0) << name;
      EXPECT_GT(attack->damageMultiplier, 0) << name;
      // Every record of a registered kind has its template, so its enemy attacks.
      if (SpecialAttackRegistry::FindKind(attack->kind)) {
        ASSERT_TRUE(attack->attackPrefab) << name;
        EXPECT_TRUE(attack->attackPrefab->GetComponent<EnemySpecialAttackPrefab>()) << name;
      }
    }
    // A kind with two attacks tries them in a fixed order, not by a coin.
    if (enemy->specialAttacks.size() == 2)
      EXPECT_NE(SpecialAttackRegistry::Find(enemy->specialAttacks[0])->priority,
                SpecialAttackRegistry::Find(enemy->specialAttacks[1])->priority)
          << engine::EnumName(kind);
  }
  // Guards the loop itself: with no enemy kinds, or none that name an attack, the checks above
  // would pass without having run.
  EXPECT_GT(named, 10);
}

TEST_F(EnemyAttackContentTest, ARecordReadsEveryFieldAndKeepsDefaultsForTheRest) {
  constexpr const char* text = R"([
    {"attackName": "Rocks", "kind": "EnemySpecialAttackPrefabMulti", "eAttack": "StoneSpikes", "priority": 3,
     "attackChargeTime": 1.5, "attackRadius": 2.5, "attackCooldown": 6, "attackCooldownMax": 9, "initialCooldown": 2,
     "duration": 4, "nextSpecialAttackCooldown": 1.25, "triggerDistance": 30, "endLag": 0.5, "damageMultiplier": 1.4,
     "isEnabled": false, "fields": {"numLines": 3, "grounded": true, "delayBetweenHits": 0.15},
     "effect": {"aliveTime": 0.8, "color": "#FF000080", "scaleDuration": 0.4, "scaleCurve": [[0, 0], [0.5, 1.2], [1, 1]]}},
    {"attackName": "Plain", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam"}])";
  // With no DataManager there are no enemy kinds to hold the names against, so the two records are
  // judged on their own.
  ASSERT_TRUE(EnemyAttackContent::Parse(text, "attacks.json", nullptr));
  auto a = SpecialAttackRegistry::Find("Rocks");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, "EnemySpecialAttackPrefabMulti");
  EXPECT_EQ(a->eAttack, EEnemyAttack::StoneSpikes);
  EXPECT_EQ(a->priority, 3);
  EXPECT_FLOAT_EQ(a->attackChargeTime, 1.5f);
  EXPECT_FLOAT_EQ(a->attackRadius, 2.5f);
  EXPECT_FLOAT_EQ(a->attackCooldown, 6);
  EXPECT_FLOAT_EQ(a->attackCooldownMax, 9);
  EXPECT_FLOAT_EQ(a->initialCooldown, 2);
  EXPECT_FLOAT_EQ(a->duration, 4);
  EXPECT_FLOAT_EQ(a->nextSpecialAttackCooldown, 1.25f);
  EXPECT_FLOAT_EQ(a->triggerDistance, 30);
  EXPECT_FLOAT_EQ(a->endLag, 0.5f);
  EXPECT_FLOAT_EQ(a->damageMultiplier, 1.4f);
  EXPECT_FALSE(a->isEnabled);
  EXPECT_FLOAT_EQ(a->kindFields.at("numLines"), 3);
  // kindFields holds numbers, so the true given for "grounded" is stored as 1.
  EXPECT_FLOAT_EQ(a->kindFields.at("grounded"), 1);
  EXPECT_FLOAT_EQ(a->kindFields.at("delayBetweenHits"), 0.15f);
  ASSERT_TRUE(a->effect.present);
  EXPECT_FLOAT_EQ(a->effect.aliveTime, 0.8f);
  EXPECT_FLOAT_EQ(a->effect.color.r, 1);
  // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502. The tolerance
  // leaves room for rounding in the conversion.
  EXPECT_NEAR(a->effect.color.a, 128 / 255.0f, 1e-3f);
  EXPECT_FLOAT_EQ(a->effect.scaleDuration, 0.4f);
  ASSERT_EQ(a->effect.scaleCurve.keys.size(), 3u);
  // Each pair in the text is a time and a scale, so keys[1] comes from [0.5, 1.2]. The single
  // scale number ends up in a vector, of which x is read here.
  EXPECT_FLOAT_EQ(a->effect.scaleCurve.keys[1].value.x, 1.2f);

  auto plain = SpecialAttackRegistry::Find("Plain");
  ASSERT_TRUE(plain);
  // Comparing with a freshly built record instead of literal numbers keeps these checks right when
  // a default changes.
  const EnemySpecialAttack defaults;
  EXPECT_EQ(plain->priority, defaults.priority);
  EXPECT_FLOAT_EQ(plain->attackCooldown, defaults.attackCooldown);
  EXPECT_FLOAT_EQ(plain->triggerDistance, defaults.triggerDistance);
  EXPECT_FALSE(plain->effect.present);
}

// Each case breaks one rule, and the text must be refused as a whole. The case with a second
// "Slam" shows this best: its first record is sound by itself, yet the name must be missing from
// the registry afterwards, so nothing may be registered until the whole list has passed.
TEST_F(EnemyAttackContentTest, AnUnsoundFileRegistersNothingAndNamesTheFault) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;  // part of the error
  };
  // No kind is registered in this test, yet "Fireworks" is refused while EnemyGroundSlam gets
  // through to the later checks, so the known kind names do not depend on the registered builders.
  // The two curve cases differ as well: 0.5 then 0.2 runs backwards inside the range, while 0 then
  // 1.5 rises but leaves it.
  const Case cases[] = {
      {"not a list", R"({"attackName": "Slam"})", "expected a list"},
      {"no name", R"([{"kind": "EnemyGroundSlam", "eAttack": "GroundSlam"}])", "attackName: missing"},
      {"no kind", R"([{"attackName": "Slam", "eAttack": "GroundSlam"}])", "Slam.kind: missing"},
      {"unknown kind", R"([{"attackName": "Slam", "kind": "Fireworks", "eAttack": "GroundSlam"}])", "unknown attack kind"},
      {"no key", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam"}])", "Slam.eAttack: missing"},
      {"unknown key", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "Lightning"}])",
       "unknown attack key"},
      {"unknown field",
       R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam", "cooldown": 4}])",
       "Slam.cooldown: unknown field"},
      {"negative time",
       R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam", "attackCooldown": -1}])",
       "Slam.attackCooldown: expected a number of 0 or more"},
      {"fractional priority",
       R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam", "priority": 1.5}])",
       "Slam.priority: expected a whole number"},
      {"second of a name", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam"},
                               {"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam"}])",
       "a second attack of that name"},
      {"curve going back", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam",
                                "effect": {"scaleCurve": [[0.5, 1], [0.2, 1]]}}])",
       "curve times rise"},
      {"curve past the end", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam",
                                  "effect": {"scaleCurve": [[0, 1], [1.5, 1]]}}])",
       "curve times run from 0 to 1"},
      {"bad colour", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam",
                          "effect": {"color": "red"}}])",
       "expected a colour"},
      {"kind field not a number", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam",
                                       "fields": {"numHits": "six"}}])",
       "Slam.fields.numHits: expected a number"},
      {"broken text", R"([{"attackName": )", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that a "Slam" registered by mistake in one case cannot fail the
    // Contains check of the next.
    SpecialAttackRegistry::Clear();
    engine::Status s = EnemyAttackContent::Parse(c.text, "attacks.json", nullptr);
    // A text that parses ends the test here, because the check below needs an error message to
    // search.
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    EXPECT_FALSE(SpecialAttackRegistry::Contains("Slam"));
  }
}

// A registered kind's records give only the kind's numbers, each by its rule; a kind that divides
// by the charge time needs one above 0. The message names the record and the field.
TEST_F(EnemyAttackContentTest, ARegisteredKindRefusesFieldsItLacksNegativeCountsAndDelaysAndAZeroChargeTime) {
  // Has to come before the parsing, as "fields" is held against the kind's own list only for a
  // registered kind. Here numHits on an EnemyGroundSlam is refused as unknown; in the test above,
  // with nothing registered, the same name got as far as the check that its value is a number.
  RegisterSpecialAttackKinds();
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  // The rule depends on the field, not just on the value. For counts, -1 fails on its sign and 2.5
  // on its fraction; a delay may have a fraction but not be negative, so -0.2 fails. A flag must
  // be written as true or false: the number 1 is refused even though true is stored as 1.
  const Case cases[] = {
      {"a field the kind lacks", R"([{"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam",
                                      "fields": {"numHits": 3}}])",
       "Slam.fields.numHits: a EnemyGroundSlam has no such field"},
      {"a negative count", R"([{"attackName": "Slam", "kind": "EnemySpecialAttackFollowing", "eAttack": "RootSpikes",
                                "fields": {"numHits": -1}}])",
       "Slam.fields.numHits: expected a count of 0 or more"},
      {"a count with a fraction", R"([{"attackName": "Slam", "kind": "EnemySpecialAttackPrefabMulti",
                                       "eAttack": "SandPillar", "fields": {"numLines": 2.5}}])",
       "Slam.fields.numLines: expected a whole number"},
      {"a negative delay", R"([{"attackName": "Slam", "kind": "EnemySpecialAttackManyRandom", "eAttack": "BonePillar",
                                "fields": {"delayBetweenCircles": -0.2}}])",
       "Slam.fields.delayBetweenCircles: expected a number of 0 or more"},
      {"a flag given as a number", R"([{"attackName": "Slam", "kind": "EnemySpecialAttackPrefabSingle",
                                        "eAttack": "RootSpikes", "fields": {"grounded": 1}}])",
       "Slam.fields.grounded: expected true or false"},
      {"a lob without charge time", R"([{"attackName": "Slam", "kind": "EnemySpecialAttackCactusProjectile",
                                         "eAttack": "CactusProjectile", "attackChargeTime": 0}])",
       "Slam.attackChargeTime: a EnemySpecialAttackCactusProjectile needs a charge time above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the records and keeps the kinds, so the one registration before the loop serves all
    // the cases.
    SpecialAttackRegistry::Clear();
    engine::Status s = EnemyAttackContent::Parse(c.text, "attacks.json", nullptr);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    EXPECT_FALSE(SpecialAttackRegistry::Contains("Slam"));
  }
  // Zero counts and delays are numbers the kinds take; a lob with a charge time reads.
  EXPECT_TRUE(EnemyAttackContent::Parse(R"([{"attackName": "Slam", "kind": "EnemySpecialAttackFollowing",
      "eAttack": "RootSpikes", "fields": {"numHits": 0, "delayBetweenHits": 0, "grounded": false}},
      {"attackName": "Lob", "kind": "EnemySpecialAttackCactusProjectile", "eAttack": "CactusProjectile",
       "attackChargeTime": 0.5, "fields": {"arcHeight": -3}}])",
                                        "attacks.json", nullptr));
}

// Given a DataManager, Parse also looks up the names in each enemy kind's specialAttacks. A name
// without a record fails the file, although the record in it is sound.
TEST_F(EnemyAttackContentTest, AnEnemyKindNamingAMissingAttackFailsTheFile) {
  DataManager data;
  auto kind = std::make_shared<EnemyData>();
  kind->enemyName = EEnemy::Bandit;
  kind->specialAttacks = {"Slam", "Volley"};
  data.enemyData.Add(kind->enemyName, kind);
  engine::Status s = EnemyAttackContent::Parse(kOne, "attacks.json", &data);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("Bandit.specialAttacks"), std::string::npos) << s.message();
  EXPECT_NE(s.message().find("'Volley'"), std::string::npos) << s.message();
  // "Slam" is sound and the Bandit names it, but the missing "Volley" keeps it out too: a failed
  // check against the enemy kinds registers nothing either.
  EXPECT_FALSE(SpecialAttackRegistry::Contains("Slam"));
  // The map shares this EnemyData object, so the shorter list is what the second Parse sees,
  // without adding the kind again.
  kind->specialAttacks = {"Slam"};
  EXPECT_TRUE(EnemyAttackContent::Parse(kOne, "attacks.json", &data));
}

// The order matters here: the records are parsed first and the builder is registered afterwards,
// so "Spikes" goes from having no template to having one while its record stays the same.
TEST_F(EnemyAttackContentTest, ARegisteredKindGetsItsTemplatesAndAnUnregisteredOneNone) {
  constexpr const char* text = R"([
    {"attackName": "Spikes", "kind": "EnemySpecialAttackPrefabSingle", "eAttack": "PoisonSpikes",
     "fields": {"hits": 4}, "effect": {"aliveTime": 0.7, "scaleDuration": 0.5, "scaleCurve": [[0, 0], [1, 1]]}},
    {"attackName": "Slam", "kind": "EnemyGroundSlam", "eAttack": "GroundSlam"}])";
  // "hits" is taken without complaint because the kind has no registered field list yet to hold it
  // against.
  ASSERT_TRUE(EnemyAttackContent::Parse(text, "attacks.json", nullptr));
  EXPECT_FALSE(SpecialAttackRegistry::Find("Spikes")->attackPrefab) << "no kind registered yet";
  int built = 0;
  // The builder adds its component to the root it is given and returns it. It sets only hits;
  // eAttack and the effect prefab, checked below, are filled in by the registry from the record.
  // The lambda holds built by reference, so it must not run after this test body ends; TearDown
  // drops it with ClearKinds.
  SpecialAttackRegistry::RegisterKind("EnemySpecialAttackPrefabSingle",
                                      [&](engine::GameObject& root, const EnemySpecialAttack& record) {
                                        ++built;
                                        auto* kind = root.AddComponent<StrikeKind>();
                                        // at() throws when the name is missing, so each record of
                                        // this kind has to give "hits"; "Spikes" is the only one
                                        // here.
                                        kind->hits = record.kindFields.at("hits");
                                        return kind;
                                      });
  auto spikes = SpecialAttackRegistry::Find("Spikes");
  engine::GameObject* prefab = spikes->attackPrefab.get();
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(prefab->isTemplate());
  auto* kind = prefab->GetComponent<StrikeKind>();
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->eAttack, EEnemyAttack::PoisonSpikes);
  EXPECT_FLOAT_EQ(kind->hits, 4);
  // The effect is a template object of its own, made from the record's "effect" block and reached
  // through the attack component.
  engine::GameObject* fx = kind->attackEffectPrefab.get();
  ASSERT_TRUE(fx);
  auto* effect = fx->GetComponent<EnemyAttackEffectPrefab>();
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->eAttack, EEnemyAttack::PoisonSpikes);
  EXPECT_FLOAT_EQ(effect->aliveTime, 0.7f);
  auto* animation = fx->GetComponent<EnemyAttackPrefabAnimation>();
  ASSERT_TRUE(animation);
  EXPECT_FLOAT_EQ(animation->animationDuration, 0.5f);
  EXPECT_EQ(animation->animationCurveScale.keys.size(), 2u);
  EXPECT_TRUE(fx->GetComponent<engine::MeshRenderer>());
  // Built once, and again only after an engine reset took the templates.
  SpecialAttackRegistry::Find("Spikes");
  // Find has been called twice since the registration and the builder ran once, so the finished
  // template is kept and handed out again.
  EXPECT_EQ(built, 1);
  // From here on prefab, kind, fx and the component pointers must not be used, since the objects
  // they point to went with the reset.
  engine::Engine::Reset();
  // The record and the builder both outlive the engine reset, which is what lets Find build the
  // template anew.
  EXPECT_TRUE(SpecialAttackRegistry::Find("Spikes")->attackPrefab);
  EXPECT_EQ(built, 2);
  EXPECT_FALSE(SpecialAttackRegistry::Find("Slam")->attackPrefab) << "its kind never registered";
}

// The curve plays over the first animationDuration seconds of the object's life on game time,
// from the scale the object had when created, then holds its end; a new use does not restart it.
TEST_F(EnemyAttackContentTest, TheEffectCurveScalesFromTheCreatedSizeThenHoldsItsEnd) {
  engine::GameObject* go = engine::GameObject::Create("Burst");
  // Kept inactive during the setup, so that the scale, curve and duration are all in place before
  // the object first becomes active.
  go->SetActive(false);
  go->transform().SetLocalScale({2, 2, 2});
  auto* animation = go->AddComponent<EnemyAttackPrefabAnimation>();
  // Key times are fractions of animationDuration and the values multiply the created size: with 2
  // s, the key at 0.5 falls at 1 s, where the scale is 2 * 1.5 = 3.
  animation->animationCurveScale.keys = {{0, {0, 0, 0}}, {0.5f, {1.5f, 1.5f, 1.5f}}, {1, {1, 1, 1}}};
  animation->animationDuration = 2;
  go->SetActive(true);
  EXPECT_EQ(animation->defaultSize, engine::Vector3(2, 2, 2));
  // Update is called directly, without the engine's loop, so the test sets the frame time itself
  // and gives 0 while paused.
  auto step = [&](float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
      MyTime::deltaTime = MyTime::paused ? 0 : dt;
      animation->Update();
    }
  };
  struct Row {
    float seconds;  // of game time since creation
    float scale;
  };
  float t = 0;
  // Halfway between two keys the curve gives their mean. At 0.5 s of 2 the fraction is 0.25,
  // halfway from 0 to 1.5, so 0.75; at 1.5 s it is 0.75, halfway from 1.5 to 1, so 1.25. The row
  // at 3 s lies past the end and keeps the last key's 1.
  for (Row r : {Row{0.5f, 2 * 0.75f}, Row{1.0f, 2 * 1.5f}, Row{1.5f, 2 * 1.25f}, Row{2.0f, 2 * 1.0f},
                Row{3.0f, 2 * 1.0f}}) {
    // Steps only the time since the previous row. Rounding matters because a float quotient can
    // land just below the whole number, and a plain cast would then lose a frame.
    step(0.05f, static_cast<int>(std::lround((r.seconds - t) / 0.05f)));
    t = r.seconds;
    EXPECT_NEAR(go->transform().localScale().x, r.scale, 1e-3f) << "at " << r.seconds << " s";
    EXPECT_NEAR(go->transform().localScale().y, r.scale, 1e-3f) << "at " << r.seconds << " s";
  }
  // Paused: no game time, no change.
  animation->animationTime = 0.25f;
  MyTime::paused = true;
  // Unpaused, these ten steps would be 0.5 s, a quarter of the 2 s curve, and would take
  // animationTime from 0.25 to 0.5.
  step(0.05f, 10);
  MyTime::paused = false;
  EXPECT_FLOAT_EQ(animation->animationTime, 0.25f);
  // Back to the pool and out again: the time goes on from where it was.
  animation->animationTime = 1.5f;
  go->SetActive(false);
  go->SetActive(true);
  step(0.05f, 1);
  // A restart on activation would leave only this one step, 0.05 / 2 = 0.025.
  EXPECT_GT(animation->animationTime, 1.5f);
  // animationTime is a fraction of the duration, not seconds. 1.5 is therefore past the curve's
  // end at 1, and the scale holds at 2 * 1; read as seconds of 2 it would still be shrinking, near
  // 2.45.
  EXPECT_NEAR(go->transform().localScale().x, 2, 1e-3f);
  // The fixture sets paused and timeScale itself but not deltaTime, so the step size is cleared
  // here.
  MyTime::deltaTime = 0;
}

}  // namespace
