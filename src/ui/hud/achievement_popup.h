#pragma once
// The in-run notices of progress: the achievement panel that slides down for every achievement
// unlocked, one after another (5.5 s each, real time), and the large card shown when the run's
// challenge is completed (3.75 s, restarted by a new completion, shown only while the app has focus).
#include <deque>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"

struct MyAchievement;
struct ChallengeData;

class AchievementPopup : public engine::Component {
 public:
  engine::Handle<engine::RectTransform> content;  // the sliding panel; hidden while idle
  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Label> t_title, t_description;
  engine::Handle<engine::AudioSource> sfx;  // each shown achievement
  std::deque<std::string> queue;            // internal names waiting, oldest first
  bool isAnimating = false;
  float contentHeight = 0;  // the panel's height, read at start
  float moveTime = 0.75f;   // real seconds to slide in, and again out
  float stayTime = 4;       // real seconds in place

  void OnAchievementUnlocked(const MyAchievement* achievement);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  enum class Step : int32_t { Idle = 0, In = 1, Stay = 2, Out = 3 };
  void StartRoutine();
  void ShowNext();  // the next one still known, or the end of the routine
  void Place(float offset);
  Step step_ = Step::Idle;
  float clock_ = 0;   // real seconds into the step
  float restY_ = 0;   // the panel's resting height
  bool subscribed_ = false;
};

class ChallengeCompletedUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> content;     // the whole card; active while shown
  engine::Handle<engine::Transform> text;         // the heading, scaled and swung
  engine::Handle<engine::Transform> challengeBox; // the box with the challenge's name, scaled
  engine::Handle<engine::Label> t_header;
  engine::Handle<engine::Image> background;       // faded in and out
  engine::Handle<engine::GameObject> particles;
  engine::Handle<engine::AudioSource> sfx;
  engine::Handle<engine::CanvasGroup> canvasGroup;
  float desiredAlpha = 0.98f;
  float fadeInTime = 0.6f;
  float animatorTime = 0;
  float animatorSpeed = 0.8f;  // -0.8 on the way back

  void OnChallengeCompleted(const ChallengeData* challenge);
  // elastic(0) = 0, elastic(1) = 1, else 2^(-10p) sin((p - 0.075) 2 pi / 0.3) + 1.
  static float Elastic(float p);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Appear();
  bool waitingForFocus_ = false;
  float fadeFrom_ = 0, fadeTo_ = 0, fadeDuration_ = 0, fadeClock_ = 0;  // the backdrop's fade
  bool subscribed_ = false;
};
