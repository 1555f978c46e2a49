#pragma once
// The desert's sandstorm visual. The effect hub makes it inactive on the first request; the map's
// events fade it in and out: in, the object shows and its particles emit; out, they stop emitting
// and the storm's particles die out by themselves.
#include "engine/core/core.h"

class DesertStorm : public engine::Component {
 public:
  bool isStorm = false;

  void FadeIn();
  void FadeOut();
};
