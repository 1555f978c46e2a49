#pragma once
// A "LEVEL UP" label over the player at each level-up: a world label that faces the camera, flies
// off, grows and fades (FadeWorldUi), and is gone a second later.
#include "engine/core/core.h"
#include "engine/math/math.h"

class LevelUpLabel : public engine::Component {
 public:
  float height = 2.5f;  // world units above the player's feet

  // The label as it is copied at each level-up (made once per program run).
  static engine::GameObject* SharedTemplate();

  void OnEnable() override;
  void OnDisable() override;
  void OnLevelUp(int level);

 private:
  bool subscribed_ = false;
};
