#pragma once
// The ten special-attack kinds of the enemies, given to the special-attack registry by their
// component types' names with the numbers each kind's records may give and the template each
// record gets (the kind's component and its child objects: splashes, projectiles, beams).
// Called at boot before the attack content loads, so the content is checked against the kinds.
void RegisterSpecialAttackKinds();
