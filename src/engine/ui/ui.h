#pragma once
// The retained UI: canvases and their scaler, rect transforms, graphics (images, labels), canvas
// groups and masks, scroll views, layout groups, selectables with navigation, and the one-selection
// event system with its input module.
//
//   auto* root = engine::ui::CreateCanvas("Menu");                  // overlay canvas + scaler
//   auto* label = engine::ui::CreateChild<engine::Label>(root->transform(), "Title");
//   label->SetText("<b>Hello</b> <color=#ffe88a>world</color>");
//   engine::Engine::RunFrames(1);                                   // layout, labels, draw list
//   engine::RenderSystem::lastFrame().ui;                           // what was drawn
//
// Per frame: the event system runs in the UiEvents phase (before Update); marked layouts rebuild,
// labels re-lay out their text and the draw list is built in the UiRebuild phase (after LateUpdate).
// A frame without UI changes lays out nothing and allocates nothing.
//
// Index: [Rects] [Canvas] [Graphics] [Fonts] [Labels] [Layout] [Events] [Selectables]
//        [Event system] [Elements] [Module]
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "engine/text/rich_text.h"

namespace engine {

class Canvas;
class Graphic;
class Label;
class Selectable;
class EventSystem;

// ---- [Rects] --------------------------------------------------------------------------------

enum class RectAxis : uint8_t { Horizontal = 0, Vertical = 1 };

// The 2D placement of a UI object inside its parent's rect. It drives the object's Transform: the
// local position is written from the anchors whenever a rect is read, so the Transform's world
// matrix (and so canvas scale) applies on top.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  // The rect in local space, with the pivot at the origin.
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // Bottom-left, top-left, top-right, bottom-right (clockwise from bottom-left).
  void GetLocalCorners(Vector3 corners[4]) const;
  void GetWorldCorners(Vector3 corners[4]) const;
  // The parent's rect; the canvas root (no parent rect) measures against the screen.
  RectTransform* parentRect() const;
  // Writes the Transform's local position from the anchors (z is kept). Reads of rects do this
  // along the parent chain, so it is only needed before reading the Transform directly.
  void Apply() const;

  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Places the rect at `inset` from one parent edge with `size` along that axis (layout groups).
  void SetInsetAndSizeFromParentEdge(int edge, float inset, float size);  // 0 left, 1 right, 2 top, 3 bottom
  void Stretch();  // anchors (0,0)-(1,1), no size delta, no offset

  // Bumped by every layout write, so caches keyed on a rect know it moved.
  uint64_t revision() const { return revision_; }
  void MarkChanged() { ++revision_; }

 private:
  friend class Canvas;
  friend struct LayoutUtility;
  uint64_t revision_ = 1;
  // The sizes this rect offered on each axis in the layout pass `sizesPass_` (0: none), and its
  // group's own input: a pass asks for both many times and neither changes within a pass.
  struct CachedSizes {
    uint64_t pass = 0, groupPass = 0;
    float min = 0, preferred = 0, flexible = 0;
    float groupMin = 0, groupPreferred = 0, groupFlexible = 0;
  };
  CachedSizes cachedSizes_[2];
  // The layout components of this object, looked up once per pass (none are added mid-pass).
  struct LayoutParts {
    uint64_t pass = 0;
    class LayoutGroup* group = nullptr;
    class ContentSizeFitter* fitter = nullptr;
    class Label* label = nullptr;
    class Image* image = nullptr;
    class LayoutElement* element = nullptr;
  };
  LayoutParts parts_;
  Vector2 screenSize_;  // the canvas root's rect, set by its canvas
  bool isCanvasRoot_ = false;
};

// Screen points are pixels from the bottom-left corner. A null camera means an overlay canvas.
struct RectTransformUtility {
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera = nullptr);
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector2& localPoint);
  // The screen rect spanned by the rect's world corners.
  static Rect ScreenRect(const RectTransform& rect, const Camera* camera = nullptr);
};

// ---- [Canvas] -------------------------------------------------------------------------------

enum class RenderMode : uint8_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;  // overlay canvases draw in this order, higher on top
  Handle<Camera> worldCamera;
  float scaleFactor = 1;  // set by a CanvasScaler

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The camera that screen points of this canvas go through; null for overlay.
  const Camera* eventCamera() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Sizes the root rect to the screen over the scale factor.
  void UpdateRootRect();
};

