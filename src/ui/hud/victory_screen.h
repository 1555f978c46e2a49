#pragma once
// The end screens' two run widgets: the tier's victory card, which counts up the run's silver and
// then offers continue (to the statistics page), and the list of achievements completed in the
// run, added one by one with a rising sound. Each runs once, when its object first shows. The
// new-record card does nothing in this edition.
//
// Victory card, on engine time (it runs while the game clock is paused):
//   0 s     background in the tier colour fades in; title, picture and burst; 1 s later counting
//   +1.75 s counting ends (at least one silver per 0.12 s; Interact skips to the end), the
//           counter pops, the coins show; 0.25 s later continue fades and scales in, hovered
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"
#include "ui/framework/ui_particles.h"

class UiAnimation;
class MyButton;
struct MyAchievement;

class VictoryScreen : public engine::Component {
 public:
  engine::Handle<engine::GameObject> content;
  engine::Handle<engine::Image> background;
  engine::Handle<engine::Image> itemDisplay;
  engine::Handle<engine::Label> itemNameText;
  engine::Handle<engine::Label> extraText;  // the silver counter
  engine::Handle<engine::Label> t_score;    // the tier title
  engine::Handle<engine::GameObject> btnContinue;
  engine::Handle<engine::GameObject> coinFx;
  engine::Handle<engine::ParticleSystem> ps;  // the burst in the tier colour
  engine::Handle<UiAnimation> buttonAnimation;
  float fadeInTime = 0.6f;
  float desiredAlpha = 0.99f;
  engine::Handle<engine::AudioSource> silverSfx, silverSfxFinish, sfx;
  float animatorTime = 0;
  float animatorSpeed = 0.8f;
  bool silverStarted = false;
  int maxSilver = 0;
  float silverTimer = 0;
  float silverAnimateTime = 1.75f;
  float fadeOutTime = 0.2f;  // kept with the card's data; nothing reads it
  float cardDesiredScale = 1, textDesiredScale = 1;

  // The tier colour blended 85 % toward opaque black.
  static engine::Color GetBackgroundColor();
  void FinishSilverCounter();
  void ShowButton();
  // The counter's text for `shown` silver.
  static std::string SilverText(int shown);

  void OnEnable() override;
  void Update() override;

 private:
  engine::Routine Show();
  engine::Routine ShowButtonLater();
  bool started_ = false;
  float backgroundFade_ = -1;  // engine seconds into the background's fade; < 0 when not fading
};

class QuestsCompletedEntry : public engine::Component {
 public:
  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Label> t_name, t_description, t_unlock;
  engine::Handle<UiAnimation> uiAnimation;
  engine::Handle<MyButton> myButton;

  void Set(const MyAchievement* achievement);
};

class QuestsCompletedUi : public engine::Component {
 public:
  engine::Handle<engine::GameObject> prefab;  // an entry template with a QuestsCompletedEntry
  engine::Handle<engine::RectTransform> contentParent;
  engine::Handle<engine::ScrollRect> scrollRect;
  engine::Handle<engine::AudioSource> source;
  float delay = 0.35f;

  void TestAddItem(const MyAchievement* achievement);
  void OnEnable() override;

 private:
  engine::Routine AddAll();
  bool started_ = false;
};

// A new-record card: its routines are empty in this edition.
class NewRecordUI : public engine::Component {
 public:
  engine::Handle<engine::GameObject> content;
  engine::Handle<engine::Image> background, itemDisplay;
  engine::Handle<engine::Label> itemNameText, extraText, t_score;
  engine::Handle<UiAnimation> buttonAnimation;
  float fadeInTime = 0.6f, desiredAlpha = 0.99f, animatorTime = 0, animatorSpeed = 0.8f;
  engine::Handle<engine::AudioSource> sfx;
  void Update() override {}
  void Animate() {}
  void Show() {}
};
