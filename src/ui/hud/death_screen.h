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
  void StartDeathScreen() {
    started = true;
    gameObject().SetActive(true);
  }
};