// The scale that keeps a reference layout readable on any screen:
// 2^lerp(log2(w/rw), log2(h/rh), match).
class CanvasScaler : public Component {
 public:
  Vector2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;

  static float ScaleFactor(Vector2 screen, Vector2 reference, float match);
  void Update() override;
  void OnEnable() override { Update(); }
};

// Alpha multiplies down the tree; a group that blocks no raycasts hides its subtree from hits.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of every group's alpha from the object up (stopping at ignoreParentGroups).
  static float GetAlpha(const GameObject& object);
  static bool BlocksRaycasts(const GameObject& object);
  static bool AllowsInteraction(const GameObject& object);
};

// Clips its children to its rect, for drawing and for hits.
class RectMask2D : public Component {};
// The same, with a graphic on the mask's object (drawn when showMaskGraphic).
class Mask : public Component {
 public:
  bool showMaskGraphic = true;
};

// ---- [Graphics] -----------------------------------------------------------------------------

// A named region of a texture, for images and <sprite> in text.
class Sprite {
 public:
  std::string name;
  Handle<Texture2D> texture;
  Rect rect;  // pixels, from the bottom-left
  Vector2 pivot{0.5f, 0.5f};
  // Border insets in pixels (left, bottom, right, top): a sliced image keeps these edges at their
  // size and stretches only the middle. Never more than the sprite itself.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  bool HasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
  // Clamps the insets into the sprite (each pair shrunk in proportion); true when they had to be.
  bool ClampBorder();
  // Normalised uv of the region.
  Rect uv() const;
};

// Sprites by exact name (the game's text sprites: gold, silver, skull...).
class SpriteAsset {
 public:
  std::string name;
  std::vector<Sprite> sprites;
  const Sprite* Find(std::string_view spriteName) const;

  // The asset that <sprite name=...> uses.
  static SpriteAsset* defaultAsset();
  static void SetDefault(std::unique_ptr<SpriteAsset> asset);
  // A sheet described by a JSON file {"texture": "sheet.png", "sprites": [{"name", "x", "y", "w", "h"}]};
  // an entry may give "border": [left, bottom, right, top] in pixels for sliced images.
  static Result<std::unique_ptr<SpriteAsset>> Load(const std::string& jsonPath);
};

// One quad of a graphic, in screen pixels (bottom-left origin).
struct UiVertexQuad {
  Vector2 min, max;
  Vector2 uvMin{0, 0}, uvMax{1, 1};
  Color color = Color::white;
  // With `slanted`, the corners (bottom-left, top-left, top-right, bottom-right) replace the box.
  bool slanted = false;
  Vector2 corners[4];
};

class Graphic : public Component {
 public:
  Color color = Color::white;
  bool raycastTarget = true;
  // The selectable's transition tint, multiplied with `color`.
  Color tint = Color::white;
  // The alpha a timed cross-fade drives (UI animations), multiplied with colour, tint and the
  // canvas groups' alpha; kept apart so a fade never overwrites the authored colour.
  float crossFadeAlpha = 1;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  void CrossFadeColor(Color target) { tint = target; }
  // Quads in the rect's local space (pivot at the origin); the base draws one quad of the rect.
  virtual void Populate(std::vector<UiVertexQuad>& out);
  // The atlas or texture the quads sample; null draws white.
  virtual const Texture* mainTexture() const { return nullptr; }
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* camera) const;
  void SetAllDirty() { ++revision_; }
  uint64_t revision() const { return revision_; }

 protected:
  uint64_t revision_ = 1;
};

enum class ImageType : uint8_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

class Image : public Graphic {
 public:
  const Sprite* sprite = nullptr;
  ImageType type = ImageType::Simple;
  float fillAmount = 1;  // Filled: horizontal, from the left
  bool preserveAspect = false;
  // Sliced: the drawn size of the sprite's borders per sprite pixel, in rect units.
  float borderScale = 1;
  Handle<Material> material;  // per-image material properties (read by backends that use them)

  void Populate(std::vector<UiVertexQuad>& out) override;
  const Texture* mainTexture() const override;

 private:
  void PopulateSliced(Rect r, Rect uv, std::vector<UiVertexQuad>& out) const;
};

// Shows a whole texture: a picture, or a RenderTexture a camera draws into (a 3D preview in a
// window), sampled as that camera left it this frame.
class RawImage : public Graphic {
 public:
  Handle<Texture> texture;
  Rect uvRect{0, 0, 1, 1};
  void Populate(std::vector<UiVertexQuad>& out) override;
  const Texture* mainTexture() const override { return texture.get(); }
};

