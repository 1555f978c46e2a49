#pragma once
// The few controller and touch texts the localization tables do not carry, in English and
// Spanish. Every read checks the language at that moment, so a language change shows at once.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class AndroidControlText {
 public:
  // The selected language's code, or none without a selected language. The localization service
  // installs its reader here; until then every text is English.
  static inline std::function<std::optional<std::string>()> selectedLanguageCode;

  // A selected language exists and its code starts with "es" in any letter case.
  static bool Spanish();

  static std::string Unbound();
  static std::string PressButton();
  static std::string Fixed();
  static std::string SwapMenuButtons();
  static std::string TouchControls();
  // Controller buttons without a face name (8 to 19).
  static std::string Button(int number);
  // The touch button label of an action; none for an action without a touch button.
  static std::optional<std::string> TouchAction(std::string_view action);
};
