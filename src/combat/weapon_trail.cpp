#include "combat/weapon_trail.h"

#include "core/time/my_time.h"

void WeaponTrail::LateUpdate() {
  // Old points leave from the front; the newest goes at the back (the oldest falls off when full).
  std::size_t keep = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (MyTime::time - times[i] > time) continue;
    points[keep] = points[i];
    times[keep] = times[i];
    ++keep;
  }
  count = keep;
  if (count == maxPoints) {
    for (std::size_t i = 1; i < count; ++i) {
      points[i - 1] = points[i];
      times[i - 1] = times[i];
    }
    --count;
  }
  points[count] = transform().position();
  times[count] = MyTime::time;
  ++count;
}