// ---- [Fonts] --------------------------------------------------------------------------------

enum class GlyphRenderMode : uint8_t { Raster = 0, SDF = 1 };

struct GlyphInfo {
  uint32_t codePoint = 0;
  uint32_t glyphIndex = 0;
  int atlas = 0;                  // index into atlases()
  Rect atlasRect;                 // pixels in the atlas, padding included
  float width = 0, height = 0;    // bitmap size at the sampling size, padding excluded
  float bearingX = 0, bearingY = 0;
  float advance = 0;
};

namespace ui::detail {
struct GlyphStore;
struct GlyphBitmap;
}  // namespace ui::detail

// A FreeType face rendered into dynamic atlases at one sampling size. Characters are added on
// first use (or in one request with TryAddCharacters); when an atlas is full another one opens.
// Fallback fonts answer for characters this face lacks, searched depth-first, each font once.
// A glyph's bitmap comes from the glyph cache when a start before this one rendered it (see
// GlyphCache), else FreeType renders it.
class FontAsset {
 public:
  std::string name;
  std::vector<FontAsset*> fallbackFontAssetTable;

  // Loads the face at `path`. A missing or unreadable file is an error with the path in it.
  static Result<std::unique_ptr<FontAsset>> CreateFontAsset(const std::string& path, int samplingPointSize = 90,
                                                            int atlasPadding = 9,
                                                            GlyphRenderMode renderMode = GlyphRenderMode::SDF,
                                                            int atlasWidth = 256, int atlasHeight = 256);
  ~FontAsset();

  const std::string& path() const { return path_; }
  int faceIndex() const { return 0; }  // the face of the file (a collection's first)
  int samplingPointSize() const { return samplingSize_; }
  int atlasPadding() const { return padding_; }
  GlyphRenderMode renderMode() const { return mode_; }
  int atlasWidth() const { return atlasW_; }
  int atlasHeight() const { return atlasH_; }
  float ascender() const { return ascender_; }   // at the sampling size
  float descender() const { return descender_; }  // negative
  float lineHeight() const { return lineHeight_; }
  const std::vector<Handle<Texture2D>>& atlases() const { return atlases_; }
  // The CPU copy of an atlas, rows from the bottom (empty for a bad index).
  std::span<const uint8_t> atlasPixels(int atlas) const;
  std::size_t glyphCount() const { return glyphs_.size(); }

  bool HasCharacter(uint32_t codePoint, bool searchFallbacks = false) const;
  // Whether the face itself has a glyph for the character (the atlas may not hold it yet).
  bool FaceHasCharacter(uint32_t codePoint) const;
  // Adds every character of `characters` that the face has in one request; the characters the
  // face lacks come back in `missing` (each once, in order). True when none is missing.
  bool TryAddCharacters(std::string_view characters, std::string& missing);
  bool TryAddCharacters(std::u32string_view characters, std::u32string* missing = nullptr);
  // The glyph of this face, added on demand; null when the face lacks it.
  const GlyphInfo* GetGlyph(uint32_t codePoint);
  // Drops a character from the table (a glyph that another font must draw).
  void RemoveCharacter(uint32_t codePoint);
  // The font that draws the character: this one, else the fallbacks depth-first (each once).
  FontAsset* FindFontFor(uint32_t codePoint);
  // Forgets the glyphs and clears the atlases (a language switch).
  void ClearFontAssetData();

  // Static fonts add no glyphs on demand; a single-atlas font opens no second atlas.
  bool isStatic = false;
  bool multiAtlas = true;
  // The font that the lookup table records for a character found through the fallbacks (null
  // when none is recorded); removing the entry makes the next lookup search the chain again.
  FontAsset* LookupOwner(uint32_t codePoint) const;
  void RemoveLookupEntry(uint32_t codePoint);
  // Whether this font itself answers for the character (a removed one it does not).
  bool Serves(uint32_t codePoint) const;
  // Uploads atlas pixels changed since the last flush; FlushAll does it for every font (once a
  // frame, before drawing).
  void FlushAtlases();
  static void FlushAll();

  // Counts add requests: one per TryAddCharacters call, one per glyph added on demand.
  int addRequests() const { return addRequests_; }

