/*
 * Chooses between two built-in wordings each time a text is asked for. The language test goes
 * through a replaceable callback and nothing is cached, so callers must ask again after a language
 * change to get the new wording.
 */
#include "platform/android/input/android_control_text.h"

#include "engine/text/text.h"

namespace {

std::string Pick(const char* english, const char* spanish) {
  return AndroidControlText::Spanish() ? spanish : english;
}

}  // namespace

bool AndroidControlText::Spanish() {
  if (!selectedLanguageCode) return false;
  std::optional<std::string> code = selectedLanguageCode();
  // Only the first two letters count, so "es-MX" and "ES" both match. The size test comes first,
  // so an empty or one-letter code gives English.
  return code && code->size() >= 2 && engine::EqualsIgnoreCase(std::string_view(*code).substr(0, 2), "es");
}

std::string AndroidControlText::Unbound() { return Pick("Unbound", "Sin asignar"); }
std::string AndroidControlText::PressButton() { return Pick("Press a button", "Pulsa un botón"); }
std::string AndroidControlText::Fixed() { return Pick("Fixed", "Fijo"); }
std::string AndroidControlText::SwapMenuButtons() { return Pick("Swap A/B in menus", "Intercambiar A/B en menús"); }
std::string AndroidControlText::TouchControls() { return Pick("Touch controls", "Controles táctiles"); }

std::string AndroidControlText::Button(int number) {
  return engine::Format(Spanish() ? "Botón {0}" : "Button {0}", number);
}

// Matches the action in any letter case against a small table. "interact" gives "Use" or "Usar",
// while "Wallrun" has no row and gives none.
std::optional<std::string> AndroidControlText::TouchAction(std::string_view action) {
  struct Label {
    std::string_view action;
    const char* english;
    const char* spanish;
  };
  static constexpr Label kLabels[] = {{"Jump", "Jump", "Saltar"},       {"Jump Bhop", "Jump", "Saltar"},
                                      {"Slide", "Slide", "Deslizar"},   {"Interact", "Use", "Usar"},
                                      {"Aim", "Aim", "Apuntar"},        {"MapOverlay", "Map", "Mapa"}};
  for (const Label& l : kLabels)
    if (engine::EqualsIgnoreCase(action, l.action)) return Pick(l.english, l.spanish);
  return std::nullopt;
}
