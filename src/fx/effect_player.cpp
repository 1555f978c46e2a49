#include "fx/effect_player.h"

#include "core/time/my_time.h"

bool EffectPlayer::Play() {
  if (lastPlayedAt >= 0 && MyTime::time - lastPlayedAt < minInterval) return false;
  lastPlayedAt = MyTime::time;
  A_Played.Raise();
  return true;
}
