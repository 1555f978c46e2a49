#pragma once
// The full-screen colour filter (time freeze, curses and the like).
#include "engine/core/core.h"
#include "engine/math/math.h"

class ColorFilterUi : public engine::Component {
 public:
  bool inUse = false;
  engine::Color color{1, 1, 1, 0};

  void SetFilter(engine::Color c) {
    color = c;
    inUse = true;
  }
  // Clears the screen colour filter: the filter stops being in use.
  void ResetFilter() {
    color = engine::Color(1, 1, 1, 0);
    inUse = false;
  }
};
