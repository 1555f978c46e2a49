#pragma once
// Durations as the HUD shows them: minutes and seconds with the hundredths in a smaller run.
#include <string>

struct TimerUtility {
  // "M:SS<size=75%>.hh</size>" of the time rounded to whole milliseconds. Whole hours are dropped
  // (3725 s reads 2:05), as the timer fields have no room for them; a negative time keeps its sign
  // in front.
  static std::string TimerToString(float seconds);
};
