#pragma once
// The death screen of the HUD. The game manager's death sequence plays its sound when the fall
// begins and starts it when the fall has ended; its transition and buttons grow here.
#include "engine/core/core.h"

class DeathScreen : public engine::Component {
 public:
  bool audioPlayed = false;
  bool started = false;

  // Plays the screen's sound when it has one.
  void PlayAudio() { audioPlayed = true; }
  // Starts the screen's transition, at whose end the screen is shown.
  // The end screen's statistics page (after a won run); its page comes with the end screens.
  int statsShown = 0;
  void ShowStats() {
    ++statsShown;
    gameObject().SetActive(true);
  }
  void StartDeathScreen() {
    started = true;
    gameObject().SetActive(true);
  }
};
