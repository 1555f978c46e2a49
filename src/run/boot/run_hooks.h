#pragma once
// The run layer's side of the one direction between layers: everything below it (the base layer's
// run facade, the subsystems' hooks, the data assets' factories) reaches the run, the HUD, the
// platform and the content packages through hooks installed here. The boot's root installs them
// first, before the content loads (a passive's template is made while its record loads).
#include <string>
#include <vector>

// Sets every hook; safe to call repeatedly (each answers from the live objects when asked).
void InstallRunHooks();

// Clears every hook InstallRunHooks sets (and the data assets' services), so that a test can prove
// the real boot puts each one back.
void RemoveRunHooks();

// The hooks the boot promises that are not set: empty once InstallRunHooks has run. Each entry names
// the hook as the code spells it.
std::vector<std::string> MissingRunHooks();
