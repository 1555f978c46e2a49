#pragma once
// The stage's chest templates on the effect hub: the dropped open chest, the free-chest notice,
// the discard effect and the banish card.
class EffectManager;

void AddStageChests(EffectManager& hub);