 private:
  FontAsset() = default;
  bool AddGlyph(uint32_t codePoint);
  // FreeType's rendering of a glyph of this face at its settings; false when the face cannot load it.
  bool RenderGlyph(uint32_t codePoint, ui::detail::GlyphBitmap& out) const;
  // Packs a rendered glyph into the atlas and records it.
  bool PlaceGlyph(const ui::detail::GlyphBitmap& bitmap);
  // This font's glyph cache: attached (and its file read) at the first glyph, when a data folder
  // is set; null without one.
  ui::detail::GlyphStore* Store();
  bool Pack(int w, int h, int& x, int& y);
  void OpenAtlas();

  struct Face;
  std::unique_ptr<Face> face_;
  std::string path_;
  int samplingSize_ = 90, padding_ = 9, atlasW_ = 256, atlasH_ = 256;
  GlyphRenderMode mode_ = GlyphRenderMode::SDF;
  float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
  std::vector<Handle<Texture2D>> atlases_;
  std::vector<std::pair<uint32_t, GlyphInfo>> glyphs_;  // sorted by code point
  std::vector<uint32_t> removed_;
  std::vector<std::pair<uint32_t, FontAsset*>> lookup_;  // characters served by fallbacks
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  int addRequests_ = 0;
};

// Fonts by name, loaded from content/fonts/fonts.json ({"name": {"file": ..., "search": [dirs]}}).
class Fonts {
 public:
  static Status LoadCatalogue(const std::string& jsonPath);
  // The named font; unknown names and fonts that failed to load give the default font.
  static FontAsset* Get(std::string_view name);
  static FontAsset* Find(std::string_view name);  // null when not loaded
  // DejaVu Sans, from the catalogue's "default" or the system's fonts folder; null (with one error
  // line) when no font file can be found.
  static FontAsset* Default();
  // Keeps a font made at run time for the process's life.
  static FontAsset* Adopt(std::unique_ptr<FontAsset> font);
  static std::string FindSystemFont(std::string_view file);
};

// Rendered glyphs kept under the data folder, one file a face and settings
// (cache/fonts/<FileName>), so that a later start copies the bitmaps into its atlases instead of
// rendering them again. The file holds a format version, its key (the font file's content hash,
// face, sampling size, padding, render mode and atlas size), each glyph's code point, metrics and
// bitmap, and a checksum over the whole; it is written with ReplaceAtomically. A file that is
// missing, short, damaged, of another font or settings, or of another version is not read (with
// one warning line, none for a missing one) and is written again at the next save. Fonts of the
// same key share one cache.
class GlyphCache {
 public:
  static constexpr uint32_t kFormatVersion = 1;
  // "<16 hex digits of the font file's hash>-f<face>-s<size>-p<padding>-<sdf|raster>-<w>x<h>.bin";
  // empty when the font file cannot be read.
  static std::string FileName(const FontAsset& font);
  // The file under the current data folder's cache folder; empty without a data folder.
  static std::string PathFor(const FontAsset& font);
  // Why the bytes of a cache file would not be taken for the font, or "" when they would.
  static std::string Check(std::string_view bytes, const FontAsset& font);
  // Writes every cache holding glyphs its file under the current data folder lacks. The program
  // calls it when a scene has loaded and when it quits, never per frame. A failed write is one
  // warning line; that cache is not written again in this process.
  static void SaveAll();
  // Forgets the caches held in memory, as a new process starts; fonts keep the one they hold.
  static void Forget();
  // Glyphs FreeType rendered in this process (a start served by its cache renders none).
  static int64_t renderedGlyphs();
};

// ---- [Labels] -------------------------------------------------------------------------------

enum class TextAlignment : uint8_t {
  TopLeft = 0, Top = 1, TopRight = 2,
  Left = 3, Center = 4, Right = 5,
  BottomLeft = 6, Bottom = 7, BottomRight = 8,
};
enum class TextElementType : uint8_t { Character = 0, Sprite = 1 };

struct CharacterInfo {
  uint32_t character = 0;
  int index = 0;          // byte offset in the shown text
  TextElementType elementType = TextElementType::Character;
  bool isVisible = false;  // spaces and missing glyphs draw nothing
  // Quad corners in the label's local space.
  Vector3 bottomLeft, topLeft, topRight, bottomRight;
  Vector2 uvMin, uvMax;
  Color color;
  float pointSize = 0;
  int lineNumber = 0;
  FontAsset* fontAsset = nullptr;
  const Sprite* sprite = nullptr;
  int atlasIndex = 0;
  bool bold = false, italic = false;
};

