#pragma once
// The charge zone the boss arenas' pylons and lamps share: the player stands in the zone's trigger
// until its progress fills over the charge time; leaving drains it four times as fast. A ring shows
// the progress, the zone's colour fades in with it and a loop rises in pitch; a pause of the game
// pauses the loop. The zones do not look at what enters them: the scene's layers let only the
// player reach them.
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

class BossChargeZone : public engine::Component {
 public:
  float chargeProgress = 0;                       // 0 to 1
  bool charging = false;                          // the player is in the zone and it fills
  engine::Handle<engine::Renderer> zoneRenderer;  // off whenever the progress is 0
  engine::MaterialPropertyBlock zonePropertyBlock;
  engine::Color zoneColor{0, 1, 1, 1};               // the full zone's "_MainColor"
  engine::Color startColor{0, 1, 1, 0};              // the empty zone's
  engine::Handle<engine::Image> circleProgress;      // its fill shows the progress
  engine::Handle<engine::CanvasGroup> circleParent;  // alpha 1 shows the ring, 0 hides it
  engine::Handle<engine::GameObject> minimapIcon, altarIcon;
  engine::Handle<engine::AudioSource> audioStart, audioLoop, audioComplete, audioAbort;
  float pitchStart = 0.5f, pitchEnd = 1.5f;  // of the loop, empty to full
  bool wasLoopAudioPlayingWhenPaused = false;

  static constexpr const char* colorProperty = "_MainColor";
  static constexpr float drainFactor = -0.25f;  // of the charge time: an abandoned zone drains 4x as fast

  void Awake() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  // MyTime::A_Pause: the loop pauses with the game and plays on only if it played.
  void OnPause(bool paused);

 protected:
  // The zone's frame step on game frame time `dt`; calls Complete when the progress reaches 1.
  void ZoneStep(float dt);
  void ShowRing(bool show);
  void WriteZoneColor(engine::Color c);
  static void Play(const engine::Handle<engine::AudioSource>& s);
  static void Stop(const engine::Handle<engine::AudioSource>& s);

  // What the owner adds to the shared rules.
  virtual float ChargeTime() const = 0;    // s to fill
  virtual bool IgnoresEntry() const = 0;   // completed or lit
  virtual void OnEntered() {}              // after a counted entry
  virtual bool HandleExitWhileDone() = 0;  // true: the exit is used up by the owner
  virtual bool ClearsWhenIdle() const { return false; }
  virtual void Complete() = 0;
};
