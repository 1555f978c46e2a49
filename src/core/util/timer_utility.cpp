/*
 * Turns seconds into rich text by rounding once to whole milliseconds and cutting each field from
 * that integer, so the fields cannot disagree.
 */
#include "core/util/timer_utility.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

std::string TimerUtility::TimerToString(float seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  const int64_t total = std::llround(static_cast<double>(seconds) * 1000.0);
  const bool negative = total < 0;
  const int64_t ms = negative ? -total : total;
  const int minutes = static_cast<int>((ms / 60000) % 60);
  const int secs = static_cast<int>((ms / 1000) % 60);
  // Truncates: 59.999 s shows 99 hundredths instead of carrying into the next minute.
  const int hundredths = static_cast<int>((ms % 1000) / 10);
  char text[64];
  std::snprintf(text, sizeof text, "%s%d:%02d<size=75%%>.%02d</size>", negative ? "-" : "", minutes, secs,
                hundredths);
  return text;
}
