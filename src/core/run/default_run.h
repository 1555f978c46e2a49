#pragma once
// Until the menus exist, the program plays a default run after boot: the first registered
// character on the first map at tier 0, in the headless stage scenes when no other stage scenes
// are registered. False (and logged) when the data registry has no character or no map.
bool StartDefaultRun();
