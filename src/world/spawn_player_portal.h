#pragma once
// The portal every stage starts with: it opens, the camera looks at it, the player is spawned
// behind it, walked through it and the portal closes; only then does the stage start playing.
//
//   0 s  A_PortalOpen, player spawned 3 behind the portal and switched off, cutscene, bars
//   2 s  player on, walked 6 units over moveTime (game clock), inventory paused
//   3 s  closing (the visual shrinks on engine frame time)
//   4 s  A_PortalClosed, playing, inventory resumed, title, cutscene cleared, bars hidden
//   6 s  portal destroyed
// On the first stage the setting skip_portal_animation 1 skips it all: A_PortalClosed at once.
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"

class SpawnPlayerPortal : public engine::Component {
 public:
  static inline engine::Event<> A_PortalOpen;
  static inline engine::Event<> A_PortalClosed;

  engine::Handle<engine::GameObject> blockObjectSpawns;
  engine::Handle<engine::Transform> portalRender;
  engine::Vector3 portalScale{1, 1, 1};
  bool movePlayer = false;
  float moveTime = 1;
  float moveTimer = 0;
  engine::Vector3 playerStartPosition, desiredPosition;
  float openTime = 0.5f;
  float scaleTimer = 0;
  bool open = false;
  // The sounds the portal plays (no audio clips yet: what would play, and when).
  bool audioLoopPlaying = false;
  float audioLoopVolume = 0;
  float audioPassingPlayedAt = -1;  // engine time
  float audioClosePlayedAt = -1;
  bool passingFxPlayed = false;

  SpawnPlayerPortal() = default;
  SpawnPlayerPortal(const SpawnPlayerPortal& o)
      : engine::Component(o), blockObjectSpawns(o.blockObjectSpawns), portalRender(o.portalRender),
        portalScale(o.portalScale), moveTime(o.moveTime), openTime(o.openTime) {}

  void StartPortal();
  static bool CanSkipPortalAnimation();
  void PassShake();
  void ClosePortal();
  void Update() override;

 private:
  void Skip();
  engine::Routine Sequence();
  engine::Routine Delayed(float seconds, int what);
};
