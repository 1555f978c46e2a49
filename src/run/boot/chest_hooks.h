#pragma once
// The chests' side of the run hooks: the item roll and grant, the economy's chest price rise, the
// held Key, the run's item pools for the chest window, and the gold a bought chest still owes.
// Called by InstallRunHooks.
void InstallChestHooks();
void RemoveChestHooks();
// True once every chest hook is set.
bool ChestHooksInstalled();
