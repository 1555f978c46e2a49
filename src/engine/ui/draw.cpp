// The module's loop hooks and the frame's UI draw list: canvases in sorting order, each tree
// depth-first, group alpha and mask clips carried down, labels split by atlas.
// Index: [State] [Hooks] [Draw list] [Images from files]
// The UI's own PNG reader, kept to this file: package pictures (PNG and JPEG) go through the
// assets module and the full library.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>

#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace ui {

// ---- [State] -------------------------------------------------------------------------------------
detail::State& detail::S() {
  static State* s = new State();
  return *s;
}

const std::vector<Canvas*>& canvases() {
  return detail::S().canvases;
}

// ---- [Hooks] -------------------------------------------------------------------------------------
void InstallLoopHooks() {
  static bool installed = false;
  static int64_t installedFor = -1;
  auto install = [] {
    Engine::AddHook(LoopPhase::UiEvents, [] {
      if (EventSystem* es = EventSystem::current()) es->Tick();
    });
    Engine::AddHook(LoopPhase::UiRebuild, [] {
      LayoutRebuilder::RebuildMarked();
      BuildDrawList();
    });
  };
  if (installedFor == Engine::resetCount()) return;
  installedFor = Engine::resetCount();
  install();
  if (!installed) {
    installed = true;
    Engine::OnReset([] {
      auto& s = detail::S();
      s.dirtyLayouts.clear();
      s.eventSystems.clear();
      s.selectables.clear();
      s.canvases.clear();
      RenderSystem::uiDrawList().Clear();
      // Hooks come back with the first canvas or event system of the new run.
    });
  }
}

Canvas* CreateCanvas(std::string name, int sortingOrder) {
  GameObject* go = GameObject::Create(std::move(name));
  go->AddComponent<RectTransform>();
  Canvas* c = go->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  go->AddComponent<CanvasScaler>();
  return c;
}

// ---- [Draw list] ---------------------------------------------------------------------------------
namespace {

// The UI parts of one object, each the first live component of its kind, as GetComponent finds
// it. The kinds a component type is are looked up once per type: the walk visits every object of
// every canvas each frame, and a cast per kind and component was most of its time.
struct UiParts {
  CanvasGroup* group = nullptr;
  RectTransform* rect = nullptr;
  Mask* mask = nullptr;
  RectMask2D* rectMask = nullptr;
  Graphic* graphic = nullptr;
  Label* label = nullptr;  // the graphic, when it is a label
};

enum UiKind : uint8_t { kGroup = 1, kRect = 2, kMask = 4, kRectMask = 8, kGraphic = 16, kLabel = 32 };

uint8_t KindsOf(Component& c) {
  struct Entry {
    const ComponentType* type;
    uint8_t kinds;
  };
  static std::vector<Entry> known;
  const ComponentType* type = &c.type();
  for (const Entry& e : known)
    if (e.type == type) return e.kinds;
  uint8_t kinds = 0;
  if (dynamic_cast<CanvasGroup*>(&c)) kinds |= kGroup;
  if (dynamic_cast<RectTransform*>(&c)) kinds |= kRect;
  if (dynamic_cast<Mask*>(&c)) kinds |= kMask;
  if (dynamic_cast<RectMask2D*>(&c)) kinds |= kRectMask;
  if (dynamic_cast<Graphic*>(&c)) kinds |= kGraphic;
  if (dynamic_cast<Label*>(&c)) kinds |= kLabel;
  known.push_back({type, kinds});
  return kinds;
}

UiParts PartsOf(const GameObject& go) {
  UiParts p;
  const int n = go.componentCount();
  for (int i = 0; i < n; ++i) {
    Component* c = go.GetComponentAt(i);
    if (!c) continue;
    const uint8_t kinds = KindsOf(*c);
    if (!kinds) continue;
    if ((kinds & kGroup) && !p.group) p.group = dynamic_cast<CanvasGroup*>(c);
    if ((kinds & kRect) && !p.rect) p.rect = dynamic_cast<RectTransform*>(c);
    if ((kinds & kMask) && !p.mask) p.mask = dynamic_cast<Mask*>(c);
    if ((kinds & kRectMask) && !p.rectMask) p.rectMask = dynamic_cast<RectMask2D*>(c);
    if ((kinds & kGraphic) && !p.graphic) {
      p.graphic = dynamic_cast<Graphic*>(c);
      if (kinds & kLabel) p.label = dynamic_cast<Label*>(c);
    }
  }
  return p;
}

struct Walk {
  UiDrawList* list = nullptr;
  const Camera* camera = nullptr;
  int order = 0;
  // The camera's matrices and pixel rect, taken once per canvas: the same arithmetic as
  // Camera::WorldToScreenPoint without rebuilding (and inverting) them for every corner.
  Matrix4x4 view, projection, viewProjection;
  float pixelW = 0, pixelH = 0, originX = 0, originY = 0;
  // The element's own matrix, with the camera's folded in when there is one.
  Matrix4x4 toClip;

