#pragma once
// Rich-text markup as labels read it: <b>, <i>, <color=#RRGGBB[AA]|name>, <size=N%|N>,
// <sprite name=X [tint=1|color=#..]>, <link=ID>, their closing tags, and <noparse>...</noparse>.
// Tag names are case-insensitive; values may be quoted. An unclosed tag runs to the end of the text
// and a stray closing tag is dropped. Unknown or malformed tags, and tags longer than 128
// characters, stay in the text literally. Included by text.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {

struct RichTextStyle {
  bool bold = false;
  bool italic = false;
  std::optional<Color> color;  // innermost <color>; nullopt keeps the label's own colour
  float size = 1.0f;           // a factor of the label's font size, or points when !sizeIsRelative
  bool sizeIsRelative = true;
  std::string link;  // innermost <link> id; empty outside links

  friend bool operator==(const RichTextStyle&, const RichTextStyle&) = default;
};

struct RichTextSpan {
  enum class Kind : uint8_t { Text, Sprite };
  Kind kind = Kind::Text;
  std::string text;  // Text: the characters shown; Sprite: the sprite's name
  RichTextStyle style;
  bool spriteTint = false;           // Sprite with tint=1: drawn in the style's colour
  std::optional<Color> spriteColor;  // Sprite with color=...: drawn in this colour

  friend bool operator==(const RichTextSpan&, const RichTextSpan&) = default;
};

struct RichText {
  // In reading order; neighbouring text with the same style is one span.
  std::vector<RichTextSpan> spans;
  // The characters shown, sprites left out.
  std::string PlainText() const;
};

RichText ParseRichText(std::string_view source);
// The characters shown, without any markup.
std::string StripRichText(std::string_view source);

}  // namespace engine
