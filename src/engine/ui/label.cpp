// Text labels: rich text laid out into per-character quads on the fonts' atlases, with links,
// sprites, wrapping, alignment and auto-size.
// Index: [Text] [Elements] [Lines] [Placement] [Auto-size] [Queries] [Drawing]
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/log/log.h"
#include "engine/text/text.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

// Beyond this a label shows its first characters only, so a huge text stays bounded in memory.
constexpr int kMaxCharacters = 65536;
// A <size> can at most make text this many times the label's size, and never above this many points.
constexpr float kMaxSizeFactor = 10;
// Both limits apply together, and the lower one wins: a label of 30 points caps a span at 300, one
// of 300 points caps it at 2000 rather than 3000.
constexpr float kMaxPointSize = 2000;

// One laid-out character or sprite. Layout fills the list in text order, and an element's place in
// it is also its place in characterInfo, which is what link ranges count in.
struct Element {
  uint32_t cp = 0;
  int index = 0;
  FontAsset* font = nullptr;
  GlyphInfo glyphData;  // a copy: adding glyphs moves the font's table
  // Copying an element leaves this pointing at the glyphData of the one it was copied from. Until
  // Placement aims it again, only test it for null.
  const GlyphInfo* glyph = nullptr;  // &glyphData when the font has the glyph
  const Sprite* sprite = nullptr;
  float size = 0;  // points
  Color color;
  bool bold = false, italic = false;
  float advance = 0;
  float ascent = 0, descent = 0;  // above and below the baseline, positive
  int link = -1;
};

// A run of elements, first to first + count - 1. A newline belongs to the line it ends.
struct Line {
  int first = 0, count = 0;
  float width = 0, ascent = 0, descent = 0;
};

// Shared by all labels, so a missing sprite name is logged once for the process and not again at
// each layout.
std::set<std::string, std::less<>>& WarnedSprites() {
  static std::set<std::string, std::less<>> names;
  return names;
}

// Scratch for layouts: kept between calls so re-layouts reuse storage.
std::vector<Element>& Elements() {
  // One list serves every label: a layout overwrites the last one's elements, so Layout must not
  // run inside itself or on two threads at once. What has to outlive the call is copied into the
  // TextInfo.
  static std::vector<Element> e;
  return e;
}
std::vector<Line>& Lines() {
  static std::vector<Line> l;
  return l;
}

// Places where a line may wrap, U+200B being the zero-width space. A no-break space (U+00A0) is
// left out, so the words around it stay together.
bool IsBreakSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x200B; }

}  // namespace

// ---- [Text] --------------------------------------------------------------------------------------
void Label::SetText(std::string_view value) {
  if (value == text_) return;
  text_.assign(value);
  parsedValid_ = false;
  dirty_ = true;
  ++revision_;
  // Rises with the text alone, whereas revision_ also rises with each new layout. The
  // preferred-size cache compares this one, so a mere re-layout does not make it stale.
  ++textRevision_;
  ui::detail::MarkLayoutOf(gameObject());
}

// Does nothing while parsedValid_ holds, and does not itself notice a changed richText: callers
// compare it with parsedRich_ and clear the flag first.
void Label::Parse() {
  if (parsedValid_) return;
  parsedValid_ = true;
  // Text without markup is one plain span (none when empty, as the parser gives it), written
  // over the last one in place: a label whose text changes every frame then allocates nothing.
  const bool plain = !richText || text_.find('<') == std::string::npos;
  if (!plain) {
    parsed_ = ParseRichText(text_);
  } else if (richText && text_.empty()) {
    parsed_.spans.clear();
  } else {
    // The span may still hold the style of earlier marked-up text, so each field is put back by
    // hand. A field added to the span or its style needs its reset here too, or old markup leaks
    // into plain text.
    parsed_.spans.resize(1);
    RichTextSpan& s = parsed_.spans[0];
    s.kind = RichTextSpan::Kind::Text;
    s.text.assign(text_);
    s.style.bold = s.style.italic = false;
    s.style.color.reset();
    s.style.size = 1.0f;
    s.style.sizeIsRelative = true;
    s.style.link.clear();
    s.spriteTint = false;
    s.spriteColor.reset();
  }
  parsedRich_ = richText;
}

