/*
 * Checks when scene loads take effect, which objects survive them and in what order callbacks run.
 * The fixture registers two scenes, whose builders create Marker components, and a sceneLoaded
 * listener; markers and listener all append to one shared log, so a single comparison shows their
 * relative order. Tests boot into "Menu", request a load and step frames by hand, because a
 * requested load is carried out by a later frame and not by the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Handle;
using engine::LoadSceneMode;
using engine::Scene;
using engine::SceneManager;

// Shared by the markers and the scene listener. It is emptied before each test, and again within a
// test wherever earlier entries would blur the sequence under check.
std::vector<std::string> g_log;

struct Marker : Component {
  int value = 0;  // set by the scene builder; Awake must already see it
  void Awake() override { g_log.push_back(name() + ".Awake(" + std::to_string(value) + ")"); }
  void OnEnable() override { g_log.push_back(name() + ".OnEnable"); }
  void Start() override { g_log.push_back(name() + ".Start"); }
  void OnDestroy() override { g_log.push_back(name() + ".OnDestroy"); }
};

class ScenesTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    // The override hides the base version, so it has to be called by hand, and it comes before
    // anything is registered with the engine.
    EngineTest::SetUp();
    g_log.clear();
    // The builder runs when the scene is loaded, not here. It sets `value` after AddComponent has
    // returned, so Awake can see 1 only if waking is held back until the builder is done.
    SceneManager::Register("Menu", [] { GameObject::Create("MenuRoot")->AddComponent<Marker>()->value = 1; });
    SceneManager::Register("Stage", [] {
      GameObject::Create("First")->AddComponent<Marker>()->value = 7;
      auto* second = GameObject::Create("Second");
      second->AddComponent<Marker>()->value = 8;
      GameObject::Create("Child", &second->transform())->AddComponent<Marker>()->value = 9;
    });
    SceneManager::sceneLoaded.AddLambda([](Scene s, LoadSceneMode mode) {
      g_log.push_back("loaded " + s.name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
    });
  }
};

TEST_F(ScenesTest, LoadTakesEffectAtTheEndOfTheFrameAndKeepsOnlyPersistentObjects) {
  // Boot makes the first scene active before it returns; no frame has to run first.
  ASSERT_TRUE(Engine::Boot("Menu"));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
  // A handle and not a plain pointer, because the object will be destroyed by the load and is
  // asked about afterwards.
  Handle<GameObject> menuRoot = GameObject::Find("MenuRoot");
  auto* keeper = GameObject::Create("Keeper");
  keeper->AddComponent<Marker>();
  // Only the root is marked. KeeperChild is created below it afterwards and survives the load
  // through its parent.
  engine::DontDestroyOnLoad(keeper);
  auto* child = GameObject::Create("KeeperChild", &keeper->transform());
  // Lets the pending Start calls of the Menu markers and Keeper happen now, so they do not appear
  // in the log of the load.
  Engine::RunFrame(1.0 / 60);
  g_log.clear();

  ASSERT_TRUE(SceneManager::LoadScene("Stage"));
  EXPECT_TRUE(menuRoot);  // nothing happens before the end of the frame
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
  Engine::RunFrame(1.0 / 60);

  EXPECT_FALSE(menuRoot);
  EXPECT_TRUE(keeper->IsAlive());
  EXPECT_TRUE(child->IsAlive());
  EXPECT_TRUE(keeper->persistent());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Stage");
  EXPECT_EQ(GameObject::Find("First")->scene(), SceneManager::GetActiveScene());
  // Builder first, then Awake/OnEnable in creation order with the built values, then the
  // listeners; Start waits for the next frame.
  EXPECT_EQ(g_log, (std::vector<std::string>{"MenuRoot.OnDestroy", "First.Awake(7)", "First.OnEnable",
                                             "Second.Awake(8)", "Second.OnEnable", "Child.Awake(9)",
                                             "Child.OnEnable", "loaded Stage single"}));
  g_log.clear();
  Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"First.Start", "Second.Start", "Child.Start"}));
}

TEST_F(ScenesTest, AdditiveLoadKeepsTheLoadedScenesAndTheActiveOne) {
  ASSERT_TRUE(Engine::Boot("Menu"));
  SceneManager::LoadScene("Stage", LoadSceneMode::Additive);
  Engine::RunFrame(1.0 / 60);
  EXPECT_NE(GameObject::Find("MenuRoot"), nullptr);
  EXPECT_NE(GameObject::Find("First"), nullptr);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
  // The listener's entry is the last one after the load frame, since the new objects' Start calls
  // have not run yet.
  EXPECT_EQ(g_log.back(), "loaded Stage additive");
}

TEST_F(ScenesTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  ASSERT_TRUE(Engine::Boot("Menu"));
  // Brings the frame count to 2, so the request falls between frames 2 and 3 and the frame numbers
  // in the table below hold.
  Engine::RunFrames(2);
  auto op = SceneManager::LoadSceneAsync("Stage");
  ASSERT_TRUE(op);
  op->allowSceneActivation = false;
  EXPECT_EQ(op->progress(), 0.0f);
  // One sample taken after each frame, so the whole course of the load can be compared with a
  // table.
  struct Row {
    int frame;
    float progress;
    bool done;
    const char* active;
  };
  std::vector<Row> seen;
  bool callbackRan = false;
  op->OnCompleted([&](engine::AsyncOperation&) { callbackRan = true; });
  for (int i = 0; i < 6; ++i) {
    // The first pass of the loop runs frame 3, so i == 3 is the pass that runs frame 6.
    if (i == 3) op->allowSceneActivation = true;  // before frame 6
    Engine::RunFrame(1.0 / 60);
    // The scene's name is stored as a string literal, because a pointer into the string from
    // name() might not outlive this statement.
    seen.push_back({engine::Time::frameCount(), op->progress(), op->isDone(),
                    SceneManager::GetActiveScene().name() == "Stage" ? "Stage" : "Menu"});
  }
  // Requested after frame 2: 0.9 from frame 3, held on 3-5, activated at the end of frame 6,
  // done on frame 7.
  const std::vector<Row> expected = {{3, 0.9f, false, "Menu"}, {4, 0.9f, false, "Menu"}, {5, 0.9f, false, "Menu"},
                                     {6, 0.9f, false, "Stage"}, {7, 1.0f, true, "Stage"},  {8, 1.0f, true, "Stage"}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].frame, expected[i].frame);
    EXPECT_FLOAT_EQ(seen[i].progress, expected[i].progress) << "frame " << seen[i].frame;
    EXPECT_EQ(seen[i].done, expected[i].done) << "frame " << seen[i].frame;
    // Compares the text, as the two pointers need not be equal even for the same name.
    EXPECT_STREQ(seen[i].active, expected[i].active) << "frame " << seen[i].frame;
  }
  EXPECT_TRUE(callbackRan);
}

TEST_F(ScenesTest, UnknownScenesAndNonRootPersistenceAreRefused) {
  testsupport::LogCapture log;
  // Each way of loading reports an unknown scene in its own form: a status with a message that
  // names the scene, a null operation, and false from Boot.
  auto status = SceneManager::LoadScene("Nowhere");
  EXPECT_FALSE(status);
  EXPECT_NE(status.message().find("Nowhere"), std::string::npos);
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_FALSE(Engine::Boot("Nowhere"));

  auto* root = GameObject::Create("Root");
  auto* child = GameObject::Create("Child", &root->transform());
  engine::DontDestroyOnLoad(child);
  // The request for a child is refused with a log entry and changes nothing, so the child still
  // goes with its scene.
  EXPECT_FALSE(child->persistent());
  EXPECT_TRUE(log.Contains("only works for root objects"));
}

TEST_F(ScenesTest, StartupHooksRunAroundTheFirstScene) {
  std::vector<std::string> order;
  // The later phase is registered first on purpose: the expected order can then come only from the
  // phases and not from the order of registration.
  Engine::AddStartupHook(engine::StartupPhase::AfterSceneLoad,
                         [&] { order.push_back(GameObject::Find("MenuRoot") ? "after: scene there" : "after: empty"); });
  Engine::AddStartupHook(engine::StartupPhase::BeforeSceneLoad,
                         [&] { order.push_back(GameObject::Find("MenuRoot") ? "before: scene there" : "before: empty"); });
  ASSERT_TRUE(Engine::Boot("Menu"));
  EXPECT_EQ(order, (std::vector<std::string>{"before: empty", "after: scene there"}));
}

}  // namespace