struct LinkInfo {
  std::string linkId;
  int linkTextfirstCharacterIndex = 0;
  int linkTextLength = 0;
  std::string GetLinkID() const { return linkId; }
};

struct TextInfo {
  int characterCount = 0;
  int linkCount = 0;
  int lineCount = 0;
  std::vector<CharacterInfo> characterInfo;  // characterCount entries
  std::vector<LinkInfo> linkInfo;
};

// A text label on FreeType fonts. The text is rich text unless `richText` is off; each shown
// character gets a quad, and links report their character ranges.
class Label : public Graphic {
 public:
  FontAsset* font = nullptr;  // null: the default font
  float fontSize = 36;
  bool richText = true;
  bool enableAutoSizing = false;
  float fontSizeMin = 18, fontSizeMax = 72;
  TextAlignment alignment = TextAlignment::TopLeft;
  bool enableWordWrapping = true;
  float lineSpacing = 0;  // extra, in font units of the size

  const std::string& text() const { return text_; }
  void SetText(std::string_view value);
  // Lays the text out now (also when the label is inactive).
  void ForceMeshUpdate();
  const TextInfo& textInfo();  // up to date
  float fontSizeUsed();         // the auto-sized size, else fontSize

  // The size the text needs; with a width, it wraps inside it.
  Vector2 GetPreferredValues();
  Vector2 GetPreferredValues(std::string_view text, float width = HUGE_VALF, float height = HUGE_VALF);
  // The size the label's own text needs when wrapped inside `width`.
  Vector2 MeasureAt(float width);
  float preferredWidth() { return GetPreferredValues().x; }
  float preferredHeight() { return GetPreferredValues().y; }
  // Link index under a screen point, -1 for none.
  static int FindIntersectingLink(Label& label, Vector3 screenPoint, const Camera* camera);

  void Populate(std::vector<UiVertexQuad>& out) override;
  const Texture* mainTexture() const override;
  void OnEnable() override;
  void OnDisable() override;

  // Re-lays out when anything it depends on changed; true when it did.
  bool UpdateLayout();
  int layoutCount() const { return layouts_; }

 private:
  struct Measure {
    float width = 0, height = 0;
    bool fits = true;
  };
  Measure Layout(const RichText& rich, float size, float maxWidth, float maxHeight, TextInfo* out);
  void Parse();
  std::string text_;
  RichText parsed_;
  bool parsedValid_ = false;
  bool parsedRich_ = true;
  TextInfo info_;
  // What the last layout was made from: a change to any of them lays the text out again.
  Vector2 laidSize_{-1, -1};
  float laidFontSize_ = -1, laidMin_ = -1, laidMax_ = -1, laidSpacing_ = 0;
  FontAsset* laidFont_ = nullptr;
  Color laidColor_;
  TextAlignment laidAlignment_ = TextAlignment::TopLeft;
  bool laidWrap_ = true, laidAuto_ = false;
  float usedSize_ = 0;
  int layouts_ = 0;
  bool dirty_ = true;
  bool truncatedWarned_ = false;
  // The last preferred measurement and what it was made from: layout groups ask often.
  // Two measurements are kept: the unwrapped one (a group's width pass) and the last one at a
  // width (its height pass), so a re-layout that alternates between them measures nothing.
  struct PreferredCache {
    bool valid = false, autoSize = false, rich = true, wrap = true;
    uint64_t text = 0;
    float width = 0, size = 0, max = 0;
    FontAsset* font = nullptr;
    Vector2 value;
  };
  bool PreferredCacheValid(const PreferredCache& c, float width) const;
  Vector2 CachedMeasure(float width);
  uint64_t textRevision_ = 1;
  PreferredCache prefCache_[2];
};

// ---- [Layout] -------------------------------------------------------------------------------

struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

// Overrides for its object's sizes in a layout group. Negative values are unset.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  void SetPreferredHeight(float value);
  void SetPreferredWidth(float value);
  void SetIgnoreLayout(bool value);
  void OnEnable() override;
  void OnDisable() override;
};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  TextAlignment childAlignment = TextAlignment::TopLeft;
  // Sizes this group's rect by its preferred size per axis (the content size fitter's job here).
  virtual LayoutSizes CalculateAxis(RectTransform& self, int axis) = 0;
  virtual void SetChildrenAlongAxis(RectTransform& self, int axis) = 0;
  void SetDirty();
  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnTransformChildrenChanged() override { SetDirty(); }

 protected:
  // Children that take part: active, with a rect, not ignoring layout.
  void Children(RectTransform& self, std::vector<RectTransform*>& out) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true, childControlHeight = true;
  bool childForceExpandWidth = false, childForceExpandHeight = false;
  bool childScaleWidth = false, childScaleHeight = false;
  LayoutSizes CalculateAxis(RectTransform& self, int axis) override;
  void SetChildrenAlongAxis(RectTransform& self, int axis) override;

 protected:
  bool vertical_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() { vertical_ = false; }
};
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() { vertical_ = true; }
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint : uint8_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  LayoutSizes CalculateAxis(RectTransform& self, int axis) override;
  void SetChildrenAlongAxis(RectTransform& self, int axis) override;
};

