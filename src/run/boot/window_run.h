#pragma once
// The playable run of a window start: every stage scene a run loads (generated stages, or the
// test floor when there is no stage data) is dressed so a person can see and play it: the player's capsule with its movement and
// input, the player camera with its death camera, and on the test floor a lit, checkered floor
// with a ring of pillars and a camera following from the first frame. Keyboard and mouse or
// a controller move, jump and look through MyInputManager, the same path the phone build takes.
//
//   // after Engine::Boot has booted the root object (saves and data loaded):
//   WindowRun::Start();                          // the main menu starts the runs
//   WindowRun::Start([&] { return StartTestRun(...); });  // or a test run at once
#include <functional>

#include "engine/core/core.h"
#include "engine/render/render.h"

class PlayerCamera;

// Holds the pointer for mouse look while the player is in control: locked from the start, freed
// by Escape or when the window loses focus, locked again by a click in the window.
class WindowRunCursor : public engine::Component {
 public:
  bool released = false;  // the player freed the pointer with Escape
  void Update() override;
  void OnDisable() override;
};

class WindowRun {
 public:
  // The look of the test floor; tests read these to know what a correct frame shows.
  static constexpr engine::Color kSkyTop{0.32f, 0.55f, 0.92f, 1};
  static constexpr engine::Color kSkyHorizon{0.62f, 0.78f, 0.95f, 1};
  static constexpr engine::Color kFloorLight{0.42f, 0.62f, 0.36f, 1};
  static constexpr engine::Color kFloorDark{0.30f, 0.48f, 0.26f, 1};
  static constexpr engine::Color kPlayerColor{0.95f, 0.45f, 0.12f, 1};
  static constexpr float kFloorTile = 4;  // metres per checker square

  // Installs the per-frame input sampler and the pointer lock and dresses every stage scene as it
  // loads; the main menu starts the runs.
  static bool Start();
  // The same with another run starter (the test-run starter) in place of the default run.
  static bool Start(const std::function<bool()>& startRun);

  // The dressing of one loaded stage scene: look, floor surface, pillars, player rig and model,
  // camera rig. Parts that are already there are left alone.
  static void DressStage();

 private:
  static void DressLook();
  static void DressFloor();
  // The movement course's pieces (jump pad, ladder, climbing wall, rail) made visible.
  static void DressCourse();
  static void DressPlayer(PlayerCamera* camera);
  static void DressCamera(PlayerCamera& camera);
  static void OnPlayerStarted();
};
