// How see-through an effect is: the particle-opacity setting, the size rule of large attacks, the
// curve, the refresh throttles and the hiding at 0.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <string>

#include "combat/aura_attacks.h"
#include "combat/weapon_base.h"
#include "core/data/weapon_data.h"
#include "core/data/stat_modifier.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "fx/effect_player.h"
#include "fx/particle_opacity.h"
#include "support/run_fixture.h"
#include "ui/menus/current_settings.h"

namespace {

using engine::GameObject;

// An aura that only holds its weapon.
class HeldAura : public ConstantAttack {
 public:
  // The overrides are empty because the tests set weaponBase by hand and just need an attack that
  // can be created.
  void Init() override {}
  void OnWeaponStatUpdate(EStat, EWeapon) override {}
  void OnStatUpdate(EStat) override {}
  float GetAuraRotationSpeed() override { return 0; }
};

// The opacity settings come from the test saves, which are created after the run fixture is up and
// dropped before it goes down.
class ParticleOpacityTest : public testsupport::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    saves = std::make_unique<testsupport::TestSaves>();
  }
  void TearDown() override {
    saves.reset();
    RunTest::TearDown();
  }
  // Returns a reference into the live config, so an assignment changes the setting at once but
  // raises no A_SettingUpdated. A test has to call Refresh, play the effect or raise the event
  // itself for the change to show.
  CFVisualsSettings& Visuals() { return saves->saves.config->cfVisualsSettings; }
  void Frames(int n) { engine::Engine::RunFrames(n, 1.0 / 60); }

  // An effect with one particle system (authored alpha 0.8) and one mesh, its lists filled from
  // its children as when authored.
  ParticleOpacity* Effect(bool subscribe = false) {
    GameObject* root = GameObject::Create("Effect");
    // Kept inactive while it is built, so that enabling it at the end finds the subscribe flag set
    // and the lists filled. Enabling queues the first refresh, which runs on the next frame.
    root->SetActive(false);
    GameObject* sparks = GameObject::Create("Sparks", &root->transform());
    ps = sparks->AddComponent<engine::ParticleSystem>();
    ps->main.startColor = engine::Color(1, 0.5f, 0, 0.8f);
    ps->emission.rateOverTime = 50;
    GameObject* mesh = GameObject::Create("Mesh", &root->transform());
    mesh->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Sphere);
    renderer = mesh->AddComponent<engine::MeshRenderer>();
    // Authored alpha 1, so the refreshed alpha of the material equals the applied opacity itself.
    material = engine::Material::Create("Quillrun/UnlitTransparent");
    material->SetColor(engine::Color(1, 1, 1, 1));
    renderer->SetSharedMaterial(material);
    player = root->AddComponent<EffectPlayer>();
    auto* opacity = root->AddComponent<ParticleOpacity>();
    opacity->subscribeToOpacityChange = subscribe;
    // Fills the component lists from the children and records their present alphas as the authored
    // ones, so the colours have to be set before this call.
    opacity->TryValidate();
    root->SetActive(true);
    return opacity;
  }

  std::unique_ptr<testsupport::TestSaves> saves;
  engine::ParticleSystem* ps = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  engine::Material* material = nullptr;
  EffectPlayer* player = nullptr;
};

TEST_F(ParticleOpacityTest, TheSettingScalesAuthoredAlphasAndZeroHidesTheEffect) {
  Visuals().particle_opacity = 0.5f;
  ParticleOpacity* opacity = Effect();
  ASSERT_EQ(opacity->particleSystems.size(), 1u);
  ASSERT_EQ(opacity->defaultOpacitiesParticles, std::vector<float>{0.8f});
  ASSERT_EQ(opacity->effectPlayer.get(), player);
  Frames(1);  // the refresh queued when it was enabled
  // A first refresh applies even though 0.5 is its starting lastSetOpacity.
  EXPECT_FLOAT_EQ(ps->main.startColor.a, 0.4f);
  EXPECT_FLOAT_EQ(material->color().a, 0.5f) << "the shared material takes the opacity itself";

  Visuals().particle_opacity = 0;
  // Forced, because the last refresh was less than a second ago and a plain one would be held back
  // by the cooldown.
  opacity->Refresh(true);
  EXPECT_TRUE(opacity->isHidden);
  EXPECT_FALSE(ps->emission.enabled);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(renderer->enabled());

  Visuals().particle_opacity = 1;
  opacity->Refresh(true);
  EXPECT_FALSE(opacity->isHidden);
  EXPECT_TRUE(ps->emission.enabled);
  EXPECT_TRUE(renderer->enabled());
  // 0.8 * 1 = 0.8; scaling the 0.4 left by the first refresh would give 0.4.
  EXPECT_FLOAT_EQ(ps->main.startColor.a, 0.8f) << "from the authored alpha, not the last one";
  EXPECT_FLOAT_EQ(material->color().a, 1);
}

