#pragma once
// UI-module private state: live canvases and selectables, the marked layout roots and the frame
// counters the tests read.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ui.h"

namespace engine::ui::detail {

struct State {
  std::vector<Canvas*> canvases;          // creation order
  std::vector<Selectable*> selectables;   // enabled ones, creation order
  std::vector<Handle<RectTransform>> dirtyLayouts;
  std::vector<EventSystem*> eventSystems;  // enabled ones
  int64_t rebuilds = 0;
  Handle<InputField> editingField;  // the input field being edited
  // (engine reset count, frame) the last edit ended in.
  std::pair<int64_t, int> editEnded{-1, -1};
  // Scratch kept between frames.
  std::vector<UiVertexQuad> quads;
  std::vector<RectTransform*> children;
};

State& S();

// Removes one pointer from a list, keeping the order.
template <class T>
void Erase(std::vector<T*>& list, const T* item) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Stable insertion sort by sorting order: std::stable_sort would allocate a buffer every frame.
inline void SortBySortingOrder(std::vector<Canvas*>& list) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    Canvas* c = list[i];
    std::size_t j = i;
    for (; j > 0 && list[j - 1]->sortingOrder > c->sortingOrder; --j) list[j] = list[j - 1];
    list[j] = c;
  }
}

// Marks the layout that contains the object's rect (its own group, or the nearest above).
void MarkLayoutOf(const GameObject& object);
// Registers the outline of every label and image change (bumped on SetText and the like).
void ResetState();

// ---- Glyph cache ----
// One glyph as FreeType rendered it: metrics at the sampling size and the bitmap, top row first.
// A glyph without an outline (a space) has no bitmap.
struct GlyphBitmap {
  uint32_t codePoint = 0;
  uint32_t glyphIndex = 0;
  float advance = 0;
  int32_t left = 0, top = 0;  // FreeType's bitmap_left and bitmap_top
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height
};

// What a cache file is made for.
struct GlyphCacheKey {
  std::array<uint8_t, 16> fontHash{};  // a 128-bit hash of the font file's bytes
  uint32_t faceIndex = 0, samplingSize = 0, padding = 0, renderMode = 0, atlasWidth = 0, atlasHeight = 0;
  bool operator==(const GlyphCacheKey&) const = default;
  std::string FileName() const;
};

// The glyphs of one key, shared by the fonts of that key: those read from its file and those
// rendered since.
struct GlyphStore {
  GlyphCacheKey key;
  std::vector<GlyphBitmap> glyphs;  // sorted by code point
  // The file (path) that holds every glyph above, "" when none does yet.
  std::string savedPath;
  bool writeFailed = false;

  const GlyphBitmap* Find(uint32_t codePoint) const;
  const GlyphBitmap& Add(GlyphBitmap glyph);  // a new glyph makes every file stale
};

// The key of a font; false when its file cannot be read.
bool KeyOf(const FontAsset& font, GlyphCacheKey& key);
// The store of the key, made (and its file under the current data folder read) on first use;
// null without a data folder.
std::shared_ptr<GlyphStore> StoreFor(const GlyphCacheKey& key);
// A cache file's bytes for the store, and back. Decode returns why it refused, or "".
std::string EncodeGlyphCache(const GlyphStore& store);
std::string DecodeGlyphCache(std::string_view bytes, const GlyphCacheKey& key, std::vector<GlyphBitmap>& out);
// The FreeType renders of this process.
void CountRenderedGlyph();

}  // namespace engine::ui::detail
