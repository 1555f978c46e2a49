// Our effect data: it loads, every template the hub and the pools read is made, and the check
// refuses data that could not work (a hit effect that never goes back, a broken value).
#include "run/stage/effect_templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "combat/aura_attacks.h"
#include "combat/combat_explosion.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_templates.h"
#include "core/data/stat_modifier.h"
#include "core/data/weapon_data.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy_spawn_particles.h"
#include "enemies/enemy_special_attack.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/render/render.h"
#include "fx/audio/audio_spam_filter.h"
#include "fx/audio/random_sfx.h"
#include "fx/effect_manager.h"
#include "fx/effect_player.h"
#include "fx/explosions.h"
#include "fx/particle_opacity.h"
#include "fx/shrine_spawn_animation.h"
#include "fx/world_animation.h"
#include "interactables/interactable_desert_grave.h"
#include "progression/saves/save_manager.h"
#include "run/pools/pool_manager.h"
#include "support/run_fixture.h"
#include "ui/menus/current_settings.h"
#include "world/desert_storm.h"
#include "world/world_volumes.h"

namespace {

// The loaded effect data and the templates made from it are static, so every test drops them
// before the base fixture shuts down.
class EffectTemplatesTest : public testsupport::RunTest {
 protected:
  void TearDown() override {
    EffectTemplates::Clear();
    RunTest::TearDown();
  }
};

TEST_F(EffectTemplatesTest, OurDataMakesEveryTemplateTheStageReads) {
  // Shaders go first because the checks below read shader names and the cull mode from the
  // finished materials.
  ASSERT_TRUE(engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders"));
  ASSERT_TRUE(EffectTemplates::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"));
  auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  // Fills the template fields of the hub and the pools from the loaded data, so Load has to
  // succeed before it.
  EffectTemplates::Dress(*hub, *pools);
  // Filled in by what Dress asked for, so it means something only after that call. Comparing with
  // an empty list, rather than calling empty(), makes a failure print the missing names.
  EXPECT_EQ(EffectTemplates::MissingNames(), std::vector<std::string>{}) << "the stage asks for templates our data lacks";

  // Goes over the addresses of the fields, so the handles are examined in place. These four
  // effects are played through an EffectPlayer, which needs its particle system.
  for (auto* t : {&hub->playerDamage, &hub->mirrorFx, &hub->zapEffect, &hub->electricPlugFx}) {
    ASSERT_TRUE(*t);
    EffectPlayer* player = (*t)->GetComponent<EffectPlayer>();
    ASSERT_NE(player, nullptr) << (*t)->name();
    EXPECT_NE(player->ps.get(), nullptr) << (*t)->name();
  }
  for (auto* t : {&hub->playerLandHard, &hub->magnetFx, &hub->americanExplosionEffectStart, &hub->americanExplosionEffect,
                  &pools->critEffectPrefab, &pools->megaCritFx, &pools->executeFx, &pools->bloodmark,
                  &pools->footstepPrefab})
    ASSERT_TRUE(*t);
  EXPECT_NE(hub->americanExplosionEffect->GetComponent<CombatExplosion>(), nullptr);
  ASSERT_TRUE(pools->defaultHitPrefab);
  AttackHit* hit = pools->defaultHitPrefab->GetComponent<AttackHit>();
  ASSERT_NE(hit, nullptr);
  // A hit goes back to its pool by its timeout, so zero would leave it out for good; the loader
  // refuses such data as well.
  EXPECT_GT(hit->timeout, 0);
  ASSERT_TRUE(pools->warningSphere && pools->warningTube);
  EXPECT_NE(pools->warningSphere->GetComponent<CircleWarning>()->filler.get(), nullptr);
  EXPECT_NE(pools->warningTube->GetComponent<TubeWarning>()->ps.get(), nullptr);
  ASSERT_TRUE(pools->enemySpawnFxPrefab);
  EXPECT_NE(pools->enemySpawnFxPrefab->GetComponent<EnemySpawnParticles>()->ps.get(), nullptr);
  ASSERT_TRUE(hub->desertStormFx);
  EXPECT_NE(hub->desertStormFx->GetComponent<DesertStorm>(), nullptr);
  ASSERT_TRUE(hub->lanternExplosion);
  EXPECT_NE(hub->lanternExplosion->GetComponent<engine::MeshRenderer>(), nullptr) << "a sphere needs its renderer";
  EXPECT_EQ(hub->lanternExplosion->GetComponent<engine::MeshRenderer>()->sharedMaterial()->shader()->name(),
            "Quillrun/Explosion");
  // The count is asserted first, as the loop below would pass on an empty list.
  ASSERT_EQ(hub->desertGraves.size(), 3u);
  for (const auto& grave : hub->desertGraves) {
    EXPECT_NE(grave->GetComponent<InteractableDesertGrave>(), nullptr);
    EXPECT_NE(grave->GetComponent<ShrineSpawnAnimation>(), nullptr) << "a grave must be able to rise";
  }
  // These are checked for presence only; what they are built from is not looked at here.
  for (auto* t : {&hub->monkeCage, &hub->monkeCageKey, &hub->bushQuest, &hub->banditQuest, &hub->boomboxQuest,
                  &hub->presentQuest, &hub->frogQuest1, &hub->frogQuest2, &hub->frogQuest3, &hub->tornado,
                  &hub->chestPickup, &hub->stealItemWui, &hub->giveItemWui, &hub->luckTomeQuest})
    EXPECT_TRUE(*t);
  // The challenges' looks: the blind sphere keeps to the player and is seen from inside; the lava
  // is a water object with its lava look and the zone that burns enemies.
  ASSERT_TRUE(hub->blindSphere);
  EXPECT_NE(hub->blindSphere->GetComponent<CameraParticles>(), nullptr);
  auto* sphereLook = hub->blindSphere->GetComponentInChildren<engine::MeshRenderer>(true);
  ASSERT_NE(sphereLook, nullptr);
  EXPECT_EQ(sphereLook->sharedMaterial()->shader()->cull(), 2) << "both faces: the camera is inside it";
  ASSERT_TRUE(hub->floorIsLava);
  auto* water = hub->floorIsLava->GetComponent<Water>();
  ASSERT_NE(water, nullptr);
  // The upper water, the lava material and the kill zone are what the switch from water to lava
  // needs. The zone has to start inactive, or plain water would burn enemies.
  EXPECT_TRUE(water->waterUpper && water->lavaMaterial && water->killZone);
  EXPECT_FALSE(water->killZone->activeSelf()) << "it burns once switched to lava";
}

// Which of our templates follow the particle-opacity setting, and which of them also fade by the
// size rule: the aura weapons' standing attacks, sized by their own aura.
// Every warning draws with the material the warning-colour setting paints (the circle's ring with
// its copy that shows the ThinCircle picture): a stage made after the choice shows it at once, and
// a later choice reaches the warnings already placed.
TEST_F(EffectTemplatesTest, TheWarningsShareTheMaterialTheWarningColourPaints) {
  ASSERT_TRUE(engine::Shader::LoadDirectory(std::string(QUILLRUN_SOURCE_DIR) + "/content/shaders"));
  ASSERT_TRUE(EffectTemplates::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"));
  testsupport::TestSaves saves;
  CFVisualsSettings& visuals = saves.saves.config->cfVisualsSettings;
  // Set before the settings object and the templates exist, to cover a stage that is made after
  // the player's choice.
  visuals.warning_color = static_cast<int32_t>(EHpBarColor::Yellow);
  CurrentSettings* applier = engine::GameObject::Create("Settings")->AddComponent<CurrentSettings>();
  auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  // After this the settings object must hold the very materials the warnings draw with, since it
  // paints those and not the renderers.
  EffectTemplates::Dress(*hub, *pools);

  engine::Material* shared = applier->warningMaterial.get();
  engine::Material* ring = applier->warningRingMaterial.get();
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(shared->shader()->name(), "Quillrun/Warning");
  EXPECT_EQ(ring->shader()->name(), "Quillrun/Warning");
  // The ring needs a material of its own because the picture is stored in the material. The price
  // is that every colour change has to be painted on two materials.
  engine::Texture* circle = ring->GetTexture("_MainTex");
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->name(), "ThinCircle");
  EXPECT_EQ(circle->width(), 64);
  EXPECT_EQ(circle->height(), 64);
  ASSERT_TRUE(pools->warningSphere && pools->warningTube);
  std::vector<std::string> drawn;
  for (engine::GameObject* t : {pools->warningSphere.get(), pools->warningTube.get()})
    for (engine::MeshRenderer* r : t->GetComponentsInChildren<engine::MeshRenderer>(true)) {
      const bool isRing = r->gameObject().name() == "Ring";
      // Compares identity, not looks: a renderer with a private copy of the right colour would
      // pass by eye but miss the next colour change.
      EXPECT_EQ(r->sharedMaterial(), isRing ? ring : shared) << r->gameObject().name();
      drawn.push_back(r->gameObject().name());
    }
  // Two renderers come from the sphere and one from the tube. The count also keeps the loop from
  // passing when it finds none.
  EXPECT_EQ(drawn.size(), 3u) << "the disc, its ring and the bar";
  // Red, green and blue must match the colour table exactly, while alpha is 0.5 whatever the
  // colour, so warnings stay see-through.
  auto expectColour = [&](EHpBarColor colour) {
    const engine::Color want = MyColorUtility::GetWarningColor(colour);
    for (engine::Material* m : {shared, ring}) {
      const engine::Color got = m->GetColor("_MainColor");
      EXPECT_EQ(got.r, want.r) << m->name();
      EXPECT_EQ(got.g, want.g) << m->name();
      EXPECT_EQ(got.b, want.b) << m->name();
      EXPECT_EQ(got.a, 0.5f) << m->name();
    }
  };
  expectColour(EHpBarColor::Yellow);
  // Goes through the same entry as a change in the settings menu, with the templates already made.
  // The second check uses the same two material pointers, so it passes only if they were painted
  // in place.
  applier->BetterUpdateCfSettings("warning_color", static_cast<int32_t>(EHpBarColor::Magenta), visuals);
  expectColour(EHpBarColor::Magenta);
  // The signal is static; without this, listeners from this test's objects would still be called
  // in later tests.
  CurrentSettings::A_SettingUpdated.Clear();
}

// Checks that the listed templates carry exactly one opacity rule, that only the two aura attacks
// fade by size, and that a copied aura follows its own attack.
TEST_F(EffectTemplatesTest, OurTemplatesCarryTheirOpacityRule) {
  testsupport::TestSaves saves;
  ASSERT_TRUE(EffectTemplates::Load(std::string(QUILLRUN_SOURCE_DIR) + "/content"));
  auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  EffectTemplates::Dress(*hub, *pools);
  // Weapon templates outlive a stage and are dressed again with the next one, which must find the
  // existing rule instead of adding another.
  EffectTemplates::Dress(*hub, *pools);  // a second stage

  // `sizeRule` tells whether the template also fades by its size, on top of the opacity setting.
  struct Case {
    const char* name;
    engine::GameObject* made;
    bool sizeRule;
  };
  const Case cases[] = {
      {"playerDamage", hub->playerDamage.get(), false},
      {"zap", hub->zapEffect.get(), false},
      {"exploderBlast", hub->americanExplosionEffect.get(), false},
      {"crit", pools->critEffectPrefab.get(), false},
      {"footstep", pools->footstepPrefab.get(), false},
      {"attacks/Aura", WeaponTemplates::Find("attacks/Aura"), true},
      {"attacks/Frostwalker", WeaponTemplates::Find("attacks/Frostwalker"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.made, nullptr);
    const std::vector<ParticleOpacity*> rules = c.made->GetComponents<ParticleOpacity>();
    ASSERT_EQ(rules.size(), 1u) << "one rule, also after a second dressing";
    const ParticleOpacity& rule = *rules[0];
    EXPECT_TRUE(rule.subscribeToOpacityChange);
    EXPECT_EQ(rule.useProjectileAutoOpacity, c.sizeRule);
    // Either list is enough; the check fails only when both are empty, which would leave a rule
    // without effect.
    EXPECT_FALSE(rule.particleSystems.empty() && rule.meshRenderer.empty()) << "it has something to fade";
    if (c.sizeRule) {
      // An aura has no projectile data to take a size from, so the rule has to read the scale from
      // the attack on the same object.
      EXPECT_TRUE(rule.useScaleWithoutProjectileData);
      EXPECT_EQ(rule.constantAttack.get(), c.made->GetComponent<ConstantAttack>());
    }
  }

  // A copy of the aura sized 6 by its weapon gets half the reduction.
  auto data = std::make_shared<WeaponData>();
  data->eWeapon = EWeapon::Aura;
  data->damage = 1;
  (void)data->Init();
  WeaponBase weapon(data);
  // A flat 5 on top of the base size of 1 gives the 6 that the opacity is worked out from.
  StatModifierList offer = {MakeStatModifier(EStat::SizeMultiplier, EStatModifyType::Flat, 5)};
  weapon.Upgrade(&offer);
  engine::GameObject* copy = engine::Instantiate(*WeaponTemplates::Find("attacks/Aura"));
  ParticleOpacity* rule = copy->GetComponent<ParticleOpacity>();
  // Instantiate has to redirect the reference to the copy. If it still pointed at the template,
  // the next line would hand this weapon to the template itself.
  ASSERT_EQ(rule->constantAttack.get(), copy->GetComponent<ConstantAttack>()) << "its own aura, not the template's";
  rule->constantAttack->weaponBase = &weapon;
  // Half the reduction takes 0.45 off full opacity and leaves 0.55; the whole reduction would take
  // off 0.9 and leave 0.1.
  EXPECT_NEAR(rule->GetAutoOpacity(), 0.55f, 1e-4f);
  // `weapon` is a local of this test while the copy lives on in the scene, so the pointer is
  // cleared before it would dangle.
  rule->constantAttack->weaponBase = nullptr;
}

// Feeds small documents with one fault each to the loader and expects a refusal whose message
// names the fault.
TEST_F(EffectTemplatesTest, TheCheckRefusesDataThatCannotWork) {
  struct Case {
    const char* what;
    const char* text;
    const char* reason;
  };
  // `reason` is a fragment looked for in the message, so the wording around it may change. The
  // rows also mark the limits: a timeout of 0 is refused just like -1, and a stage must be a whole
  // number that is not negative, so both 0.5 and -1 fail.
  const Case cases[] = {
      {"a hit that never times out", R"({"bursts": {"hit": {"timeout": 0}}})", "timeout must be positive"},
      {"a negative timeout", R"({"bursts": {"hit": {"timeout": -1}}})", "timeout must be positive"},
      {"a colour that is none", R"({"looks": {"tornado": {"color": "red"}}})", "not a colour"},
      {"an unknown shape", R"({"looks": {"tornado": {"shape": "Torus"}}})", "unknown value"},
      {"a short range", R"({"bursts": {"crit": {"speed": [1]}}})", "expected 2 numbers"},
      {"a statue without its character", R"({"characterStatues": [{"boss": "Treant"}]})",
       "a statue needs its character"},
      {"a statue without its boss", R"({"characterStatues": [{"character": "Ninja"}]})",
       "a statue needs its boss"},
      {"a statue of an unknown character",
       R"({"characterStatues": [{"character": "Nobody", "boss": "Treant"}]})", "unknown value"},
      {"a statue on half a stage",
       R"({"characterStatues": [{"character": "Ninja", "boss": "Treant", "stage": 0.5}]})",
       "expected a stage index"},
      {"the skeleton king's statue without its boss", R"({"skeletonKingStatue": {"map": "Forest"}})",
       "a statue needs its boss"},
      {"the skeleton king's statue summoning no known enemy", R"({"skeletonKingStatue": {"boss": "Nobody"}})",
       "unknown value"},
      {"the skeleton king's statue on a negative stage",
       R"({"skeletonKingStatue": {"boss": "SkeletonKing", "stage": -1}})", "expected a stage index"},
      {"not JSON", R"({"bursts": )", ""},
  };
  for (const Case& c : cases) {
    // Adds the row's description to a failure, since the rows share the same assertions.
    SCOPED_TRACE(c.what);
    engine::Status st = EffectTemplates::LoadText(c.text);
    ASSERT_FALSE(st);
    EXPECT_NE(st.message().find(c.reason), std::string::npos) << st.message();
    // Data must not be kept half loaded: a refusal anywhere in the document leaves the templates
    // unloaded.
    EXPECT_FALSE(EffectTemplates::loaded()) << "a refused file loads nothing";
  }
}

// Every sound and shake our data names is there: the clip in content/audio and the preset in
// camera_shakes.json; made with them, the templates carry their sound and their shakes.
TEST_F(EffectTemplatesTest, OurSoundsAndShakesExistAndTheTemplatesCarryThem) {
  // Reads effects.json directly rather than through EffectTemplates, so a missing file is reported
  // with the entry and key that name it.
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  auto text = engine::FileSystem::Current().ReadAll(content + "/data/effects.json");
  ASSERT_TRUE(text);
  auto doc = engine::json::Parse(*text, "effects.json");
  ASSERT_TRUE(doc);
  int sounds = 0, shakes = 0;
  for (const char* section : {"bursts", "looks"})
    for (const auto& [name, v] : doc->Find(section)->Members()) {
      // All three sound keys are optional; an entry without them is skipped and not counted.
      for (const char* key : {"sound", "enemySound", "wallSound"})
        if (const engine::json::Value* clip = v.Find(key)) {
          ++sounds;
          // The data gives bare clip names: a clip called "boom" would have to exist as
          // content/audio/boom.ogg.
          EXPECT_TRUE(std::filesystem::exists(content + "/audio/" + clip->AsString() + ".ogg")) << name << "." << key;
        }
      if (const engine::json::Value* shake = v.Find("shake")) {
        ++shakes;
        ASSERT_TRUE(engine::CameraShakePreset::LoadAll(content + "/data/camera_shakes.json"));
        EXPECT_NE(engine::CameraShakePreset::Find(shake->AsString()), nullptr) << name << ".shake";
      }
    }
  // Without these counts the loop would also pass if the keys were renamed and nothing was looked
  // up.
  EXPECT_GT(sounds, 0);
  EXPECT_GT(shakes, 0);

  // Presets and clips are loaded before the templates, because the names in the data are resolved
  // to them while the templates are made.
  ASSERT_TRUE(engine::CameraShakePreset::LoadAll(content + "/data/camera_shakes.json"));
  ASSERT_GT(engine::Audio::LoadClipFolder(content + "/audio"), 0);
  ASSERT_TRUE(EffectTemplates::Load(content));
  auto* pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  auto* hub = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
  EffectTemplates::Dress(*hub, *pools);
  // From here on the finished templates are checked: a name that exists on disk is of no use if
  // the template does not carry it.
  EXPECT_NE(hub->playerDamage->GetComponent<EffectPlayer>()->randomSfx.get(), nullptr);
  EXPECT_NE(pools->critEffectPrefab->GetComponent<AudioSpamFilter>(), nullptr) << "pooled: filtered on enable";
  AttackHit* hit = pools->defaultHitPrefab->GetComponent<AttackHit>();
  // Both sounds must be there and must differ, so that hitting an enemy can be told from hitting a
  // wall.
  EXPECT_TRUE(hit->enemyHitSfx && hit->wallHitSfx && hit->enemyHitSfx != hit->wallHitSfx);
  EXPECT_TRUE(hub->lanternExplosion->GetComponent<LanternExplosion>()->shakePreset);
  // The rising animation of each grave carries its own shake preset, so one dressed grave does not
  // vouch for the others.
  for (const auto& grave : hub->desertGraves) EXPECT_TRUE(grave->GetComponent<ShrineSpawnAnimation>()->shakePreset);
  EXPECT_NE(hub->playerDamage->GetComponent<ParticleOpacity>(), nullptr) << "the opacity rule";
}

}  // namespace