class ContentSizeFitter : public Component {
 public:
  enum class FitMode : uint8_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void SetDirty();
  void OnEnable() override { SetDirty(); }
};

struct LayoutUtility {
  // The sizes a rect offers its parent group on an axis (0 horizontal, 1 vertical). Inside a
  // rebuild pass each rect is measured once per axis.
  static LayoutSizes GetSizes(RectTransform& rect, int axis);
  // A group's own layout input on an axis, once per rebuild pass.
  static LayoutSizes GroupSizes(LayoutGroup& group, RectTransform& rect, int axis);
  // The pass in progress (0 outside a rebuild); each axis pass of a rebuild gets a new number.
  static uint64_t currentPass();
  static const RectTransform::LayoutParts& Parts(RectTransform& rect);
};

class LayoutRebuilder {
 public:
  // Marks the outermost layout root above the rect; it rebuilds after LateUpdate.
  static void MarkLayoutForRebuild(RectTransform* rect);
  // Rebuilds the subtree at once, deepest groups first, each axis sizes then positions.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  // Runs the marked rebuilds (the UiRebuild phase).
  static void RebuildMarked();
  static int64_t rebuildCount();  // groups laid out since start
};

// ---- [Events] -------------------------------------------------------------------------------

enum class MoveDirection : uint8_t { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  bool used = false;
  GameObject* selectedObject() const;
  void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
  int pointerId = -1;  // the mouse -1, a touch its finger's id
  Vector2 position;
  Vector2 delta;          // the pointer's move since the last event
  Vector2 pressPosition;  // where the button went down
  int button = 0;
  // The camera of the canvas that was pressed (null for an overlay), for converting later positions
  // of the same pointer into that canvas.
  const Camera* pressEventCamera = nullptr;
  GameObject* pointerEnter = nullptr;
  GameObject* pointerPress = nullptr;
  GameObject* pointerDrag = nullptr;  // the drag handler under the press, if any
  bool dragging = false;
  // A drag begins once the pointer moved the event system's drag threshold from the press; a press
  // handler clears it to be dragged from the first move (sliders do).
  bool useDragThreshold = true;
  float clickTime = 0;
  int clickCount = 0;
};

struct AxisEventData : BaseEventData {
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

// Handler interfaces: a component implements the ones it answers; events go to every component
// of the target object that implements them.
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect(BaseEventData& e) = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect(BaseEventData& e) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct ISubmitHandler { virtual ~ISubmitHandler() = default; virtual void OnSubmit(BaseEventData& e) = 0; };
struct ICancelHandler { virtual ~ICancelHandler() = default; virtual void OnCancel(BaseEventData& e) = 0; };
struct IMoveHandler { virtual ~IMoveHandler() = default; virtual void OnMove(AxisEventData& e) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
// A drag: begun after the press moved far enough, then a drag event per move while the button is
// held, ended at the release. They go to the press's nearest object that has an IDragHandler.
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

struct ExecuteEvents {
  // Calls `call` on every component of `target` that implements H; true when one did.
  template <class H, class E>
  static bool Execute(GameObject* target, E& data, void (H::*call)(E&));
  // The object itself or its nearest ancestor that has an H.
  template <class H>
  static GameObject* GetEventHandler(GameObject* target);
};

// ---- [Selectables] --------------------------------------------------------------------------

struct Navigation {
  enum class Mode : uint8_t { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
  Mode mode = Mode::Automatic;
  bool wrapAround = false;
  Handle<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

struct ColorBlock {
  Color normalColor = Color::white;
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

class Selectable : public Component,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IMoveHandler {
 public:
  enum class State : uint8_t { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  Navigation navigation;
  ColorBlock colors;
  Handle<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  bool IsInteractable() const;  // interactable, enabled, and no canvas group forbids it
  void Select();
  State currentState() const;

