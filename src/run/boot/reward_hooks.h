#pragma once
// The reward windows' side of the run hooks: the stage player, its experience and its inventory as
// the HUD's reward queue, level-up screen and upgrade picker reach them. Called by InstallRunHooks.
void InstallRewardHooks();
void RemoveRewardHooks();
// True once every reward hook is set.
bool RewardHooksInstalled();
