#pragma once
// Number and enum-name texts shown in the interface.
#include <string>
#include <string_view>

#include "core/enums/enemy.h"
#include "core/enums/stat.h"

class MyStringUtil {
 public:
  // The number rounded to at most two decimals (halves to even) with as few decimals as it needs:
  // 2.999 -> "3", 1.5 -> "1.5", 0.125 -> "0.12".
  static std::string ShowOnlyDecimals(float number);
};

class EnumUtility {
 public:
  // "MaxHealth" -> "Max Health", "HPRegen" -> "HP Regen": a space before every capital that follows
  // a lower-case letter, and before every capital (not the first character) followed by one.
  static std::string EnumToReadable(std::string_view s);
  // The stat's localized name ("Stats", "<Stat>_NAME"); its readable enum name until localization
  // is installed.
  static std::string EnumToReadable(EStat stat);

  static bool HasFlagsAny(EEnemyFlag value, EEnemyFlag flags) { return (value & flags) != EEnemyFlag::None; }
  // An empty flag set is contained in every value.
  static bool HasFlagsAll(EEnemyFlag value, EEnemyFlag flags) { return (value & flags) == flags; }
};

// Unity-style approximate float comparison: relative 1e-6, with an absolute floor a few denormals
// wide so values at zero still compare.
bool Approximately(float a, float b);