// Trails and lines take the opacity on their start and end alphas, each times its authored alpha,
// and are switched off with the rest at 0; a strip missing from the authored lists keeps scaling
// its current alphas.
TEST_F(ParticleOpacityTest, TrailsAndLinesScaleTheirStartAndEndAlphas) {
  GameObject* root = GameObject::Create("Strips");
  root->SetActive(false);
  auto* trail = GameObject::Create("Trail", &root->transform())->AddComponent<engine::TrailRenderer>();
  trail->startColor = engine::Color(1, 0, 0, 0.9f);
  trail->endColor = engine::Color(1, 0, 0, 0.3f);
  auto* line = GameObject::Create("Line", &root->transform())->AddComponent<engine::LineRenderer>();
  line->startColor = engine::Color(0, 1, 0, 1);
  line->endColor = engine::Color(0, 1, 0, 0.5f);
  auto* opacity = root->AddComponent<ParticleOpacity>();
  // Records the four strip alphas that later refreshes multiply: 0.9 and 0.3 for the trail, 1 and
  // 0.5 for the line.
  opacity->TryValidate();
  root->SetActive(true);
  ASSERT_EQ(opacity->trails.size(), 1u);
  ASSERT_EQ(opacity->lines.size(), 1u);
  EXPECT_EQ(opacity->defaultOpacitiesTrailsStart, std::vector<float>{0.9f});
  EXPECT_EQ(opacity->defaultOpacitiesTrailsEnd, std::vector<float>{0.3f});
  EXPECT_EQ(opacity->defaultOpacitiesLinesStart, std::vector<float>{1.0f});
  EXPECT_EQ(opacity->defaultOpacitiesLinesEnd, std::vector<float>{0.5f});

  struct Case {
    float setting;
    bool shown;
    float trailStart, trailEnd, lineStart, lineEnd;  // alphas after the refresh
  };
  // The rows run in order on the same strips, and the order matters. Going from 0.5 to 1 shows
  // that scaling does not compound: 0.9 * 1 = 0.9, not 0.45 * 1. The row for 0 expects the alphas
  // of the row before it (0.9 * 0.2 = 0.18), and the last row shows that the strips come back on
  // afterwards.
  const Case cases[] = {
      {0.5f, true, 0.45f, 0.15f, 0.5f, 0.25f},
      {1, true, 0.9f, 0.3f, 1, 0.5f},  // from the authored alphas, not the last ones
      {0.2f, true, 0.18f, 0.06f, 0.2f, 0.1f},
      {0, false, 0.18f, 0.06f, 0.2f, 0.1f},  // hidden: switched off, colours left
      {0.7f, true, 0.63f, 0.21f, 0.7f, 0.35f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Visuals().particle_opacity = c.setting;
    opacity->Refresh(true);
    EXPECT_EQ(trail->enabled(), c.shown);
    EXPECT_EQ(line->enabled(), c.shown);
    EXPECT_NEAR(trail->startColor.a, c.trailStart, 1e-5f);
    EXPECT_NEAR(trail->endColor.a, c.trailEnd, 1e-5f);
    EXPECT_NEAR(line->startColor.a, c.lineStart, 1e-5f);
    EXPECT_NEAR(line->endColor.a, c.lineEnd, 1e-5f);
    EXPECT_FLOAT_EQ(trail->startColor.r, 1) << "only the alpha changes";
  }

  // Without authored alphas a strip scales what it has now.
  opacity->defaultOpacitiesLinesStart.clear();
  // Both line lists are emptied while the trail's stay, so the same refresh takes both paths.
  opacity->defaultOpacitiesLinesEnd.clear();
  Visuals().particle_opacity = 0.5f;
  opacity->Refresh(true);
  // The last row of the table left the line at 0.7 and 0.35, so half of that is 0.35 and 0.175.
  // The trail still starts from its authored 0.9 and gets 0.45.
  EXPECT_NEAR(line->startColor.a, 0.35f, 1e-5f);
  EXPECT_NEAR(line->endColor.a, 0.175f, 1e-5f);
  EXPECT_NEAR(trail->startColor.a, 0.45f, 1e-5f);
}

TEST_F(ParticleOpacityTest, RefreshesAreThrottledByTimeAndBySmallChanges) {
  Visuals().particle_opacity = 0.6f;
  ParticleOpacity* opacity = Effect();
  Frames(1);
  // This first refresh also starts the one-second cooldown that the next steps run into.
  EXPECT_FLOAT_EQ(opacity->lastSetOpacity, 0.6f);

  // A non-forced refresh waits a second of engine time since the last.
  Visuals().particle_opacity = 0.3f;
  opacity->Refresh();
  EXPECT_FLOAT_EQ(opacity->lastSetOpacity, 0.6f);
  // Two plays of its effect player within a second change it once.
  Frames(61);
  MyTime::Update(1);
  // Playing the effect asks for a refresh as well. 61 frames of 1/60 s are just over a second, so
  // the cooldown has passed and 0.3 is applied.
  player->Play();
  EXPECT_FLOAT_EQ(opacity->lastSetOpacity, 0.3f);
  Visuals().particle_opacity = 0.9f;
  MyTime::Update(1);
  // MyTime was updated again, but no engine frame has run since the last play, so the cooldown,
  // counted in engine time, still holds.
  player->Play();
  EXPECT_FLOAT_EQ(opacity->lastSetOpacity, 0.3f) << "within the cooldown";

  // Within 0.01 of the applied value: nothing, forced or not.
  Visuals().particle_opacity = 0.305f;
  // |0.305 - 0.3| = 0.005 is below the threshold, so even a forced refresh leaves the value; 0.32
  // is 0.02 away and goes through.
  opacity->Refresh(true);
  EXPECT_FLOAT_EQ(opacity->lastSetOpacity, 0.3f);
  Visuals().particle_opacity = 0.32f;
  opacity->Refresh(true);
  EXPECT_FLOAT_EQ(opacity->lastSetOpacity, 0.32f);
}

TEST_F(ParticleOpacityTest, TheCurves) {
  struct Case {
    ParticleOpacity::EOpacityCurve curve;
    float setting, applied;
  };
  // Worked through: OutCirc turns 0.5 into 1 - 0.5^3 = 0.875 and 0.2 into 1 - 0.8^3 = 0.488, and
  // the custom curve turns 0.5 into 0.5 * 0.5 = 0.25.
  const Case cases[] = {
      {ParticleOpacity::EOpacityCurve::Linear, 0.5f, 0.5f},
      {ParticleOpacity::EOpacityCurve::OutCirc, 0.5f, 0.875f},  // the cubic 1 - (1 - a)^3
      {ParticleOpacity::EOpacityCurve::OutCirc, 0.2f, 0.488f},
      {ParticleOpacity::EOpacityCurve::Custom, 0.5f, 0.25f},  // a * a
  };
  for (const Case& c : cases) {
    Visuals().particle_opacity = c.setting;
    // A new component for each case, so neither the cooldown nor the small-change threshold
    // carries over from the case before. It has no particles or meshes; lastSetOpacity alone shows
    // the result.
    GameObject* go = GameObject::Create("Curve");
    auto* opacity = go->AddComponent<ParticleOpacity>();
    opacity->opacityCurve = c.curve;
    // Set in the other cases too, which shows that the function is ignored unless the curve is
    // Custom: Linear stays at 0.5 instead of 0.25.
    opacity->customCurve = [](float a) { return a * a; };
    opacity->Refresh(true);
    EXPECT_NEAR(opacity->lastSetOpacity, c.applied, 1e-5f);
  }
  // Custom without a curve leaves the value as it is.
  GameObject* go = GameObject::Create("Curve");
  auto* opacity = go->AddComponent<ParticleOpacity>();
  opacity->opacityCurve = ParticleOpacity::EOpacityCurve::Custom;
  Visuals().particle_opacity = 0.7f;
  opacity->Refresh(true);
  EXPECT_FLOAT_EQ(opacity->lastSetOpacity, 0.7f);
}

TEST_F(ParticleOpacityTest, LargeAttacksAreMoreSeeThrough) {
  auto data = std::make_shared<WeaponData>();
  data->eWeapon = EWeapon::Axe;
  data->damage = 1;
  (void)data->Init();
  auto weapon = std::make_unique<WeaponBase>(data);
  GameObject* auraGo = GameObject::Create("Aura");
  auto* aura = auraGo->AddComponent<HeldAura>();
  aura->weaponBase = weapon.get();
  // Builds a weapon whose size multiplier is `size`: the flat modifier adds size - 1 to the
  // starting 1, so 6 is 1 + 5. The caller owns the weapon and has to keep it alive while the aura
  // points at it.
  auto sized = [&](float size) {
    auto w = std::make_unique<WeaponBase>(data);
    StatModifierList offer = {MakeStatModifier(EStat::SizeMultiplier, EStatModifyType::Flat, size - 1)};
    w->Upgrade(&offer);
    return w;
  };
  GameObject* go = GameObject::Create("Big");
  auto* opacity = go->AddComponent<ParticleOpacity>();
  opacity->useProjectileAutoOpacity = true;
  // There is no projectile here, so this flag lets the size come from the weapon of constantAttack
  // instead.
  opacity->useScaleWithoutProjectileData = true;
  opacity->constantAttack = aura;

  struct Case {
    float size;
    float factor;
  };
  // The factor stays 1 up to size 4, falls to 0.1 at size 8 and stays there. Size 6 is halfway: 1
  // - 0.9 * 0.5 = 0.55.
  for (const Case& c : {Case{1, 1}, Case{3.9f, 1}, Case{4, 1}, Case{6, 0.55f}, Case{8, 0.1f}, Case{20, 0.1f}}) {
    SCOPED_TRACE(c.size);
    std::unique_ptr<WeaponBase> w = sized(c.size);
    // The aura is given a plain pointer to a weapon that dies at the end of this pass; the next
    // pass, or the assignment after the loop, replaces it before the factor is asked for again.
    aura->weaponBase = w.get();
    EXPECT_NEAR(opacity->GetAutoOpacity(), c.factor, 1e-4f);
  }
  // Size 6 would give 0.55, so a result of 1 below shows that the rule did not apply. Each
  // condition is put back before the next one is tried, so they are tested one at a time.
  std::unique_ptr<WeaponBase> six = sized(6);
  aura->weaponBase = six.get();
  Visuals().particle_auto_opacity = 0;
  EXPECT_FLOAT_EQ(opacity->GetAutoOpacity(), 1) << "the automatic rule switched off";
  Visuals().particle_auto_opacity = 1;
  opacity->useProjectileAutoOpacity = false;
  EXPECT_FLOAT_EQ(opacity->GetAutoOpacity(), 1);
  opacity->useProjectileAutoOpacity = true;
  opacity->useScaleWithoutProjectileData = false;
  EXPECT_FLOAT_EQ(opacity->GetAutoOpacity(), 1) << "no projectile";
  opacity->useScaleWithoutProjectileData = true;
  aura->weaponBase = nullptr;
  EXPECT_FLOAT_EQ(opacity->GetAutoOpacity(), 1) << "no weapon";
}

TEST_F(ParticleOpacityTest, ASettingChangeForcesARestartOnTheNextUnpausedFrame) {
  Visuals().particle_opacity = 1;
  ParticleOpacity* opacity = Effect(true);
  // At 50 particles a second, 10 frames (a sixth of a second) are enough to emit some to look at.
  Frames(10);
  EXPECT_GT(ps->particleCount(), 0);
  const float bornBefore = ps->particles()[0].startColor.a;
  EXPECT_FLOAT_EQ(bornBefore, 0.8f);

  Visuals().particle_opacity = 0.5f;
  CurrentSettings::A_SettingUpdated.Raise("particle_auto_opacity", std::any(1), std::any(0));
  EXPECT_FALSE(opacity->queueRefreshForce) << "the automatic switch alone refreshes nothing";
  // Raising the event just sets the queue flag; the alphas change when a frame handles it.
  CurrentSettings::A_SettingUpdated.Raise("particle_opacity", std::any(1.0f), std::any(0.5f));
  EXPECT_TRUE(opacity->queueRefreshForce);
  MyTime::Pause();
  Frames(3);
  EXPECT_TRUE(opacity->queueRefreshForce) << "waits while the game is paused";
  EXPECT_FLOAT_EQ(ps->main.startColor.a, 0.8f);
  MyTime::Unpause();
  // Fewer than 20 frames have passed since the first refresh, so the one-second cooldown would
  // still block a plain refresh. The forced one goes through: 0.8 * 0.5 = 0.4.
  Frames(1);
  EXPECT_FALSE(opacity->queueRefreshForce);
  EXPECT_FLOAT_EQ(ps->main.startColor.a, 0.4f);
  EXPECT_TRUE(ps->isPlaying()) << "stopped and played again";

  // Destroyed, it leaves the settings event.
  const int listeners = CurrentSettings::A_SettingUpdated.Count();
  // The count is compared after one more frame, so that the destruction has been carried out. A
  // listener left behind would be called for an object that is gone.
  engine::Destroy(&opacity->gameObject());
  Frames(1);
  EXPECT_EQ(CurrentSettings::A_SettingUpdated.Count(), listeners - 1);
}

}  // namespace
