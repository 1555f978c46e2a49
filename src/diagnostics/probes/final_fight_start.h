#pragma once
// The dispatcher's standalone row "AndroidFinalFightProbe.Begin": it makes the final fight probe's
// object, with the physical pylons switch, once the dispatcher has found the player.
class ProbeRegistry;

void RegisterFinalFightStart(ProbeRegistry& registry);
