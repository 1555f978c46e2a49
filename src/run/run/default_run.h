#pragma once
// Until the menus exist, the program plays a default run after boot: the first registered
// character on the first map at tier 0, on generated stages when the stage generator's data is
// loaded, else (or with the launch extra below set) on the flat test floor. False (and logged)
// when the data registry has no character or no map.
#include <string>
#include <vector>

#include "core/enums/weapon.h"

class PlayerInventory;

inline constexpr const char* testFloorExtra = "quillrun_test_floor";

bool StartDefaultRun();

// The test-run starter: after boot, the run map selection would build for `map` (by name, any
// case; empty: the first enabled map), `tier` (0 to 2) and the stage (its index or name; empty:
// the first), with the character the launch switches pick at spawn, playing with `weapons` (names
// of weapon kinds, any case) instead of the starting weapon when any are given. False with `error`
// set for an unknown map, tier, stage or weapon; nothing is started then.
bool StartTestRun(const std::string& map, int tier, const std::string& stage, const std::vector<std::string>& weapons,
                  std::string& error);

// What the test run's weapons do to the run's freshly built inventory: the character's starting
// weapon is switched off (left on when it is one of them) and every other kind is added once.
// Nothing for an empty list.
void ApplyTestWeapons(PlayerInventory& inventory, const std::vector<EWeapon>& weapons);