  void SetCamera(const Camera* c) {
    camera = c;
    if (!c) return;
    view = c->worldToCameraMatrix();
    projection = c->projectionMatrix();
    viewProjection = projection * view;
    pixelW = static_cast<float>(c->pixelWidth());
    pixelH = static_cast<float>(c->pixelHeight());
    originX = c->rect.x * static_cast<float>(Screen::width());
    originY = c->rect.y * static_cast<float>(Screen::height());
  }

  Vector2 WorldToScreen(Vector3 world) const {
    if (!camera) return {world.x, world.y};
    return ClipToScreen(viewProjection * Vector4(world, 1.0f));
  }

  Rect ScreenRect(const RectTransform& rect) const {
    if (!camera) return RectTransformUtility::ScreenRect(rect, nullptr);
    Vector3 c[4];
    rect.GetWorldCorners(c);
    Vector2 mn{HUGE_VALF, HUGE_VALF}, mx{-HUGE_VALF, -HUGE_VALF};
    for (auto& w : c) {
      Vector2 p = WorldToScreen(w);
      mn = Vector2::Min(mn, p);
      mx = Vector2::Max(mx, p);
    }
    return Rect::MinMaxRect(mn.x, mn.y, mx.x, mx.y);
  }

  Vector2 ClipToScreen(const Vector4& clip) const {
    float vx = 0.5f, vy = 0.5f;
    if (clip.w != 0) {
      vx = (clip.x / clip.w) * 0.5f + 0.5f;
      vy = (clip.y / clip.w) * 0.5f + 0.5f;
    }
    return {vx * pixelW + originX, vy * pixelH + originY};
  }

  // A point of the element whose matrix toClip holds (set by Emit). `inFront` turns false when a
  // camera sees the point on or behind its near plane, where the projection would mirror it
  // through the screen's centre.
  Vector2 ToScreen(Vector2 local, bool& inFront) const {
    if (!camera) {
      Vector3 w = toClip.MultiplyPoint3x4({local.x, local.y, 0});
      return {w.x, w.y};
    }
    const Vector4 clip = toClip * Vector4(local.x, local.y, 0, 1);
    if (!(clip.w > 0 && clip.z >= -clip.w)) inFront = false;
    return ClipToScreen(clip);
  }

