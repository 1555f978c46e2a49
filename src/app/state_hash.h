#pragma once
// One number for the game's state at this moment: the engine's random source, the player's pose
// and velocity, every rigid body's pose and velocities, the run's inventory and the run's timers. Two runs with the same
// seed and input must give the same number at the same frame; anything that differs (an unordered
// container, an uninitialised value, a wall-clock read) shows up as a different hash.
#include <cstdint>
#include <string>

uint64_t GameStateHash();
// 16 lower-case hex digits.
std::string FormatStateHash(uint64_t hash);
