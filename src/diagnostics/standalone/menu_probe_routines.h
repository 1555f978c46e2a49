#pragma once
// The main menu's scripted checks, started by the first switched-on row of the menu probe chain
// as routines on the main menu (so leaving the menu stops them where they are):
//
//   ProbeSelection        tier locking in map selection, against an empty progress put in place of
//                         the player's for one step and given back whatever happens
//   ProbeFocusRecovery    the open window regains a selected button after its selection is cleared
//   ProbeChestNavigation  horizontal UI input while a chest window's restriction holds: the A key
//                         gives nothing, the arrows and the stick do
//
// Each writes its lines at information level for the runner that reads the log.
#include "engine/core/core.h"
#include "engine/routines/routines.h"

class MainMenu;

class MainMenuProbeRoutines {
 public:
  // Fills the chain's rows of the three routines (process scope: the chain is the menus' own).
  static void Install();

  static engine::Routine ProbeSelection(engine::Handle<MainMenu> menu);
  static engine::Routine ProbeFocusRecovery();
  static engine::Routine ProbeChestNavigation();
};