  // Quad colours are multiplied by `mul`: the graphic's colour for images, only tint and alpha for
  // labels, whose characters carry their own colours.
  // `screenRect` is the graphic's rect on screen, `m` its matrix, both read once per graphic.
  void Emit(Graphic& g, const Matrix4x4& m, const Rect& screenRect, float alpha, bool clipped,
            const Rect& clip, const std::vector<UiVertexQuad>& quads, std::size_t from, std::size_t to,
            Texture* texture, UiSampling sampling, bool ownColours = false) {
    if (from >= to) return;
    alpha *= g.crossFadeAlpha;
    UiElementRecord& e = list->AddElement();
    e.element = g.gameObject().name();
    e.type = g.type().name;
    e.rect = screenRect;
    Color c = g.color * g.tint;
    c.a *= alpha;
    e.color = c;
    e.texture = texture;
    if (texture)
      e.atlas = texture->name();
    else
      e.atlas.clear();
    e.sampling = sampling;
    e.clipped = clipped;
    e.clip = clip;
    e.canvasOrder = order;
    Color mul = ownColours ? Color(g.tint.r, g.tint.g, g.tint.b, g.tint.a * alpha) : c;
    toClip = camera ? viewProjection * m : m;
    for (std::size_t i = from; i < to; ++i) {
      const UiVertexQuad& q = quads[i];
      // Every corner goes through the matrix, so rotated and slanted quads keep their shape.
      Vector2 corner[4];
      bool inFront = true;
      if (q.slanted) {
        for (int k = 0; k < 4; ++k) corner[k] = ToScreen(q.corners[k], inFront);
      } else {
        corner[0] = ToScreen(q.min, inFront);
        corner[1] = ToScreen({q.min.x, q.max.y}, inFront);
        corner[2] = ToScreen(q.max, inFront);
        corner[3] = ToScreen({q.max.x, q.min.y}, inFront);
      }
      // A world-space quad that reaches the camera's near plane is not drawn: its corners behind
      // the camera would come out upside down (a number flying past the camera read "91").
      if (!inFront) continue;
      Vector2 a = Vector2::Min(Vector2::Min(corner[0], corner[1]), Vector2::Min(corner[2], corner[3]));
      Vector2 b = Vector2::Max(Vector2::Max(corner[0], corner[1]), Vector2::Max(corner[2], corner[3]));
      if (clipped) {
        // Quads wholly outside the clip are dropped; the scissor trims the rest.
        if (b.x <= clip.xMin() || a.x >= clip.xMax() || b.y <= clip.yMin() || a.y >= clip.yMax()) continue;
      }
      UiQuadRecord& r = list->AddQuad();
      r.min = a;
      r.max = b;
      for (int k = 0; k < 4; ++k) r.corners[k] = corner[k];
      r.uvMin = q.uvMin;
      r.uvMax = q.uvMax;
      r.color = q.color * mul;
      ++e.quadCount;
    }
  }

  void DrawLabel(Label& label, const Matrix4x4& m, const Rect& screenRect, float alpha, bool clipped,
                 const Rect& clip) {
    const TextInfo& info = label.textInfo();
    auto& quads = detail::S().quads;
    // One element per run of characters that share a texture: a label on one atlas is one element.
    int k = 0;
    while (k < info.characterCount) {
      const CharacterInfo& first = info.characterInfo[static_cast<std::size_t>(k)];
      if (!first.isVisible) {
        ++k;
        continue;
      }
      Texture2D* tex = nullptr;
      UiSampling sampling = UiSampling::Color;
      auto textureOf = [](const CharacterInfo& c, UiSampling& s) -> Texture2D* {
        if (c.elementType == TextElementType::Sprite) {
          s = UiSampling::Color;
          return c.sprite ? c.sprite->texture.get() : nullptr;
        }
        s = c.fontAsset && c.fontAsset->renderMode() == GlyphRenderMode::SDF ? UiSampling::Sdf
                                                                             : UiSampling::Alpha;
        if (!c.fontAsset || c.atlasIndex >= static_cast<int>(c.fontAsset->atlases().size())) return nullptr;
        return c.fontAsset->atlases()[static_cast<std::size_t>(c.atlasIndex)].get();
      };
      tex = textureOf(first, sampling);
      quads.clear();
      int j = k;
      for (; j < info.characterCount; ++j) {
        const CharacterInfo& c = info.characterInfo[static_cast<std::size_t>(j)];
        if (!c.isVisible) continue;
        UiSampling s;
        if (textureOf(c, s) != tex || s != sampling) break;
        UiVertexQuad q;
        q.min = {c.bottomLeft.x, c.bottomLeft.y};
        q.max = {c.topRight.x, c.topRight.y};
        q.uvMin = c.uvMin;
        q.uvMax = c.uvMax;
        q.color = c.color;
        q.slanted = c.italic;
        q.corners[0] = {c.bottomLeft.x, c.bottomLeft.y};
        q.corners[1] = {c.topLeft.x, c.topLeft.y};
        q.corners[2] = {c.topRight.x, c.topRight.y};
        q.corners[3] = {c.bottomRight.x, c.bottomRight.y};
        quads.push_back(q);
        // Fonts without a bold face draw bold as the glyph again, a little to the right.
        if (c.bold && c.elementType == TextElementType::Character) {
          const float shift = std::max(1.0f, c.pointSize * 0.04f);
          q.slanted = true;
          for (Vector2& p : q.corners) p.x += shift;
          q.min.x += shift;
          q.max.x += shift;
          quads.push_back(q);
        }
      }
      Emit(label, m, screenRect, alpha, clipped, clip, quads, 0, quads.size(), tex, sampling, true);
      k = j;
    }
  }

