#pragma once
// The quest objects' side of the run hooks: the frogs' health bars and the monkey's music filter.
// Called by InstallRunHooks.
void InstallQuestHooks();
void RemoveQuestHooks();
bool QuestHooksInstalled();
