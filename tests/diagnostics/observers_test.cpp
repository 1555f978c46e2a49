// The two passive observers on a small enemy stage and over the save manager: the dissolve
// observer watches the first death whose enemy dissolves and no other, and fails a dissolve drawn
// with an instanced material; the ghost save observer reports "a_scythe" once the saves have
// loaded and at each progression save, also one made before they loaded.
#include "diagnostics/standalone/observers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/enemy_dissolve.h"
#include "enemies/enemy_stage.h"
#include "engine/render/render.h"
#include "progression/saves/save_manager.h"
#include "support/engine_fixture.h"

namespace {

using enemytest::EnemyStageTest;

std::vector<std::string> With(const testsupport::LogCapture& log, std::string_view fragment) {
  std::vector<std::string> out;
  for (const std::string& line : log.lines)
    if (line.find(fragment) != std::string::npos) out.push_back(line);
  return out;
}

class DissolveObserverTest : public EnemyStageTest {
 protected:
  void SetUp() override {
    EnemyStageTest::SetUp();
    observer =
        engine::GameObject::Create("enemy dissolve observer")->AddComponent<AndroidEnemyDissolveObserver>();
    Frames(1);
  }
  // Risen, named, with a dissolve material of its own (the stage's template has none).
  Enemy* Dissolving(const char* name, engine::Vector3 at) {
    Enemy* e = Risen(at);
    if (!e || !e->dissolve) return nullptr;
    e->gameObject().SetName(name);
    engine::Material* m = engine::Material::Create(static_cast<engine::Shader*>(nullptr));
    m->SetName(std::string(name) + "Dissolve");
    e->dissolve->dissolveMaterial = m;
    return e;
  }
  AndroidEnemyDissolveObserver* observer = nullptr;
  testsupport::LogCapture log;
};

TEST_F(DissolveObserverTest, TheFirstDissolvingDeathIsObservedOnceAndLaterDeathsAreNot) {
  Enemy* plain = Dissolving("plain", {4, 0, 0});
  Enemy* first = Dissolving("first", {-4, 0, 0});
  Enemy* second = Dissolving("second", {0, 0, 4});
  ASSERT_TRUE(plain && first && second);
  // A death without a dissolve component is ignored.
  engine::Handle<EnemyDissolve> kept = plain->dissolve;
  plain->dissolve = nullptr;
  plain->Kill("test");
  Frames(2);
  EXPECT_FALSE(observer->observing);
  plain->dissolve = kept;

  first->Kill("test");
  second->Kill("test");  // while the first is observed
  Seconds(1);
  const auto lines = With(log, "Enemy dissolve observer");
  ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
  EXPECT_NE(lines[0].find("I Enemy dissolve observer PASS: enemy=first, sourceMaterial=firstDissolve"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("instancing=False"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("maxAmount=1.0"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("finished=True, active=False"), std::string::npos) << lines[0];
  EXPECT_TRUE(observer->completed);

  Enemy* later = Dissolving("later", {0, 0, -4});
  later->Kill("test");
  Seconds(1);
  EXPECT_EQ(With(log, "Enemy dissolve observer").size(), 1u) << "one observation per process";
}

TEST_F(DissolveObserverTest, AnInstancedDissolveMaterialFails) {
  Enemy* e = Dissolving("instanced", {});
  ASSERT_TRUE(e);
  e->dissolve->dissolveMaterial->SetEnableInstancing(true);
  e->Kill("test");
  Seconds(1);
  const auto lines = With(log, "Enemy dissolve observer");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("observer FAIL:"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("instancing=True"), std::string::npos) << lines[0];
}

class GhostSaveObserverTest : public testsupport::EngineTest {
 protected:
  void TearDown() override {
    SaveManager::Instance = nullptr;
    SaveManager::loaded = false;
    EngineTest::TearDown();
  }
  SaveManager saves;
  testsupport::LogCapture log;
};

TEST_F(GhostSaveObserverTest, ItReportsTheScytheWhenTheSavesLoadAndAtEverySave) {
  SaveManager::Instance = nullptr;
  SaveManager::loaded = false;
  engine::GameObject::Create("Ghost save observer")->AddComponent<AndroidGhostSaveObserver>();
  engine::Engine::RunFrames(3, 1.0 / 60);
  SaveManager::A_ProgressionSaved.Raise();  // a save before the load still gets its line
  EXPECT_TRUE(log.Contains("I Ghost save observer: progression saved, scythe=False"));
  EXPECT_FALSE(log.Contains("loaded"));
  SaveManager::Instance = &saves;
  saves.progression = std::make_shared<ProgressionSaveFile>();
  SaveManager::loaded = true;
  engine::Engine::RunFrames(2, 1.0 / 60);
  EXPECT_EQ(With(log, "Ghost save observer: loaded scythe=False").size(), 1u);
  engine::Engine::RunFrames(10, 1.0 / 60);
  EXPECT_EQ(With(log, "loaded").size(), 1u) << "the loaded line comes once";
  EXPECT_EQ(log.Errors(), 0);
}

TEST_F(GhostSaveObserverTest, SavesThatNeverLoadGiveTheErrorLineOnce) {
  SaveManager::Instance = nullptr;
  SaveManager::loaded = false;
  engine::GameObject::Create("Ghost save observer")->AddComponent<AndroidGhostSaveObserver>();
  engine::Engine::RunFrames(static_cast<int>(AndroidGhostSaveObserver::deadline * 10) + 20, 0.1);
  EXPECT_EQ(With(log, "E Ghost save observer: progression unavailable").size(), 1u);
}

}  // namespace
