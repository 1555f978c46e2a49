#pragma once
// The character selection menu. The player's spawn reads the chosen character as the run's.
#include "core/enums/character.h"

class CharacterMenu {
 public:
  static inline ECharacter selectedCharacter = ECharacter::Fox;
};