void Label::OnEnable() {
  dirty_ = true;
  ui::detail::MarkLayoutOf(gameObject());
}
void Label::OnDisable() { ui::detail::MarkLayoutOf(gameObject()); }

// ---- [Elements] ----------------------------------------------------------------------------------
Label::Measure Label::Layout(const RichText& rich, float size, float maxWidth, float maxHeight, TextInfo* out) {
  FontAsset* base = font ? font : Fonts::Default();
  std::vector<Element>& els = Elements();
  els.clear();
  std::vector<LinkInfo> links;
  std::string lastLink;
  int shown = 0;
  bool truncated = false;
  for (const RichTextSpan& span : rich.spans) {
    float pt = span.style.sizeIsRelative ? size * span.style.size : span.style.size;
    pt = std::clamp(pt, 0.0f, std::min(kMaxPointSize, std::max(size, 1.0f) * kMaxSizeFactor));
    Color col = span.style.color ? *span.style.color : color;
    // Counts the coming element into its link and returns the link's index, or -1 outside a link.
    // Call it once an element and before shown goes up, since it compares the link's end with
    // shown.
    auto linkFor = [&]() {
      if (span.style.link.empty()) {
        lastLink.clear();
        return -1;
      }
      // A new entry starts when the id changes or when the last entry does not end right here.
      // Adjacent spans with one id, such as a link with a bold word in it, therefore stay one
      // link.
      if (links.empty() || span.style.link != lastLink ||
          links.back().linkTextfirstCharacterIndex + links.back().linkTextLength != shown) {
        LinkInfo li;
        li.linkId = span.style.link;
        li.linkTextfirstCharacterIndex = shown;
        links.push_back(std::move(li));
        lastLink = span.style.link;
      }
      ++links.back().linkTextLength;
      return static_cast<int>(links.size()) - 1;
    };
    if (span.kind == RichTextSpan::Kind::Sprite) {
      if (shown >= kMaxCharacters) {
        truncated = true;
        break;
      }
      SpriteAsset* assets = SpriteAsset::defaultAsset();
      const Sprite* sp = assets ? assets->Find(span.text) : nullptr;
      // An unknown sprite adds no element and leaves shown alone, so the text closes up around it
      // and a link running across it is not split.
      if (!sp) {
        if (WarnedSprites().insert(span.text).second)
          Log::Warning("Label {0}: no sprite named \"{1}\"", name(), EscapeControl(span.text));
        continue;
      }
      Element e;
      e.cp = 0xFFFC;
      e.sprite = sp;
      e.size = pt;
      e.color = span.spriteColor ? *span.spriteColor : span.spriteTint ? col : Color::white;
      // A sprite is as tall as its point size and keeps its proportions: 64x32 at 20 points is 40
      // wide, 16 above the baseline and 4 below. One with no height counts as square.
      float aspect = sp->rect.height > 0 ? sp->rect.width / sp->rect.height : 1;
      float h = pt * 1.0f;
      e.ascent = h * 0.8f;
      e.descent = h * 0.2f;
      e.advance = h * aspect;
      e.link = linkFor();
      e.index = shown;
      els.push_back(e);
      ++shown;
      continue;
    }
    for (std::size_t i = 0; i < span.text.size();) {
      if (shown >= kMaxCharacters) {
        truncated = true;
        break;
      }
      Element e;
      e.index = static_cast<int>(i);
      // Moves i past the bytes it read, which is why the loop header has no step.
      e.cp = DecodeUtf8Next(span.text, i);
      e.size = pt;
      e.color = col;
      e.bold = span.style.bold;
      e.italic = span.style.italic;
      e.font = base ? base->FindFontFor(e.cp) : nullptr;
      // Font metrics are in units of the sampling size: a glyph with advance 50 in a font sampled
      // at 90, shown at 45 points, has scale 0.5 and takes 25.
      float scale = e.font ? pt / static_cast<float>(e.font->samplingPointSize()) : 0;
      if (e.cp != '\n' && e.font)
        if (const GlyphInfo* g = e.font->GetGlyph(e.cp)) {
          e.glyphData = *g;
          e.glyph = &e.glyphData;
        }
      FontAsset* metrics = e.font ? e.font : base;
      float ms = metrics ? pt / static_cast<float>(metrics->samplingPointSize()) : 0;
      e.ascent = metrics ? metrics->ascender() * ms : pt * 0.8f;
      // The font's descender is negative below the baseline; the sign is turned so that both
      // extents can be compared with max and added up.
      e.descent = metrics ? -metrics->descender() * ms : pt * 0.2f;
      if (e.glyph) e.advance = e.glyph->advance * scale * (e.bold ? 1.05f : 1.0f);
      else if (e.cp != '\n') e.advance = pt * 0.5f;  // a missing glyph keeps its place
      // A newline takes an index but joins no link, so a link running over one continues as a
      // second entry with the same id. Automatic wrapping does not split it.
      e.link = e.cp == '\n' ? -1 : linkFor();
      els.push_back(e);
      ++shown;
    }
    if (truncated) break;
  }
  if (truncated && !truncatedWarned_) {
    truncatedWarned_ = true;
    Log::Warning("Label {0}: text longer than {1} characters is cut", name(), kMaxCharacters);
  }

  // ---- [Lines] ----
  std::vector<Line>& lines = Lines();
  lines.clear();
  // A percentage of the label's size, whatever the spans use: 20 at 30 points adds 6 between
  // lines.
  float lineGap = lineSpacing * size / 100.0f;
  Line cur;
  int lastSpace = -1;
  float widthAtSpace = 0;
  // The least height of a line, so one with only small text, or only a newline, still stands as
  // tall as the label's own font and size.
  float baseAscent = base ? base->ascender() * size / static_cast<float>(base->samplingPointSize()) : size * 0.8f;
  float baseDescent = base ? -base->descender() * size / static_cast<float>(base->samplingPointSize()) : size * 0.2f;
  // Closes the current line before element end and starts the next one there. It forgets the last
  // space as well, as that now lies in a finished line.
  auto finish = [&](int end) {
    cur.count = end - cur.first;
    cur.ascent = baseAscent;
    cur.descent = baseDescent;
    float w = 0;
    for (int k = cur.first; k < end; ++k) {
      const Element& e = els[static_cast<std::size_t>(k)];
      cur.ascent = std::max(cur.ascent, e.ascent);
      cur.descent = std::max(cur.descent, e.descent);
      w += e.advance;
    }
    // Trailing spaces take no width.
    for (int k = end - 1; k >= cur.first && IsBreakSpace(els[static_cast<std::size_t>(k)].cp); --k)
      w -= els[static_cast<std::size_t>(k)].advance;
    cur.width = std::max(0.0f, w);
    lines.push_back(cur);
    cur = Line{};
    cur.first = end;
    lastSpace = -1;
  };
  float x = 0;
  // An infinite width turns wrapping off, leaving newlines as the only breaks.
  bool wrap = enableWordWrapping && std::isfinite(maxWidth);
  for (int k = 0; k < static_cast<int>(els.size()); ++k) {
    const Element& e = els[static_cast<std::size_t>(k)];
    if (e.cp == '\n') {
      finish(k + 1);
      x = 0;
      continue;
    }
    // A space never causes a break but may hang over the edge. The k > cur.first test keeps at
    // least one element on each line, so a character wider than the box cannot yield empty lines.
    // The small tolerance keeps text given exactly its measured width from wrapping through
    // rounding.
    if (wrap && !IsBreakSpace(e.cp) && x + e.advance > maxWidth + 0.001f && k > cur.first) {
      // Breaks after the last space if the line has one. In "hello world" with the "r" (8) too
      // wide, the space is 5: the line ends after it, the next starts at 6, and x is summed again
      // for "wo". Without a space the word is cut before k.
      if (lastSpace >= cur.first) {
        int next = lastSpace + 1;
        finish(next);
        x = 0;
        for (int j = next; j < k; ++j) x += els[static_cast<std::size_t>(j)].advance;
      } else {
        finish(k);
        x = 0;
      }
    }
    if (IsBreakSpace(e.cp)) {
      lastSpace = k;
      widthAtSpace = x;
    }
    x += e.advance;
  }
  (void)widthAtSpace;
  // Closes the last line. A newline at the very end opens no further line, while an empty text
  // still gets one, whose height and count are reported as 0 below.
  if (cur.first < static_cast<int>(els.size()) || lines.empty()) finish(static_cast<int>(els.size()));

  Measure m;
  float totalH = 0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    m.width = std::max(m.width, lines[li].width);
    totalH += lines[li].ascent + lines[li].descent + (li + 1 < lines.size() ? lineGap : 0);
  }
  m.height = els.empty() ? 0 : totalH;
  // With wrapping on, height alone decides, as the lines were already broken to the width.
  m.fits = m.height <= maxHeight + 0.001f && (wrap || m.width <= maxWidth + 0.001f);
  if (!out) return m;

  // ---- [Placement] ----
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect(0, 0, maxWidth, maxHeight);
  // Alignment values run row by row, three columns to a row: 5 gives h = 2 and v = 1, right and
  // middle. Reordering the enum breaks this.
  int h = static_cast<int>(alignment) % 3, v = static_cast<int>(alignment) / 3;
  float top = v == 0 ? r.yMax() : v == 1 ? r.center().y + m.height / 2 : r.yMin() + m.height;
  out->characterInfo.resize(els.size());
  out->characterCount = static_cast<int>(els.size());
  out->linkInfo = std::move(links);
  out->linkCount = static_cast<int>(out->linkInfo.size());
  out->lineCount = els.empty() ? 0 : static_cast<int>(lines.size());
  float y = top;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    // y is the top of the line and falls from line to line, as y points up here.
    float baseline = y - line.ascent;
    float px = h == 0 ? r.xMin() : h == 1 ? r.center().x - line.width / 2 : r.xMax() - line.width;
    for (int k = line.first; k < line.first + line.count; ++k) {
      Element& e = els[static_cast<std::size_t>(k)];
      if (e.glyph) e.glyph = &e.glyphData;  // the element list may have moved since
      CharacterInfo& ci = out->characterInfo[static_cast<std::size_t>(k)];
      ci = CharacterInfo{};
      ci.character = e.cp;
      ci.index = e.index;
      ci.color = e.color;
      ci.pointSize = e.size;
      ci.lineNumber = static_cast<int>(li);
      ci.fontAsset = e.font;
      ci.bold = e.bold;
      ci.italic = e.italic;
      // The plain advance box, kept by spaces and missing glyphs. It gives them a place that link
      // hits can find.
      float x0 = px, x1 = px + e.advance, y0 = baseline - e.descent, y1 = baseline + e.ascent;
      if (e.sprite) {
        ci.elementType = TextElementType::Sprite;
        ci.sprite = e.sprite;
        ci.isVisible = true;
        Rect uv = e.sprite->uv();
        ci.uvMin = uv.min();
        ci.uvMax = uv.max();
      } else if (e.glyph && e.glyph->atlasRect.width > 0) {
        const GlyphInfo& g = *e.glyph;
        float s = e.size / static_cast<float>(e.font->samplingPointSize());
        // The atlas rectangle holds a margin around the glyph: 40 wide for a glyph of 30 leaves 5
        // a side. The quad grows by the same margin, or the whole rectangle would be squeezed into
        // the glyph's own box.
        float grow = (g.atlasRect.width - g.width) / 2;
        x0 = px + (g.bearingX - grow) * s;
        x1 = px + (g.bearingX + g.width + grow) * s;
        y0 = baseline + (g.bearingY - g.height - grow) * s;
        y1 = baseline + (g.bearingY + grow) * s;
        ci.isVisible = e.size > 0;
        ci.atlasIndex = g.atlas;
        float aw = static_cast<float>(e.font->atlasWidth()), ah = static_cast<float>(e.font->atlasHeight());
        ci.uvMin = {g.atlasRect.xMin() / aw, g.atlasRect.yMin() / ah};
        ci.uvMax = {g.atlasRect.xMax() / aw, g.atlasRect.yMax() / ah};
      }
      // Italic leans the glyph about its baseline (tan 12 degrees); sprites stay upright.
      const float lean = e.italic && !e.sprite ? 0.2126f : 0.0f;
      // Each corner shifts by its height over the baseline: 20 above moves about 4.25 right, and
      // corners below the baseline move left.
      ci.bottomLeft = {x0 + (y0 - baseline) * lean, y0, 0};
      ci.topLeft = {x0 + (y1 - baseline) * lean, y1, 0};
      ci.topRight = {x1 + (y1 - baseline) * lean, y1, 0};
      ci.bottomRight = {x1 + (y0 - baseline) * lean, y0, 0};
      px += e.advance;
    }
    y -= line.ascent + line.descent + lineGap;
  }
  return m;
}

