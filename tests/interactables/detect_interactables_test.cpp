/*
 * Lets a detector on a player look for usable objects around it, and checks which one it hovers,
 * how the prompt behaves and when a use is allowed. A hover is chosen while frames run and then
 * kept in a handle, which TryInteract() reads. The prompt and the outline follow the hover, with
 * the prompt's scale driven by the game clock. Using an object passes through the HUD and player
 * conditions first and ends with a static event that carries the object and its result. Objects
 * must be placed and their transforms synchronised before a frame can find them.
 */
#include "interactables/detect_interactables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "interactables/base_interactable.h"
#include "support/run_fixture.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/ui_manager.h"

namespace {

// An interactable under the test's control: it can refuse, count its uses, change its prompt or
// destroy itself while being used.
class Usable : public BaseInteractable {
 public:
  bool usable = true;
  bool destroyOnUse = false;
  int uses = 0;
  std::string prompt = "USE";
  bool Interact() override {
    ++uses;
    // After this call the object no longer exists, so nothing but the constant may be returned;
    // reading a member here would be an error.
    if (destroyOnUse) engine::DestroyImmediate(gameObject());
    return true;
  }
  std::string GetInteractString() override { return prompt; }
  bool CanInteract() override { return usable; }
};

// Step in seconds for the frames: 10 frames are 0.2 s and 16 frames are 0.32 s.
constexpr double kStep = 0.02;

// A detector at the origin with its prompt (text under a prompt root under a canvas object that
// starts as the player's child), and interactables placed around it.
class DetectTest : public testsupport::RunTest {
 protected:
  // The tag is added only when it is missing, since tags may already exist when the next test
  // starts. The prompt root begins inactive and is shown by the first hover.
  void SetUp() override {
    RunTest::SetUp();
    DriveClock();
    if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
    player = engine::GameObject::Create("Player");
    engine::GameObject* canvas = engine::GameObject::Create("PromptCanvas", &player->transform());
    engine::GameObject* root = engine::GameObject::Create("Prompt", &canvas->transform());
    root->SetActive(false);
    text = engine::ui::CreateChild<engine::Label>(root->transform(), "Text");
    detector = player->AddComponent<DetectInteractables>();
    detector->uiParent = &root->transform();
    detector->t_interact = text;
  }

  // A usable object whose collider (a sphere of radius 0.5) has its closest point at `distance`
  // from the origin along x (or z for `sideways`).
  Usable* Place(float distance, bool sideways = false, bool tagged = true) {
    engine::GameObject* go = engine::GameObject::Create("Usable");
    if (tagged) go->SetTag("Interactable");
    // The centre lies one radius further out, so a distance of 2 puts it at 2.5 and the nearest
    // point of the sphere at 2.
    const float c = distance + 0.5f;
    go->transform().SetPosition(sideways ? engine::Vector3(0, 0, c) : engine::Vector3(c, 0, 0));
    go->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    // Physics must learn the new position before the next overlap query, otherwise the object
    // would be looked for where it was created.
    engine::Physics::SyncTransforms();
    return go->AddComponent<Usable>();
  }
  // Gives null when nothing is hovered and also when the hovered object has been destroyed.
  BaseInteractable* Hovered() const { return detector->currentInteractable.get(); }

  engine::GameObject* player = nullptr;
  engine::Label* text = nullptr;
  DetectInteractables* detector = nullptr;
};

// Distance decides only among tagged objects that accept a use. The untagged one at 1 is nearest
// of all and must still be ignored.
TEST_F(DetectTest, TheNearestUsableObjectInTheSphereIsHovered) {
  Usable* far = Place(3);
  Usable* near = Place(2, true);
  Usable* untagged = Place(1, false, false);
  (void)untagged;
  Place(5);  // closest point 5 away: outside a sphere of radius 5 only when strictly beyond
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(Hovered(), near);
  near->usable = false;  // a nearer refused object does not hide the farther one
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(Hovered(), far);
  near->usable = true;
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(Hovered(), near);
  // The centre moves to 9, so the nearest point is 8.5 away and outside the sphere of radius 5.
  near->transform().SetPosition({0, 0, 9});  // leaves the sphere
  engine::Physics::SyncTransforms();
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(Hovered(), far);
  engine::DestroyImmediate(&far->gameObject());
  // No frame runs after the destruction: the handle itself turns empty, so a use cannot reach a
  // dead object.
  EXPECT_EQ(Hovered(), nullptr) << "a destroyed object drops the hover";
}

// Both objects are 2 away. A later one has to be strictly nearer to take the hover, so the first
// found stays.
TEST_F(DetectTest, ATieKeepsTheFirstOfTheOverlapOrder) {
  Usable* first = Place(2);
  Usable* second = Place(2, true);
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(Hovered(), first);
  (void)second;
}

TEST_F(DetectTest, ThePromptShowsTheTextAboveTheObjectAndScalesInOnTheGameClock) {
  Usable* u = Place(2);
  u->prompt = "OPEN";
  u->textOffset = {0, 1, 0};
  u->showOutline = true;
  engine::Engine::RunFrames(1, kStep);
  ASSERT_EQ(Hovered(), u);
  EXPECT_EQ(text->text(), "OPEN");
  engine::Transform* root = detector->uiParent.get();
  EXPECT_EQ(root->parent()->parent(), nullptr) << "the prompt's canvas left the player";
  EXPECT_TRUE(root->gameObject().activeSelf());
  ASSERT_TRUE(u->outline);
  EXPECT_EQ(u->outline->OutlineMode(), Outline::Mode::OutlineVisible);
  EXPECT_FLOAT_EQ(u->outline->OutlineWidth(), 5);
  // The first frame selects the object; after this second one the position and the growing scale
  // are checked.
  engine::Engine::RunFrames(1, kStep);
  // The prompt sits at the object plus its own offset plus a fixed 3 upwards: from (2.5, 0, 0)
  // with an offset of 1 it comes to (2.5, 4, 0).
  const engine::Vector3 expected = u->transform().position() + engine::Vector3(0, 1, 0) + engine::Vector3(0, 3, 0);
  EXPECT_NEAR((root->position() - expected).magnitude(), 0, 1e-4);
  const float early = root->localScale().x;
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 1);
  MyTime::Pause();
  // Ten more frames would clearly change the scale if it followed the frame time instead of the
  // game clock.
  engine::Engine::RunFrames(10, kStep);
  EXPECT_FLOAT_EQ(root->localScale().x, early) << "frozen while the game clock is paused";
  MyTime::Unpause();
  engine::Engine::RunFrames(16, kStep);
  EXPECT_FLOAT_EQ(root->localScale().x, 1);