  Selectable* FindSelectableOnLeft();
  Selectable* FindSelectableOnRight();
  Selectable* FindSelectableOnUp();
  Selectable* FindSelectableOnDown();
  // Automatic navigation: the best candidate in a world direction, or null.
  Selectable* FindSelectable(Vector3 direction);

  // Every enabled selectable in creation order (navigation candidates).
  static const std::vector<Selectable*>& allSelectables();

  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnMove(AxisEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void ApplyTransition();
  bool interactable_ = true;
  bool hasSelection_ = false, isPointerInside_ = false, isPointerDown_ = false;

 private:
  void Navigate(AxisEventData& e, Selectable* target);
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  // Called in order on click and submit.
  std::vector<std::function<void()>> onClick;
  void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
  void RemoveAllListeners() { onClick.clear(); }
  // The button's click as the pointer or submit gives it: nothing when not interactable.
  void Press();
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
};

// ---- [Event system] -------------------------------------------------------------------------

// What the input module reads. The game replaces it with its own device input by setting
// StandaloneInputModule::inputOverride.
class BaseInput : public Component {
 public:
  virtual bool GetButtonDown(std::string_view buttonName) const;
  virtual float GetAxisRaw(std::string_view axisName) const;
  virtual Vector2 mousePosition() const;
  virtual bool GetMouseButtonDown(int button) const;
  virtual bool GetMouseButtonUp(int button) const;
  virtual bool GetMouseButton(int button) const;
  virtual bool mousePresent() const;
  virtual Vector2 mouseScrollDelta() const;
  // This frame's touches, each its own pointer beside the mouse.
  virtual std::span<const Touch> touches() const;
};

class StandaloneInputModule : public Component {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string submitButton = "Submit";
  std::string cancelButton = "Cancel";
  float inputActionsPerSecond = 10;
  float repeatDelay = 0.5f;
  Handle<BaseInput> inputOverride;

  BaseInput* input();
  void Process(EventSystem& system);

 private:
  bool SendMoveEvent(EventSystem& system);
  void ProcessMouse(EventSystem& system);
  void ProcessTouches(EventSystem& system);
  // A pointer goes down on whatever is under it (its drag candidate noted), drags that while it is
  // held, and comes up (ending the drag, clicking what it pressed when it is still over it).
  void Press(EventSystem& system, PointerEventData& pointer, GameObject* over, Handle<GameObject>& pressed,
             Handle<GameObject>& dragged);
  void Drag(EventSystem& system, PointerEventData& pointer, Handle<GameObject>& dragged);
  void Release(PointerEventData& pointer, Handle<GameObject>& pressed, Handle<GameObject>& dragged,
               GameObject* over, bool click, bool moved);
  struct TouchPointer {
    PointerEventData data;
    Handle<GameObject> pressed;
    Handle<GameObject> dragged;
    bool seen = false;  // in this frame's touches
  };
  std::vector<TouchPointer> touchPointers_;  // one per finger on the screen
  float prevActionTime_ = -1e9f;  // long ago: the first press acts at once
  Vector2 lastMoveVector_;
  int consecutiveMoveCount_ = 0;
  Vector2 lastMouse_{-1e9f, -1e9f};
  PointerEventData pointer_;
  Handle<GameObject> hovered_;
  Handle<GameObject> pressed_;
  Handle<GameObject> dragged_;
  Handle<BaseInput> defaultInput_;
};

class EventSystem : public Component {
 public:
  Handle<GameObject> firstSelectedGameObject;
  bool sendNavigationEvents = true;
  int pixelDragThreshold = 10;

  // The first enabled event system.
  static EventSystem* current();
  // Raised when a new event system becomes current (the device input installs its override).
  static inline Event<EventSystem*> A_Created;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  bool alreadySelecting() const { return selecting_; }
  // Deselects the old selection, then selects the new one; a call from inside a select or deselect
  // handler is refused with a warning.
  void SetSelectedGameObject(GameObject* selected);
  void SetSelectedGameObject(GameObject* selected, BaseEventData& pointer);
  // The topmost raycast target under a screen point, through masks and canvas groups; null for none.
  GameObject* RaycastTop(Vector2 screenPoint) const;
  void RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& hits) const;
  bool IsPointerOverGameObject() const;

