#pragma once
// The scythe's sweep. Killing an elite arms one big sweep; a new run clears the flag.
class ProjectileScythe {
 public:
  static inline bool nextHitIsBig = false;
};
