#pragma once
// Until the menus exist, the program plays a default run after boot: the first registered
// character on the first map at tier 0, on generated stages when the stage generator's data is
// loaded, else (or with the launch extra below set) on the flat test floor. False (and logged)
// when the data registry has no character or no map.
#include <string>

inline constexpr const char* testFloorExtra = "quillrun_test_floor";

bool StartDefaultRun();

// The test-run starter: after boot, the run map selection would build for `map` (by name, any
// case; empty: the first enabled map), `tier` (0 to 2) and the stage (its index or name; empty:
// the first), with the character the launch switches pick at spawn. False with `error` set for an
// unknown map, tier or stage; nothing is started then.
bool StartTestRun(const std::string& map, int tier, const std::string& stage, std::string& error);
