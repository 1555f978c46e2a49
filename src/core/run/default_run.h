#pragma once
// Until the menus exist, the program plays a default run after boot: the first registered
// character on the first map at tier 0, on generated stages when the stage generator's data is
// loaded, else (or with the launch extra below set) on the flat test floor. False (and logged)
// when the data registry has no character or no map.
inline constexpr const char* testFloorExtra = "quillrun_test_floor";

bool StartDefaultRun();