  void Visit(Transform& t, float alpha, bool clipped, Rect clip) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    const UiParts parts = PartsOf(go);
    if (CanvasGroup* group = parts.group; group && group->enabled())
      alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    RectTransform* rt = parts.rect;
    Mask* mask = parts.mask;
    bool masks = rt && ((parts.rectMask && parts.rectMask->enabled()) || (mask && mask->enabled()));
    Graphic* g = parts.graphic;
    if (g && g->isActiveAndEnabled() && alpha > 0 && !(mask && mask->enabled() && !mask->showMaskGraphic)) {
      // Reading the corners lays the chain of rects above out before the matrix is read.
      const Rect screenRect = rt ? ScreenRect(*rt) : Rect();
      Matrix4x4 m = t.localToWorldMatrix();
      if (Label* label = parts.label) {
        DrawLabel(*label, m, screenRect, alpha, clipped, clip);
      } else {
        auto& quads = detail::S().quads;
        quads.clear();
        g->Populate(quads);
        const Texture* tex = g->mainTexture();
        Emit(*g, m, screenRect, alpha, clipped, clip, quads, 0, quads.size(), const_cast<Texture*>(tex),
             UiSampling::Color);
      }
    }
    if (masks) {
      Rect r = ScreenRect(*rt);
      if (clipped) {
        float x0 = std::max(r.xMin(), clip.xMin()), y0 = std::max(r.yMin(), clip.yMin());
        float x1 = std::min(r.xMax(), clip.xMax()), y1 = std::min(r.yMax(), clip.yMax());
        r = Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
      }
      clip = r;
      clipped = true;
    }
    for (int i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i), alpha, clipped, clip);
  }
};
}  // namespace

void BuildDrawList() {
  UiDrawList& list = RenderSystem::uiDrawList();
  list.Clear();
  static std::vector<Canvas*> roots;
  roots.clear();
  for (Canvas* c : detail::S().canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  ui::detail::SortBySortingOrder(roots);
  for (Canvas* c : roots) {
    c->UpdateRootRect();
    Walk w;
    w.list = &list;
    w.SetCamera(c->eventCamera());
    w.order = c->sortingOrder;
    w.Visit(c->transform(), 1, false, Rect());
  }
  // Glyphs added while laying labels out reach their atlases before the backend samples them.
  FontAsset::FlushAll();
  list.Batch();
}

// ---- [Images from files] -------------------------------------------------------------------------
Result<Texture2D*> LoadPngTexture(const std::string& path) {
  auto bytes = FileSystem::Current().ReadAll(path);
  if (!bytes) return Result<Texture2D*>::Fail(Format("image {0}: {1}", path, bytes.message()));
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                      static_cast<int>(bytes->size()), &w, &h, &n, 4);
  if (!px)
    return Result<Texture2D*>::Fail(
        Format("image {0} is not a PNG that can be read: {1}", path, stbi_failure_reason()));
  auto tex = Texture2D::Create(w, h, TextureFormat::RGBA32);
  if (!tex) {
    stbi_image_free(px);
    return Result<Texture2D*>::Fail(Format("image {0}: {1}", path, tex.message()));
  }
  // Files store rows from the top; textures from the bottom.
  std::vector<uint8_t> flipped(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    std::copy(px + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4,
              px + static_cast<std::size_t>(h - y) * static_cast<std::size_t>(w) * 4,
              flipped.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
  stbi_image_free(px);
  (void)(*tex)->LoadRawTextureData(flipped);
  (*tex)->Apply(false);
  (*tex)->SetName(path.substr(path.find_last_of('/') + 1));
  return *tex;
}

}  // namespace ui
}  // namespace engine