  u->usable = false;  // the hover ends: back to 0, then off
  // The outline goes in the same frame as the hover, while the prompt still needs time to shrink
  // and is switched off only at scale 0.
  engine::Engine::RunFrames(1, kStep);
  EXPECT_EQ(Hovered(), nullptr);
  EXPECT_FALSE(u->outline);
  engine::Engine::RunFrames(16, kStep);
  EXPECT_FLOAT_EQ(root->localScale().x, 0);
  EXPECT_FALSE(root->gameObject().activeSelf());
}

TEST_F(DetectTest, WithoutShowOutlineTheHoverAddsNoOutline) {
  Usable* u = Place(1);
  engine::Engine::RunFrames(1, kStep);
  ASSERT_EQ(Hovered(), u);
  EXPECT_FALSE(u->outline);
  // The component is looked up as well, because an empty outline reference alone would not prove
  // that none was added.
  EXPECT_EQ(u->GetComponent<Outline>(), nullptr);
}

// Using the hovered object needs the HUD root with its queue and no reward window in progress,
// and a player who is not teleporting; otherwise nothing happens and nothing is announced.
TEST_F(DetectTest, UseNeedsTheHudQueueAndAPlayerThatIsNotTeleportingAndAnnouncesTheResult) {
  // These hooks are static and will refer to locals of this test, so the old values are kept and
  // put back at the end.
  const auto savedExists = EncounterWindows::playerExists;
  const auto savedTeleporting = EncounterWindows::playerIsTeleporting;
  bool exists = true, teleporting = false;
  EncounterWindows::playerExists = [&] { return exists; };
  EncounterWindows::playerIsTeleporting = [&] { return teleporting; };
  engine::GameObject* hud = engine::GameObject::Create("Hud");
  auto* ui = hud->AddComponent<UiManager>();
  auto* queue = hud->AddComponent<EncounterWindows>();
  Usable* u = Place(1);
  engine::Engine::RunFrames(1, kStep);
  ASSERT_EQ(Hovered(), u);
  std::vector<std::pair<BaseInteractable*, bool>> announced;
  const auto token = DetectInteractables::A_Interacted.AddLambda(
      [&](BaseInteractable* i, bool result) { announced.emplace_back(i, result); });
  struct Case {
    const char* what;
    bool hudRoot, hudQueue, inProgress, player, teleport;
    int uses;
  };
  // The first five cases each fail one condition and the last meets them all, so a check that was
  // dropped shows up as its own failing row.
  const Case cases[] = {
      {"no HUD root", false, true, false, true, false, 0},
      {"no queue", true, false, false, true, false, 0},
      {"a reward window in progress", true, true, true, true, false, 0},
      {"no player", true, true, false, false, false, 0},
      {"the player teleporting", true, true, false, true, true, 0},
      {"all there", true, true, false, true, false, 1},
  };
  for (const Case& c : cases) {
    u->uses = 0;
    announced.clear();
    // An empty handle plays the missing HUD or queue; the components stay alive and are used again
    // by later cases. No frame runs in the loop, so the hover from before stays in place.
    UiManager::Instance = c.hudRoot ? engine::Handle<UiManager>(ui) : engine::Handle<UiManager>();
    ui->encounterWindows = c.hudQueue ? engine::Handle<EncounterWindows>(queue) : engine::Handle<EncounterWindows>();
    queue->encounterInProgress = c.inProgress;
    exists = c.player;
    teleporting = c.teleport;
    EXPECT_EQ(detector->CanInteract(), c.uses == 1) << c.what;
    detector->TryInteract();
    EXPECT_EQ(u->uses, c.uses) << c.what;
    // Stops before announced[0] is read from an empty list, and proves that a refused use is not
    // announced.
    ASSERT_EQ(announced.size(), static_cast<size_t>(c.uses)) << c.what;
    if (c.uses) EXPECT_EQ(announced[0], std::make_pair(static_cast<BaseInteractable*>(u), true)) << c.what;
  }
  // Destroyed in its own use: the announcement carries an empty reference and the hover ends.
  u->destroyOnUse = true;
  announced.clear();
  // The object is gone when the event is raised, so listeners get null with the result true and
  // have to check the pointer.
  detector->TryInteract();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].first, nullptr);
  EXPECT_TRUE(announced[0].second);
  EXPECT_EQ(Hovered(), nullptr);
  // The listener captures a local vector, so it must be removed before the test returns.
  DetectInteractables::A_Interacted.RemoveToken(token);
  EncounterWindows::playerExists = savedExists;
  EncounterWindows::playerIsTeleporting = savedTeleporting;
}

}  // namespace
