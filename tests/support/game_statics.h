#pragma once
// The game's static services live for the whole process; tests put them back to their start-up
// state (fields and event subscriptions) before each case.
namespace testsupport {

// The game clock, the run controller's stage state and the announcements of the game manager and
// the clock.
void ResetRunCoreStatics();

}  // namespace testsupport

namespace testsupport {

// Every static service the root object boots (targeting, progression, money, effects, debuffs,
// the interactables tally, achievements, challenges), its state and its subscriptions, plus the
// events of the classes they listen to.
void ResetStaticServices();

}  // namespace testsupport

namespace testsupport {

// The save manager, lifetime statistics, platform-service manager and data registry: their
// instances, load flags and announcements, so a test can boot the root object again.
void ResetSaveAndDataStatics();

}  // namespace testsupport
