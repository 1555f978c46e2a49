#pragma once
// The stage HUD's score popups: a big bouncing headline over a smaller line, one at a time every
// 0.5 s of game time, for pickups, shrine and pylon charges, stat rewards and similar gains.
//
// Popups wait in a queue; none starts while the game is paused, and one added to an idle queue
// shows on the next frame. Rows are pooled: the first hidden row is reused, else a copy of the
// template is made beside it. A row animates on real time and hides itself after 2.5 s.
#include <deque>
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"

struct ScoreContainer {
  std::string header;       // the big bouncing line
  std::string description;  // the smaller line beneath
  bool isPositive = true;   // the gain or the loss sound
  bool useSfx = false;
  float sizeMultiplier = 1;  // uniform scale of the whole row

  ScoreContainer(std::string header_, std::string description_, bool isPositive_, bool useSfx_,
                 float sizeMultiplier_)
      : header(std::move(header_)),
        description(std::move(description_)),
        isPositive(isPositive_),
        useSfx(useSfx_),
        sizeMultiplier(sizeMultiplier_) {}
};

class ScoreUiPrefab : public engine::Component {
 public:
  engine::Handle<engine::Label> t_score;  // the headline
  engine::Handle<engine::Label> t_desc;   // the line beneath; it slides up to (0, 0) in its parent
  float desiredScale = 2;                 // the headline's target; 2 when shown, shrinking back to 1
  float startFadeTime = 1.5f;             // real seconds before the fade
  float fadeTime = 1;                     // real seconds of the fade
  float bounceSpeed = 3.5f;               // per second
  float scaleSpeed = 16;                  // rate of approach of scale and position
  float scaleMultiplier = 1;
  bool moveDesc = false;  // the line beneath is sliding to its place
  bool isActive = false;  // cleared when the row hides

  void SetScore(const std::string& description, const std::string& header, float sizeMultiplier);
  void ShowDesc();
  void StartFade();
  void DisableObject();
  void Update() override;

 private:
  float shownAt_ = 0;  // real seconds
  int step_ = 0;       // 0 waiting for the line, 1 shown, 2 fading; the next timed step
  float fadeAlpha_ = 1;
};

class ScoreUi : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> scoreSound;      // a positive popup
  engine::Handle<engine::AudioSource> negativeSound;   // a negative popup
  std::deque<ScoreContainer> scoreQueue;               // waiting popups, oldest first
  std::vector<engine::Handle<ScoreUiPrefab>> prefabs;  // every row made, reused; never shortened
  engine::Handle<engine::GameObject> prefab;           // the row template, kept hidden
  float readyTime = 0;                                 // game seconds at which the next popup may show
  float interval = 0.5f;                               // game seconds between popups

  // The stat's readable name as the headline (tinted light red, unclosed, when negative), the
  // change beneath in the stat colour.
  void AddScore(const StatModifier& statModifier, bool isPositive, bool useSfx, float sizeMultiplier);
  void AddScore(const std::string& description, const std::string& header, bool isPositive, bool useSfx,
                float sizeMultiplier);
  int GetQueueCount() const { return static_cast<int>(scoreQueue.size()); }
  void Update() override;
};