  StandaloneInputModule* inputModule() const { return GetComponent<StandaloneInputModule>(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // Runs the input module (the UiEvents phase).
  void Tick();

 private:
  Handle<GameObject> selected_;
  bool selecting_ = false;
  bool startSelected_ = false;
};

// ---- [Elements] -----------------------------------------------------------------------------

// Vertical and horizontal scrolling of a content rect inside a viewport; 0 is the bottom (left).
class ScrollRect : public Component, public IScrollHandler {
 public:
  Handle<RectTransform> content;
  Handle<RectTransform> viewport;  // null: this object's rect
  bool horizontal = false, vertical = true;
  float scrollSensitivity = 30;
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  RectTransform* viewRect() const;
  void OnScroll(PointerEventData& e) override;
};

// A horizontal slider from minValue at its rect's left edge to maxValue at its right: a press puts
// the value under the pointer and a drag carries it along.
class Slider : public Selectable, public IDragHandler {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  std::vector<std::function<void(float)>> onValueChanged;
  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void OnMove(AxisEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  float Clamp(float v) const;
  void UpdateDrag(const PointerEventData& e);
  float value_ = 0;
};

// Integer or decimal entry, validated as it is typed. A click or a submit starts editing: the
// frame's typed text is appended and Backspace removes the last character; Enter, a submit, a
// click elsewhere, losing the selection or disabling ends it (onEndEdit), Escape ends it with the
// text it had before.
class InputField : public Selectable, public ISubmitHandler, public IPointerClickHandler {
 public:
  enum class ContentType : uint8_t { Standard = 0, IntegerNumber = 1, DecimalNumber = 2 };
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  Handle<Label> textComponent;
  std::vector<std::function<void(const std::string&)>> onEndEdit;
  const std::string& text() const { return text_; }
  void SetText(std::string_view value);
  // Appends typed characters that the content type accepts.
  void Type(std::string_view characters);
  bool isFocused() const { return editing_; }
  void ActivateInputField();
  // Ends editing and raises onEndEdit; `revert` puts back the text editing started with.
  void DeactivateInputField(bool revert = false);
  // The field being edited, or null. Keys it reads (Escape, Enter) are its own then.
  static InputField* editing();
  // A field edits now or ended its edit in this frame: the keys of this frame were the field's.
  static bool ownsKeysThisFrame();

  void OnSubmit(BaseEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnDisable() override;
  void Update() override;

 private:
  void ShowText();
  std::string text_;
  std::string original_;
  bool editing_ = false;
  int startFrame_ = -1;
};

// ---- [Module] -------------------------------------------------------------------------------

namespace ui {
// Installs the UiEvents and UiRebuild hooks (again after each engine reset). Idempotent.
void InstallLoopHooks();
// A root overlay canvas with a scaler (1920x1080, match 0.5), its rect filling the screen.
Canvas* CreateCanvas(std::string name, int sortingOrder = 0);
// A child UI object with a rect (and the component T when not RectTransform).
template <class T = RectTransform>
T* CreateChild(Transform& parent, std::string name) {
  GameObject* go = GameObject::Create(std::move(name), &parent);
  if (!go->GetComponent<RectTransform>()) go->AddComponent<RectTransform>();
  if constexpr (std::is_same_v<T, RectTransform>) return go->GetComponent<RectTransform>();
  else return go->AddComponent<T>();
}
// An RGBA texture from a PNG file (rows flipped to the bottom-first order of textures).
Result<Texture2D*> LoadPngTexture(const std::string& path);
// Builds the frame's UI draw list now (also run in the UiRebuild phase).
void BuildDrawList();
// Canvases alive, in creation order.
const std::vector<Canvas*>& canvases();
}  // namespace ui

// ---- templates ----
template <class H, class E>
bool ExecuteEvents::Execute(GameObject* target, E& data, void (H::*call)(E&)) {
  if (!target || !target->activeInHierarchy()) return false;
  bool any = false;
  for (int i = 0; i < target->componentCount(); ++i) {
    Component* c = target->GetComponentAt(i);
    if (!c || !c->isActiveAndEnabled()) continue;
    if (H* h = dynamic_cast<H*>(c)) {
      (h->*call)(data);
      any = true;
      if (!target->activeInHierarchy()) break;
    }
  }
  return any;
}

template <class H>
GameObject* ExecuteEvents::GetEventHandler(GameObject* target) {
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) {
    GameObject& go = t->gameObject();
    for (int i = 0; i < go.componentCount(); ++i) {
      Component* c = go.GetComponentAt(i);
      if (c && c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return &go;
    }
  }
  return nullptr;
}

}  // namespace engine
