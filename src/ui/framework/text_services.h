#pragma once
// Start-up of everything text needs: the string tables of content/localization, the font
// catalogue of content/fonts and the text sprites of content/ui, and the data registry's way to
// localize names. Each part that fails logs why and leaves a fallback (English only, the default
// font, no sprites), so the game still starts.
#include <string>

class TextServices {
 public:
  static void Install(const std::string& contentDir);
};
