#pragma once
// Puts the run's answers into the services that other subsystems read without knowing the run:
// the stage player's stats, items, held weapons and tome and weapon levels, the maximum levels,
// the weapon upgrade offers (which count the player's anvils), the balance tome's text and the
// finished run's experience. Each answers through the stage's game manager and player, so outside
// a stage it answers as "no run". Safe to call repeatedly.
void InstallRunServices();