// ---- [Auto-size] ---------------------------------------------------------------------------------
bool Label::UpdateLayout() {
  RectTransform* rt = rectTransform();
  Vector2 size = rt ? rt->rect().size() : Vector2{HUGE_VALF, HUGE_VALF};
  FontAsset* f = font ? font : Fonts::Default();
  // Fields such as color and fontSize can change without setting dirty_, so they are compared with
  // the values last laid out. A new field that affects the layout has to be compared here and
  // stored below.
  bool same = !dirty_ && size == laidSize_ && fontSize == laidFontSize_ && f == laidFont_ && color == laidColor_ &&
              alignment == laidAlignment_ && enableWordWrapping == laidWrap_ && enableAutoSizing == laidAuto_ &&
              fontSizeMin == laidMin_ && fontSizeMax == laidMax_ && richText == parsedRich_ && lineSpacing == laidSpacing_;
  if (same) return false;
  if (richText != parsedRich_) parsedValid_ = false;
  Parse();
  dirty_ = false;
  laidSize_ = size;
  laidFontSize_ = fontSize;
  laidFont_ = f;
  laidColor_ = color;
  laidAlignment_ = alignment;
  laidWrap_ = enableWordWrapping;
  laidAuto_ = enableAutoSizing;
  laidMin_ = fontSizeMin;
  laidMax_ = fontSizeMax;
  laidSpacing_ = lineSpacing;
  ++layouts_;
  ++revision_;
  float width = size.x, height = size.y;
  usedSize_ = fontSize;
  if (enableAutoSizing) {
    // The largest size in 0.1 pt steps that fits; the minimum when nothing does.
    int lo = static_cast<int>(std::lround(std::max(0.0f, fontSizeMin) * 10));
    int hi = static_cast<int>(std::lround(std::max(fontSizeMin, fontSizeMax) * 10));
    int best = lo;
    // A binary search, relying on smaller sizes fitting whenever a larger one does. From 10 to 40
    // points there are 301 candidates and at most 9 measurements.
    while (lo <= hi) {
      int mid = lo + (hi - lo) / 2;
      if (Layout(parsed_, static_cast<float>(mid) / 10.0f, width, height, nullptr).fits) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    usedSize_ = static_cast<float>(best) / 10.0f;
  }
  Layout(parsed_, usedSize_, width, height, &info_);
  return true;
}

void Label::ForceMeshUpdate() {
  // Forces a layout even when no compared value differs. The parsed text is kept.
  dirty_ = true;
  UpdateLayout();
}

// The reference is to the label's own info, which the next layout overwrites.
const TextInfo& Label::textInfo() {
  UpdateLayout();
  return info_;
}

float Label::fontSizeUsed() {
  UpdateLayout();
  return usedSize_;
}

// ---- [Queries] -----------------------------------------------------------------------------------
bool Label::PreferredCacheValid(const PreferredCache& c, float width) const {
  // The text is compared by revision number, not by its characters. Widths must match exactly.
  return c.valid && parsedValid_ && c.text == textRevision_ && c.width == width && c.size == fontSize &&
         c.max == fontSizeMax && c.autoSize == enableAutoSizing && c.font == font && c.rich == richText &&
         c.wrap == enableWordWrapping;
}

Vector2 Label::CachedMeasure(float width) {
  if (richText != parsedRich_) parsedValid_ = false;
  Parse();
  // One slot for unlimited width and one for a finite width, so asking for both in turn does not
  // push either out.
  PreferredCache& c = prefCache_[std::isinf(width) ? 0 : 1];
  if (PreferredCacheValid(c, width)) return c.value;
  // With auto-size on, the preferred size is that of the text at its largest, before any
  // shrinking.
  Measure m = Layout(parsed_, enableAutoSizing ? fontSizeMax : fontSize, width, HUGE_VALF, nullptr);
  c.value = {m.width, m.height};
  c.valid = true;
  c.text = textRevision_;
  c.width = width;
  c.size = fontSize;
  c.max = fontSizeMax;
  c.autoSize = enableAutoSizing;
  c.font = font;
  c.rich = richText;
  c.wrap = enableWordWrapping;
  return c.value;
}

Vector2 Label::GetPreferredValues() { return CachedMeasure(HUGE_VALF); }

// Without wrapping the width does not alter the measurement, so every width shares the unlimited
// slot.
Vector2 Label::MeasureAt(float width) { return CachedMeasure(enableWordWrapping ? width : HUGE_VALF); }

// Measures a text the label does not show, leaving its own parsed text, layout and cached sizes
// alone.
Vector2 Label::GetPreferredValues(std::string_view text, float width, float height) {
  RichText rich = richText ? ParseRichText(text) : RichText{};
  if (!richText) {
    RichTextSpan s;
    s.text = std::string(text);
    rich.spans.push_back(std::move(s));
  }
  Measure m = Layout(rich, enableAutoSizing ? fontSizeMax : fontSize, width, height, nullptr);
  return {m.width, m.height};
}

// Returns an index into linkInfo, or -1. The first link hit wins, and box edges count as inside.
int Label::FindIntersectingLink(Label& label, Vector3 screenPoint, const Camera* camera) {
  RectTransform* rt = label.rectTransform();
  if (!rt) return -1;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {screenPoint.x, screenPoint.y}, camera, local))
    return -1;
  // Brings the layout up to date first, so the quads tested are those of the current text and
  // rectangle.
  const TextInfo& info = label.textInfo();
  for (int li = 0; li < info.linkCount; ++li) {
    const LinkInfo& link = info.linkInfo[static_cast<std::size_t>(li)];
    for (int k = link.linkTextfirstCharacterIndex; k < link.linkTextfirstCharacterIndex + link.linkTextLength; ++k) {
      if (k < 0 || k >= info.characterCount) break;
      const CharacterInfo& c = info.characterInfo[static_cast<std::size_t>(k)];
      if (local.x >= c.bottomLeft.x && local.x <= c.topRight.x && local.y >= c.bottomLeft.y && local.y <= c.topRight.y)
        return li;
    }
  }
  return -1;
}

// ---- [Drawing] -----------------------------------------------------------------------------------
void Label::Populate(std::vector<UiVertexQuad>& out) {
  // Quads are appended to out; what the caller already has there stays.
  UpdateLayout();
  for (int k = 0; k < info_.characterCount; ++k) {
    const CharacterInfo& c = info_.characterInfo[static_cast<std::size_t>(k)];
    // Sprite coordinates refer to the sprite's own texture and not to the font atlas that
    // mainTexture gives.
    if (!c.isVisible || c.elementType == TextElementType::Sprite) continue;
    UiVertexQuad q;
    q.min = {c.bottomLeft.x, c.bottomLeft.y};
    q.max = {c.topRight.x, c.topRight.y};
    q.uvMin = c.uvMin;
    q.uvMax = c.uvMax;
    q.color = c.color;
    out.push_back(q);
  }
}

// Does not lay out first, and gives null while the font has no atlas.
const Texture* Label::mainTexture() const {
  FontAsset* f = font ? font : Fonts::Default();
  return f && !f->atlases().empty() ? f->atlases()[0].get() : nullptr;
}

}  // namespace engine
