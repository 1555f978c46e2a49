#pragma once
// The stage title banner: the tier line, the stage's name and its description typed out letter by
// letter, shown when the player arrives on a stage and when the player leaves a crypt. On the
// Graveyard the stage's first banner is the crypt's own. The final-boss stage shows none.
//
// Timing is game time (0.5 s delay, a 2 s fade in, 2 s shown, a 2 s fade out) except the typing,
// which runs at 20 letters a second of real time and starts once the banner is 30 % faded in.
#include <string>

#include "core/data/unlockable_base.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"

class MapData;
struct StageData;

class MapTitle : public engine::Component {
 public:
  float delay = 0.5f;      // game seconds before the banner appears
  float visibleTime = 2;   // game seconds fully shown
  float fadeTime = 2;      // game seconds to fade in, and again to fade out
  engine::Handle<engine::Label> t_title, t_description, t_tier;
  engine::Handle<engine::CanvasGroup> titleCanvasGroup;  // the banner's opacity and scale
  float alphaTimer = 0;    // fade progress 0..1
  LocalizedText cryptTitle, cryptDesc;
  bool started = false;
  bool done = false;
  int numTimesShowed = 0;         // Graveyard banners shown on this stage
  float totalTimer = 0;           // game seconds since the animation started
  bool hasPlayedSfx = false, isFading = false, isTyping = false;
  int numDescriptionsShowed = 0;  // Graveyard descriptions produced on this stage
  engine::Handle<engine::AudioSource> textSfx;    // once as the banner begins to appear
  engine::Handle<engine::AudioSource> letterSfx;  // each typed letter
  float letterInterval = 0.05f;                   // real seconds between letters

  void StartAnimation();
  // A content-package map's own name and description; the stage's otherwise.
  static std::string StageTitle(const MapData* map, const StageData* stage);
  static std::string StageDescription(const MapData* map, const StageData* stage);

  void Update() override;

 private:
  void StartTyping();
  void TypeLetters();
  std::string typingText_;    // the description being typed
  std::size_t typed_ = 0;     // bytes of it shown
  float nextLetterAt_ = -1;   // real seconds; -1 when not typing
};
