// The UI module headless: rects and the scaler, fonts and labels on DejaVu Sans, rich text, layout,
// groups and masks, the event system and navigation.
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Runs each UI test without a window on a 1920 by 1080 screen with scripted input. A test builds
// objects under the fixture's canvas and queues mouse, touch or key events. It then runs frames,
// or calls a module function directly, and checks rects, selection, recorded quads or handler
// calls. At this size a canvas unit is one pixel, so the canvas centre is screen point (960, 540),
// with y growing upwards. Queued input takes effect at the next Engine::RunFrames, so a check made
// before that frame still sees the old state.
class UiTest : public testsupport::EngineTest {
 protected:
  // The engine comes up first, then rendering, then input, and the canvas last because it is a
  // scene object that takes its size from the screen.
  void SetUp() override {
    EngineTest::SetUp();
    RenderOptions o;
    o.headless = true;
    o.width = 1920;
    o.height = 1080;
    RenderSystem::Initialize(o);
    RenderSystem::InstallLoopHooks();
    Input::Reset();
    auto src = std::make_unique<ScriptedInput>();
    // The raw pointer is taken before the move below hands ownership to Input. The tests keep
    // using it to queue events, but they do not own the source.
    input = src.get();
    Input::SetSource(std::move(src));
    Input::InstallLoopHook();
    // The axes come from the real content file, so tests that move the selection with a held key
    // depend on the bindings in it.
    auto axes = LoadAxisDefinitions(std::string(QUILLRUN_SOURCE_DIR) + "/content/input/axes.json");
    // A fatal failure here leaves SetUp before the canvas exists. GoogleTest then skips the test
    // body, so no test runs with a null canvas.
    ASSERT_TRUE(axes);
    Input::SetAxes(std::move(*axes));
    canvas = ui::CreateCanvas("Canvas");
  }
  // Input is reset first and the renderer shut down last, after the base class has torn the engine
  // down. No test should use the input or canvas pointers after this.
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
    RenderSystem::Shutdown();
  }

  // Positions are offsets from the parent's centre with the default anchors. A rect at {-400, 0}
  // directly under the canvas is therefore centred on screen x 560.
  RectTransform* Rect(Transform& parent, const char* name, Vector2 pos, Vector2 size) {
    RectTransform* r = ui::CreateChild(parent, name);
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }

  // Borrowed from Input, which owns the source after SetUp.
  ScriptedInput* input = nullptr;
  Canvas* canvas = nullptr;
};

// At a match of 0.5 the factor is the geometric mean of the width and height ratios. For 2400x1080
// the ratios are 1.25 and 1, and the root of 1.25 is 1.118. For 1080x2400 they are 0.5625 and
// 2.222, whose product is again 1.25, so the turned screen gets the same factor.
TEST(CanvasScalerMath, ScaleFactorMatchesHalfWayBetweenWidthAndHeight) {
  struct Row {
    float w, h, expected;
  } rows[] = {{1920, 1080, 1.0f}, {1280, 720, 0.6667f}, {2400, 1080, 1.118f}, {1080, 2400, 1.118f}, {3840, 2160, 2.0f}};
  for (const Row& r : rows)
    EXPECT_NEAR(CanvasScaler::ScaleFactor({r.w, r.h}, {1920, 1080}, 0.5f), r.expected, 0.0005f) << r.w << "x" << r.h;
}

TEST_F(UiTest, StretchedRectSizeAndWorldCornersClockwiseFromBottomLeft) {
  RectTransform* parent = Rect(canvas->transform(), "Panel", {0, 0}, {400, 300});
  RectTransform* child = ui::CreateChild(parent->transform(), "Inner");
  child->anchorMin = {0, 0};
  child->anchorMax = {1, 1};
  // With anchors stretched over the whole parent, sizeDelta is added to the parent's size: 400 -
  // 20 = 380 wide and 300 - 20 = 280 high. The corners below are therefore 190 and 140 away from
  // the centre.
  child->sizeDelta = {-20, -20};
  EXPECT_FLOAT_EQ(child->rect().width, 380);
  EXPECT_FLOAT_EQ(child->rect().height, 280);
  Vector3 c[4];
  child->GetWorldCorners(c);
  // The canvas centre is the screen centre at scale 1.
  EXPECT_NEAR(c[0].x, 960 - 190, 1e-3);
  // Corner 0 is the bottom-left one, and the rest follow clockwise. Other tests rely on this when
  // they read c[1].y as a rect's top and c[0].y as its bottom.
  EXPECT_NEAR(c[0].y, 540 - 140, 1e-3);
  EXPECT_NEAR(c[1].y, 540 + 140, 1e-3);  // top-left
  EXPECT_NEAR(c[1].x, 960 - 190, 1e-3);
  EXPECT_NEAR(c[2].x, 960 + 190, 1e-3);  // top-right
  EXPECT_NEAR(c[3].y, 540 - 140, 1e-3);  // bottom-right
  EXPECT_NEAR(c[3].x, 960 + 190, 1e-3);
}

TEST_F(UiTest, PointOnTheRightOrTopEdgeIsOutside) {
  // The box covers x 910 to 1010 and y 490 to 590. The left and bottom edges belong to it and the
  // right and top edges do not, so two boxes that touch cannot both claim a point on their shared
  // edge.
  RectTransform* r = Rect(canvas->transform(), "Box", {0, 0}, {100, 100});
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*r, {910, 490}));
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*r, {1009.9f, 589.9f}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, {1010, 540}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, {960, 590}));
}

// ---- fonts ----
TEST_F(UiTest, DejaVuAddsLatinAndReportsTheHanCharacterMissing) {
  FontAsset* font = Fonts::Default();
  ASSERT_NE(font, nullptr);
  std::string missing;
  // One missing character makes the whole call return false, yet the characters the font does have
  // are still added. The missing string receives just those that failed.
  EXPECT_FALSE(font->TryAddCharacters("AÑ漢", missing));
  EXPECT_EQ(missing, "漢");
  EXPECT_TRUE(font->HasCharacter(U'Ñ'));
  EXPECT_FALSE(font->HasCharacter(U'漢'));
}

TEST_F(UiTest, FallbacksGoDepthFirstAndNeverLoop) {
  std::string path = Fonts::FindSystemFont("DejaVuSans.ttf");
  ASSERT_FALSE(path.empty());
  // Three separate assets are made from one font file, so they differ only in the characters
  // removed and the fallbacks set below. The test therefore needs no second font.
  auto a = FontAsset::CreateFontAsset(path, 32, 3, GlyphRenderMode::Raster, 256, 256);
  auto b = FontAsset::CreateFontAsset(path, 32, 3, GlyphRenderMode::Raster, 256, 256);
  auto c = FontAsset::CreateFontAsset(path, 32, 3, GlyphRenderMode::Raster, 256, 256);
  ASSERT_TRUE(a && b && c);
  // The raw pointers are borrowed from a, b and c, which stay in scope for the whole test. The
  // fallback tables hold such pointers too.
  FontAsset *fa = a->get(), *fb = b->get(), *fc = c->get();
  // a -> b -> c, a -> c, and c -> a (a loop): Ñ removed from a and b is found in c through b first.
  fa->fallbackFontAssetTable = {fb, fc};
  fb->fallbackFontAssetTable = {fc};
  fc->fallbackFontAssetTable = {fa};
  // A removed character counts as missing from then on although the file still has its glyph. A
  // lookup must not quietly load it again, or the fallback would not be reached.
  fa->RemoveCharacter(U'Ñ');
  fb->RemoveCharacter(U'Ñ');
  EXPECT_EQ(fa->FindFontFor(U'Ñ'), fc);
  // The asset itself is asked before its fallbacks, so a character it has does not leave it.
  EXPECT_EQ(fa->FindFontFor(U'A'), fa);
  EXPECT_EQ(fa->FindFontFor(U'漢'), nullptr);  // the loop ends
  fc->RemoveCharacter(U'Ñ');
  // The search from b goes on to c and a and comes back to b. With Ñ removed from all three it has
  // to end with null instead of going round again.
  EXPECT_EQ(fb->FindFontFor(U'Ñ'), nullptr);
}

TEST_F(UiTest, MissingFontFileIsAClearError) {
  auto f = FontAsset::CreateFontAsset("/nowhere/none.ttf");
  ASSERT_FALSE(f);
  // The message has to carry the path, so that a log line alone tells which font could not be
  // opened.
  EXPECT_NE(f.message().find("/nowhere/none.ttf"), std::string::npos);
}

// ---- labels and rich text ----
class LabelTest : public UiTest {
 protected:
  // The tests read textInfo() straight after this without running a frame, so the layout has to be
  // brought up to date on reading. The font size of 40 is the base for the percentages and caps
  // checked below.
  Label* MakeLabel(std::string_view text, Vector2 size = {1000, 200}) {
    Label* l = ui::CreateChild<Label>(canvas->transform(), "Text");
    l->rectTransform()->sizeDelta = size;
    l->fontSize = 40;
    l->SetText(text);
    return l;
  }
};

TEST_F(LabelTest, LinkCarriesIdRangeAndQuadsAdvance) {
  Label* l = MakeLabel("<link=\"Armor\"><color=#ffe88a>Armor</color></link> up");
  // Tags take no place in characterInfo. The text lays out as "Armor up", 8 characters: the link
  // covers 0 to 4, the space is 5 and the "u" is 6.
  const TextInfo& info = l->textInfo();
  ASSERT_EQ(info.linkCount, 1);
  EXPECT_EQ(info.linkInfo[0].GetLinkID(), "Armor");
  EXPECT_EQ(info.linkInfo[0].linkTextfirstCharacterIndex, 0);
  EXPECT_EQ(info.linkInfo[0].linkTextLength, 5);
  ASSERT_EQ(info.characterCount, 8);
  for (int i = 1; i < 5; ++i) EXPECT_GT(info.characterInfo[i].bottomLeft.x, info.characterInfo[i - 1].bottomLeft.x);
  Color gold = *ParseHtmlColor("#ffe88a");
  EXPECT_EQ(info.characterInfo[0].color, gold);
  // The closing tag brings back the label's own colour for what follows it.
  EXPECT_EQ(info.characterInfo[6].color, l->color);
  EXPECT_FALSE(info.characterInfo[5].isVisible);  // the space
}

// Bad markup must not lose text. Whatever is not a complete, known tag is shown as typed, while
// known tags vanish even when their partner is missing.
TEST_F(LabelTest, RichTextTagCases) {
  struct Row {
    const char* text;
    const char* shown;  // characters laid out, in order
  } rows[] = {
      {"a<color=#ff6a38>b c", "ab c"},   // unclosed colour runs to the end
      {"a</color>b", "ab"},              // stray closing tag dropped
      {"a<wobble>b", "a<wobble>b"},      // unknown tag literal
      {"a<color=#ff0000 b", "a<color=#ff0000 b"},  // unterminated tag literal
  };
  for (const Row& r : rows) {
    Label* l = MakeLabel(r.text);
    const TextInfo& info = l->textInfo();
    std::string shown;
    // The characters are turned back into UTF-8 so that the laid out text can be compared with a
    // plain string.
    for (int i = 0; i < info.characterCount; ++i) AppendUtf8(shown, info.characterInfo[i].character);
    EXPECT_EQ(shown, r.shown) << r.text;
  }
  // An unknown tag stays literal at this length too: 130 letters and the two brackets give 132
  // characters.
  std::string longTag = "<" + std::string(130, 'x') + ">";
  Label* l = MakeLabel(longTag);
  EXPECT_EQ(l->textInfo().characterCount, 132);
  Label* orange = MakeLabel("a<color=#ff6a38>b c");
  // Index 3 is the "c", after "a", "b" and the space. The unclosed colour has to carry across the
  // space to reach it.
  EXPECT_EQ(orange->textInfo().characterInfo[3].color, *ParseHtmlColor("#ff6a38"));
}

TEST_F(LabelTest, SizePercentHalvesGlyphHeight) {
  Label* l = MakeLabel("H<size=50%>H");
  const TextInfo& info = l->textInfo();
  ASSERT_EQ(info.characterCount, 2);
  float h0 = info.characterInfo[0].topLeft.y - info.characterInfo[0].bottomLeft.y;
  float h1 = info.characterInfo[1].topLeft.y - info.characterInfo[1].bottomLeft.y;
  // The ratio of the two quads is compared, not their pixel heights, so the check does not depend
  // on the font's metrics. The reported point size is exact: half of 40 is 20.
  EXPECT_NEAR(h1 / h0, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(info.characterInfo[1].pointSize, 20);
}

TEST_F(LabelTest, RichTextOffAndEscapedTextShowTags) {
  Label* off = MakeLabel("<b>x</b>");
  // With rich text off, the brackets and letters of the tags are counted as well: 3 + 1 + 4 = 8
  // characters.
  off->richText = false;
  EXPECT_EQ(off->textInfo().characterCount, 8);
  // Escaping reaches the same visible result with rich text left on, which lets outside text be
  // placed inside a label that has tags of its own.
  Label* esc = MakeLabel(EscapeRichText("<b>x</b>"));
  std::string shown;
  for (int i = 0; i < esc->textInfo().characterCount; ++i) AppendUtf8(shown, esc->textInfo().characterInfo[i].character);
  EXPECT_EQ(shown, "<b>x</b>");
}

TEST_F(LabelTest, MissingSpriteDrawsNothingAndWarnsOnce) {
  // The capture starts before the labels are made, so it sees a warning whenever their layout
  // happens to raise it.
  testsupport::LogCapture log;
  Label* a = MakeLabel("x<sprite name=nope>y");
  // The missing sprite takes no character slot, so only "x" and "y" remain.
  EXPECT_EQ(a->textInfo().characterCount, 2);
  Label* b = MakeLabel("<sprite name=nope>");
  EXPECT_EQ(b->textInfo().characterCount, 0);
  int warnings = 0;
  for (auto& line : log.lines) warnings += line.find("nope") != std::string::npos;
  // Two labels ask for the same missing name and one warning results. The memory of what was
  // reported must therefore be shared between labels.
  EXPECT_EQ(warnings, 1);
}

// A sliced image keeps its sprite's borders at their drawn size and stretches only the middle; a
// rect smaller than the two borders shrinks them in proportion, and nothing is drawn empty.
TEST_F(UiTest, ASlicedImageDrawsNineQuadsWithEdgesAtTheirSize) {
  // The sprite is a local and each image keeps its address, so it is declared outside the loop and
  // outlives the cases that draw it.
  Sprite frame;
  frame.name = "frame";
  frame.texture = Texture2D::whiteTexture();
  frame.rect = {0, 0, 32, 32};
  frame.borderLeft = frame.borderBottom = frame.borderRight = frame.borderTop = 3;
  // Borders of 3 at scale 2 are drawn 6 wide. At 200x100 there are 3 by 3 parts. At 8x8 the two
  // borders want 12, so they shrink by 8/12 to 4 and leave no middle: 2 by 2 parts. At 12x40 the
  // borders fill the width exactly, so the middle column is dropped: 2 by 3 parts.
  struct Case {
    Vector2 size;
    size_t quads;
    float edge;  // drawn width of the bottom-left corner
  } cases[] = {{{200, 100}, 9, 6}, {{8, 8}, 4, 4}, {{12, 40}, 6, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.x);
    RectTransform* r = Rect(canvas->transform(), "Frame", {0, 0}, c.size);
    Image* image = r->gameObject().AddComponent<Image>();
    image->sprite = &frame;
    image->type = ImageType::Sliced;
    image->borderScale = 2;
    std::vector<UiVertexQuad> quads;
    image->Populate(quads);
    ASSERT_EQ(quads.size(), c.quads);
    // Quads are in local space around the centre. The first is the bottom-left corner and the last
    // the top-right, so these two give the outer bounds.
    EXPECT_FLOAT_EQ(quads.front().min.x, -c.size.x / 2);
    EXPECT_FLOAT_EQ(quads.front().max.x - quads.front().min.x, c.edge);
    EXPECT_FLOAT_EQ(quads.back().max.x, c.size.x / 2);
    EXPECT_FLOAT_EQ(quads.back().max.y, c.size.y / 2);
    // The corner shows only the sprite's corner: 3 of its 32 pixels.
    const engine::Rect uv = frame.uv();
    // The texture part follows the sprite's border, not the drawn size. The corner takes 3/32 of
    // the sprite whether it is drawn 6 or 4 wide.
    EXPECT_NEAR((quads.front().uvMax.x - quads.front().uvMin.x) / uv.width, 3.0f / 32, 1e-5f);
    if (c.quads == 9) {
      // Index 4 is the centre of the 3 by 3 grid, here 200 - 2 * 6 = 188 wide.
      EXPECT_FLOAT_EQ(quads[4].max.x - quads[4].min.x, c.size.x - 2 * c.edge) << "the middle stretches";
    }
    image->type = ImageType::Simple;
    // The list is emptied so that the count below belongs to this call alone.
    quads.clear();
    image->Populate(quads);
    EXPECT_EQ(quads.size(), 1u) << "a simple image stays one quad";
    Destroy(&r->gameObject());
  }
}

// A sheet's border larger than its sprite is clamped into it, with one warning.
TEST_F(UiTest, ASpriteBorderLargerThanTheSpriteIsClampedWithOneWarning) {
  testsupport::TempFolder temp;
  // The JSON below names its texture as sheet.png, so the picture is copied next to it under that
  // name.
  std::filesystem::copy_file(std::string(QUILLRUN_SOURCE_DIR) + "/content/ui/sprites.png", temp / "sheet.png");
  // The stream is a temporary that closes at the end of this statement, so the file is fully
  // written before Load opens it.
  std::ofstream(temp / "sheet.json") << R"({"texture": "sheet.png", "sprites": [
      {"name": "wide", "x": 0, "y": 0, "w": 32, "h": 16, "border": [30, 4, 10, 4]},
      {"name": "fine", "x": 32, "y": 0, "w": 32, "h": 32, "border": [3, 3, 3, 3]}]})";
  testsupport::LogCapture log;
  auto sheet = SpriteAsset::Load(temp / "sheet.json");
  ASSERT_TRUE(sheet) << sheet.message();
  const Sprite* wide = (*sheet)->Find("wide");
  ASSERT_NE(wide, nullptr);
  // The side borders ask for 30 + 10 = 40 in a sprite 32 wide. Both are scaled by 32/40, giving 24
  // and 8, so their proportion is kept.
  EXPECT_FLOAT_EQ(wide->borderLeft + wide->borderRight, 32);
  EXPECT_FLOAT_EQ(wide->borderLeft, 24);
  // Each axis is clamped by itself. The bottom and top need 4 + 4 = 8 of 16, so they stay as
  // given.
  EXPECT_FLOAT_EQ(wide->borderBottom, 4);
  EXPECT_FLOAT_EQ((*sheet)->Find("fine")->borderLeft, 3);
  int warnings = 0;
  for (const auto& line : log.lines) warnings += line.find("clamped") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(LabelTest, SpriteFromTheDefaultAssetIsOneCharacter) {
  auto sheet = std::make_unique<SpriteAsset>();
  Sprite s;
  s.name = "silver";
  s.texture = Texture2D::whiteTexture();
  s.rect = {0, 0, 4, 4};
  sheet->sprites.push_back(s);
  // The default asset is shared state and takes ownership of the sheet. It has to be set before
  // the label's text is laid out, or the name would not be found.
  SpriteAsset::SetDefault(std::move(sheet));
  Label* l = MakeLabel("<sprite name=silver> 5");
  const TextInfo& info = l->textInfo();
  // The sprite, the space and the "5" make three characters, so a sprite is indexed like a letter.
  ASSERT_EQ(info.characterCount, 3);
  EXPECT_EQ(info.characterInfo[0].elementType, TextElementType::Sprite);
  // The default is cleared so that later tests do not find this sheet.
  SpriteAsset::SetDefault(nullptr);
}

TEST_F(LabelTest, AutoSizeTakesTheLargestTenthThatFits) {
  Label* l = MakeLabel("Wide enough text", {300, 100});
  // Without wrapping the text cannot escape into a second line, so the width of 300 is what limits
  // the size.
  l->enableWordWrapping = false;
  l->enableAutoSizing = true;
  l->fontSizeMin = 10;
  l->fontSizeMax = 80;
  float used = l->fontSizeUsed();
  // The result must lie strictly between the limits. At either end it could come from clamping and
  // would say nothing about the search.
  EXPECT_GT(used, 10);
  EXPECT_LT(used, 80);
  EXPECT_NEAR(used * 10, std::round(used * 10), 1e-3);
  EXPECT_LE(l->GetPreferredValues("Wide enough text").x * used / 80, 300.0f + 0.01f);
  // The size found is now used as a fixed one. It must fit in 300, and a tenth more must not,
  // which together prove that it is the largest step that fits.
  l->fontSize = used;
  l->enableAutoSizing = false;
  EXPECT_LE(l->preferredWidth(), 300.01f);
  l->fontSize = used + 0.1f;
  EXPECT_GT(l->preferredWidth(), 300);
}

TEST_F(LabelTest, HostileTextStaysBounded) {
  Label* big = MakeLabel("<size=5000%>W");
  // 5000% of 40 would be 2000 points, so the size has to be capped at 400 or less.
  EXPECT_LE(big->textInfo().characterInfo[0].pointSize, 400.0f);
  std::string nested;
  // The tags are never closed, so parsing has to cope with 10000 open ones and still lay out the
  // single letter.
  for (int i = 0; i < 10000; ++i) nested += "<b>";
  nested += "x";
  Label* deep = MakeLabel(nested);
  EXPECT_EQ(deep->textInfo().characterCount, 1);
  // 1 << 20 is 1048576 letters. The layout stops at 65536 characters or fewer, which bounds the
  // work one label can cause.
  Label* huge = MakeLabel(std::string(1 << 20, 'a'), {4000, 4000});
  EXPECT_LE(huge->textInfo().characterCount, 65536);
}

TEST_F(LabelTest, WrapsInsideItsWidth) {
  Label* l = MakeLabel("one two three four five six seven", {200, 400});
  const TextInfo& info = l->textInfo();
  EXPECT_GT(info.lineCount, 1);
  for (int i = 0; i < info.characterCount; ++i)
    if (info.characterInfo[i].isVisible) EXPECT_LE(info.characterInfo[i].bottomLeft.x, 100.0f);
}

TEST_F(LabelTest, FindsTheLinkUnderAScreenPoint) {
  Label* l = MakeLabel("go <link=\"Armor\">Armor</link>");
  const TextInfo& info = l->textInfo();
  // In "go Armor" index 4 is the first "r", which lies inside the link.
  const CharacterInfo& c = info.characterInfo[4];
  Vector3 local = (c.bottomLeft + c.topRight) * 0.5f;
  // Character corners are local to the label. On this canvas world positions equal screen pixels,
  // so the transformed point serves as the screen point, and the camera is null.
  Vector3 world = l->transform().TransformPoint(local);
  EXPECT_EQ(Label::FindIntersectingLink(*l, world, nullptr), 0);
  const CharacterInfo& g = info.characterInfo[0];
  Vector3 w0 = l->transform().TransformPoint((g.bottomLeft + g.topRight) * 0.5f);
  // Text outside any link gives -1, not 0, since 0 is the index of the first link.
  EXPECT_EQ(Label::FindIntersectingLink(*l, w0, nullptr), -1);
}

// ---- layout ----
TEST_F(UiTest, VerticalGroupPlacesChildrenFromTheTop) {
  RectTransform* panel = Rect(canvas->transform(), "List", {0, 0}, {300, 400});
  auto* group = panel->gameObject().AddComponent<VerticalLayoutGroup>();
  // The first row starts at the top padding of 10, and each next one is a row height and the
  // spacing further down: 10 + 40 + 5 = 55, then 100.
  group->padding = {10, 10, 10, 10};
  group->spacing = 5;
  std::vector<RectTransform*> kids;
  for (int i = 0; i < 3; ++i) {
    RectTransform* k = ui::CreateChild(panel->transform(), "Row");
    k->gameObject().AddComponent<LayoutElement>()->preferredHeight = 40;
    kids.push_back(k);
  }
  Engine::RunFrames(1);
  float tops[] = {10, 55, 100};
  for (int i = 0; i < 3; ++i) {
    Vector3 c[4];
    kids[i]->GetWorldCorners(c);
    // The panel is 400 high around the screen centre, so its top is at 740. Distances are measured
    // down from there because y grows upwards.
    float panelTop = 540 + 200;
    EXPECT_NEAR(panelTop - c[1].y, tops[i], 1e-3) << i;
    EXPECT_NEAR(c[1].y - c[0].y, 40, 1e-3);
  }
  // A change made in Update shows after that frame's rebuild; ForceRebuildLayoutImmediate at once.
  kids[0]->GetComponent<LayoutElement>()->SetPreferredHeight(60);
  Vector3 c[4];
  kids[1]->GetWorldCorners(c);
  // The new height has been set but nothing was laid out yet, so the second row is still at 55.
  EXPECT_NEAR(740 - c[1].y, 55, 1e-3);
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  kids[1]->GetWorldCorners(c);
  // After the forced rebuild it is at 10 + 60 + 5 = 75, with no frame run.
  EXPECT_NEAR(740 - c[1].y, 75, 1e-3);
  kids[0]->GetComponent<LayoutElement>()->SetPreferredHeight(40);
  Engine::RunFrames(1);
  kids[1]->GetWorldCorners(c);
  EXPECT_NEAR(740 - c[1].y, 55, 1e-3);
  // An idle frame lays nothing out.
  int64_t before = LayoutRebuilder::rebuildCount();
  Engine::RunFrames(3);
  // The count staying equal shows that groups are rebuilt after a change and not on each frame.
  EXPECT_EQ(LayoutRebuilder::rebuildCount(), before);
}

TEST_F(UiTest, GridFillsRowsOfItsColumnCount) {
  RectTransform* panel = Rect(canvas->transform(), "Grid", {0, 0}, {400, 400});
  auto* grid = panel->gameObject().AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 10};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  std::vector<RectTransform*> kids;
  // Seven cells in three columns make rows of 3, 3 and 1, so indices 3 and 6 start the second and
  // third rows.
  for (int i = 0; i < 7; ++i) kids.push_back(ui::CreateChild(panel->transform(), "Cell"));
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  Vector3 a[4], b[4];
  kids[3]->GetWorldCorners(a);
  kids[0]->GetWorldCorners(b);
  EXPECT_NEAR(a[0].x, b[0].x, 1e-3);
  // One row down is the cell height plus the spacing, 50 + 10 = 60. Two rows are 120.
  EXPECT_NEAR(b[0].y - a[0].y, 60, 1e-3);
  kids[6]->GetWorldCorners(a);
  EXPECT_NEAR(b[0].y - a[0].y, 120, 1e-3);
}

TEST_F(UiTest, GroupAlphasMultiplyAndNonBlockingGroupsHideFromHits) {
  RectTransform* outer = Rect(canvas->transform(), "Outer", {0, 0}, {400, 400});
  outer->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* inner = Rect(outer->transform(), "Inner", {0, 0}, {200, 200});
  auto* innerGroup = inner->gameObject().AddComponent<CanvasGroup>();
  innerGroup->alpha = 0.5f;
  auto* img = inner->gameObject().AddComponent<Image>();
  EXPECT_FLOAT_EQ(CanvasGroup::GetAlpha(inner->gameObject()), 0.25f);
  // The draw list is recorded by a frame, so one has to run before lastFrame() holds the element.
  Engine::RunFrames(1);
  const UiElementRecord* rec = RenderSystem::lastFrame().ui.Find("Inner");
  ASSERT_NE(rec, nullptr);
  // The recorded colour already includes both groups: 1 * 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(rec->color.a, 0.25f);

  GameObject* esGo = GameObject::Create("EventSystem");
  auto* es = esGo->AddComponent<EventSystem>();
  EXPECT_EQ(es->RaycastTop({960, 540}), &img->gameObject());
  innerGroup->blocksRaycasts = false;
  // The outer rect has no graphic of its own, so once the inner group stops blocking, nothing is
  // left to hit.
  EXPECT_EQ(es->RaycastTop({960, 540}), nullptr);
  innerGroup->blocksRaycasts = true;
  // A mask hides what lies outside it.
  RectTransform* masked = Rect(inner->transform(), "Clipped", {150, 0}, {100, 100});
  masked->gameObject().AddComponent<Image>();
  // The child covers x 1060 to 1160 and sticks out of its parent, which ends at 1060. Point 1120
  // hits it until the parent gets a mask.
  EXPECT_EQ(es->RaycastTop({960 + 160, 540}), &masked->gameObject());
  inner->gameObject().AddComponent<RectMask2D>();
  EXPECT_EQ(es->RaycastTop({960 + 160, 540}), nullptr);
}

// ---- event system ----
class Recorder : public Component, public ISelectHandler, public IDeselectHandler {
 public:
  // Borrowed from the test and used without a null check, so it has to be set before the first
  // selection.
  std::vector<std::string>* log = nullptr;
  Handle<GameObject> reselect;  // selects this from inside OnSelect
  void OnSelect(BaseEventData& e) override {
    log->push_back("select " + name());
    // An unset handle gives null, and then the handler only logs. Otherwise this calls back into
    // the event system while it is still selecting.
    if (GameObject* r = reselect.get()) e.eventSystem->SetSelectedGameObject(r);
  }
  void OnDeselect(BaseEventData&) override { log->push_back("deselect " + name()); }
};

TEST_F(UiTest, SetSelectedDeselectsThenSelectsAndRefusesNestedCalls) {
  auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  std::vector<std::string> log;
  auto* a = ui::CreateChild<Recorder>(canvas->transform(), "A");
  auto* b = ui::CreateChild<Recorder>(canvas->transform(), "B");
  a->log = b->log = &log;
  es->SetSelectedGameObject(&a->gameObject());
  es->SetSelectedGameObject(&b->gameObject());
  // The first selection has nothing to deselect. In the change from A to B, A hears of it before B
  // does.
  EXPECT_EQ(log, (std::vector<std::string>{"select A", "deselect A", "select B"}));
  testsupport::LogCapture capture;
  b->reselect = &a->gameObject();
  // B is still selected from before. Clearing the selection makes choosing B a real change, so its
  // OnSelect runs and tries the nested call.
  es->SetSelectedGameObject(nullptr);
  es->SetSelectedGameObject(&b->gameObject());
  // The nested request for A is refused with a warning and B stays selected, which keeps two
  // handlers from selecting each other forever.
  EXPECT_EQ(es->currentSelectedGameObject(), &b->gameObject());
  EXPECT_TRUE(capture.Contains("already selecting"));
}

TEST_F(UiTest, PressAndReleaseInOneFrameSelectThenClickAtOneTime) {
  auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  RectTransform* r = Rect(canvas->transform(), "Button", {0, 0}, {200, 80});
  r->gameObject().AddComponent<Image>();
  auto* button = r->gameObject().AddComponent<Button>();
  std::vector<float> clicks;
  button->AddListener([&] { clicks.push_back(Time::time()); });
  Engine::RunFrames(2);
  input->MoveMouse({960, 540});
  // Both button edges are queued for the same frame. A press this short must not be lost, as it
  // would be if only the button's final state were read.
  input->MouseButton(0, true);
  input->MouseButton(0, false);
  // The -1 shows whether OnSelect ran at all, since the comparison with the click's time would
  // fail if it did not.
  float frameTime = -1;
  struct SelectTime : Component, ISelectHandler {
    float* at = nullptr;
    void OnSelect(BaseEventData&) override { *at = Time::time(); }
  };
  auto* st = r->gameObject().AddComponent<SelectTime>();
  // The pointer has to be set before the next frame, as OnSelect writes through it without a
  // check.
  st->at = &frameTime;
  Engine::RunFrames(1);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(es->currentSelectedGameObject(), &r->gameObject());
  EXPECT_EQ(frameTime, clicks[0]);
  // A non-interactable button takes neither click nor submit.
  button->SetInteractable(false);
  input->MouseButton(0, true);
  input->MouseButton(0, false);
  Engine::RunFrames(1);
  BaseEventData data;
  data.eventSystem = es;
  // Submit is called directly on the button, so this tests the button's own refusal and not merely
  // the event system's.
  button->OnSubmit(data);
  EXPECT_EQ(clicks.size(), 1u);
}

// Every finger is a pointer of its own beside the mouse: it presses what it went down on, drags
// that, and releases it (a click when it ends over it).
struct PointerLog : Component, IPointerDownHandler, IDragHandler, IPointerUpHandler {
  // Entries carry the pointer id, so a finger's events that reached the wrong object would show in
  // the comparison.
  std::vector<std::string> events;
  void OnPointerDown(PointerEventData& e) override { events.push_back(Format("down {0}", e.pointerId)); }
  void OnDrag(PointerEventData& e) override {
    events.push_back(Format("drag {0} {1},{2}", e.pointerId, e.position.x, e.position.y));
  }
  void OnPointerUp(PointerEventData& e) override { events.push_back(Format("up {0}", e.pointerId)); }
};

TEST_F(UiTest, TouchesArePointersOfTheirOwnAndClickAsTheMouseDoes) {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  auto make = [&](const char* n, Vector2 p) {
    // With these offsets Left is centred on x 560 and Right on x 1360, both at y 540. These are
    // the points touched below.
    RectTransform* r = Rect(canvas->transform(), n, p, {200, 200});
    r->gameObject().AddComponent<Image>();
    return r->gameObject().AddComponent<PointerLog>();
  };
  PointerLog* left = make("Left", {-400, 0});
  PointerLog* right = make("Right", {400, 0});
  RectTransform* br = Rect(canvas->transform(), "Button", {0, 300}, {200, 100});
  br->gameObject().AddComponent<Image>();
  int clicks = 0;
  br->gameObject().AddComponent<Button>()->AddListener([&] { ++clicks; });
  Engine::RunFrames(2);
  // Two fingers at once on two objects; one drags off its object and still drags it.
  input->Touch(3, TouchPhase::Began, {560, 540});
  input->Touch(4, TouchPhase::Began, {1360, 540});
  Engine::RunFrames(1);
  // Left covers x 460 to 660 and y 440 to 640, so (900, 700) is well outside it.
  input->Touch(3, TouchPhase::Moved, {900, 700});
  Engine::RunFrames(1);
  input->Touch(3, TouchPhase::Ended, {900, 700});
  // A cancelled touch still sends an up, so that no object is left believing it is pressed.
  input->Touch(4, TouchPhase::Canceled, {1360, 540});
  Engine::RunFrames(2);
  EXPECT_EQ(left->events, (std::vector<std::string>{"down 3", "drag 3 900,700", "up 3"}));
  EXPECT_EQ(right->events, (std::vector<std::string>{"down 4", "up 4"}));
  // A tap on a button clicks it; a touch that slides off before it ends, or is cancelled, does not.
  input->Touch(5, TouchPhase::Began, {960, 840});
  Engine::RunFrames(1);
  input->Touch(5, TouchPhase::Ended, {960, 840});
  Engine::RunFrames(2);
  EXPECT_EQ(clicks, 1);
  input->Touch(6, TouchPhase::Began, {960, 840});
  Engine::RunFrames(1);
  // The finger leaves the button before lifting, so its end is not over what it pressed.
  input->Touch(6, TouchPhase::Moved, {100, 100});
  Engine::RunFrames(1);
  input->Touch(6, TouchPhase::Ended, {100, 100});
  Engine::RunFrames(2);
  input->Touch(7, TouchPhase::Began, {960, 840});
  Engine::RunFrames(1);
  input->Touch(7, TouchPhase::Canceled, {960, 840});
  Engine::RunFrames(2);
  // The count is still 1: neither the slide nor the cancelled touch added a click.
  EXPECT_EQ(clicks, 1);
  // The mouse drags what it pressed, as pointer -1.
  left->events.clear();
  input->MoveMouse({560, 540});
  input->MouseButton(0, true);
  Engine::RunFrames(1);
  input->MoveMouse({600, 500});
  Engine::RunFrames(1);
  input->MouseButton(0, false);
  Engine::RunFrames(1);
  EXPECT_EQ(left->events, (std::vector<std::string>{"down -1", "drag -1 600,500", "up -1"}));
}

TEST_F(UiTest, ExplicitNavigationUsesOnlyActiveNeighboursAndAutomaticScoresByProjection) {
  auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  auto make = [&](const char* n, Vector2 p) {
    RectTransform* r = Rect(canvas->transform(), n, p, {100, 50});
    r->gameObject().AddComponent<Image>();
    return r->gameObject().AddComponent<Button>();
  };
  Button* a = make("A", {0, 0});
  Button* up = make("Up", {0, 200});
  Button* right = make("Right", {300, 0});
  Button* farRight = make("FarRight", {600, 10});
  Button* diag = make("Diag", {250, 200});
  a->navigation.mode = Navigation::Mode::Explicit;
  // Only the upward neighbour is set. In explicit mode the other directions give null even though
  // buttons lie there.
  a->navigation.selectOnUp = up;
  EXPECT_EQ(a->FindSelectableOnUp(), up);
  up->gameObject().SetActive(false);
  // An inactive neighbour is not replaced by a search for another one.
  EXPECT_EQ(a->FindSelectableOnUp(), nullptr);
  EXPECT_EQ(a->FindSelectableOnRight(), nullptr);
  a->navigation.mode = Navigation::Mode::Automatic;
  // Measured between centres, Right scores 300 / 90000 = 0.0033, Diag 250 / 102500 = 0.0024 and
  // FarRight 600 / 360100 = 0.0017, so the highest score is Right's.
  EXPECT_EQ(a->FindSelectableOnRight(), right);  // (d.v)/|v|^2 favours the near one over far and diagonal
  (void)farRight;
  (void)diag;
  EXPECT_EQ(a->FindSelectableOnLeft(), nullptr);
  es->SetSelectedGameObject(&a->gameObject());
}

TEST_F(UiTest, HeldAxisMovesAtOnceThenAfterHalfASecondThenEveryTenth) {
  auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  std::vector<Button*> row;
  for (int i = 0; i < 12; ++i) {
    // The row is long enough that the selection does not reach its end within the 90 frames, which
    // would stop the moves early.
    RectTransform* r = Rect(canvas->transform(), "B", {-800.0f + 130 * static_cast<float>(i), 0}, {100, 50});
    r->gameObject().AddComponent<Image>();
    row.push_back(r->gameObject().AddComponent<Button>());
  }
  Engine::RunFrames(1);
  es->SetSelectedGameObject(&row[0]->gameObject());
  // All the buttons share one name, so they are told apart by address. The -1 means that none of
  // them is selected.
  auto index = [&] {
    for (int i = 0; i < 12; ++i)
      if (es->currentSelectedGameObject() == &row[i]->gameObject()) return i;
    return -1;
  };
  // The key is pressed and not released, so the axis stays held for all the frames below.
  input->Press(KeyCode::RightArrow);
  std::vector<int> moves;  // frames at which the selection moved
  int last = 0;
  for (int f = 0; f < 90; ++f) {
    // Each frame lasts 0.01 s, so frame counts turn into times: 50 frames are half a second and 10
    // are a tenth.
    Engine::RunFrames(1, 0.01);
    if (index() != last) {
      moves.push_back(f);
      last = index();
    }
  }
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves[0], 0);
  // One frame of slack allows for rounding in the sum of many 0.01 steps.
  EXPECT_NEAR(moves[1], 50, 1);
  EXPECT_NEAR(moves[2] - moves[1], 10, 1);
}

// Records the drag events it gets: 'b'egin, 'd'rag (with the pointer's x), 'e'nd.
struct DragRecorder : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
  // Borrowed from the test and set right after the component is added, before any frame can send
  // events.
  std::vector<std::pair<char, float>>* log = nullptr;
  void OnBeginDrag(PointerEventData& e) override { log->push_back({'b', e.position.x}); }
  void OnDrag(PointerEventData& e) override { log->push_back({'d', e.position.x}); }
  void OnEndDrag(PointerEventData& e) override { log->push_back({'e', e.position.x}); }
};

TEST_F(UiTest, ADragBeginsPastTheThresholdStaysWithWhatWasPressedAndEndsAtTheRelease) {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  RectTransform* r = Rect(canvas->transform(), "Handle", {0, 0}, {200, 80});
  r->gameObject().AddComponent<Image>();
  std::vector<std::pair<char, float>> log;
  r->gameObject().AddComponent<DragRecorder>()->log = &log;
  RectTransform* plain = Rect(canvas->transform(), "Plain", {400, 0}, {100, 80});
  plain->gameObject().AddComponent<Image>();
  Engine::RunFrames(1);
  auto frame = [&] { Engine::RunFrames(1); };
  input->MoveMouse({960, 540});
  frame();
  input->MouseButton(0, true);
  frame();
  // 5 pixels from the press point is still a click in the making. The next move, 15 pixels away,
  // is past the threshold.
  input->MoveMouse({965, 540});  // inside the threshold: no drag yet
  frame();
  EXPECT_TRUE(log.empty());
  input->MoveMouse({975, 540});
  frame();
  // This point lies over Plain, yet the events keep going to the handle that was pressed.
  input->MoveMouse({1400, 540});  // far off the rect: still its drag
  frame();
  // The move and the release arrive in one frame. The last position is sent as a drag before the
  // end, so no movement is lost.
  input->MoveMouse({1410, 540});
  input->MouseButton(0, false);
  frame();
  // The frame that passes the threshold sends both the begin and the first drag, at the same x.
  const std::vector<std::pair<char, float>> want = {
      {'b', 975}, {'d', 975}, {'d', 1400}, {'d', 1410}, {'e', 1410}};
  EXPECT_EQ(log, want);
  // A press on something without a drag handler drags nothing, and a held button that does not
  // move sends nothing.
  log.clear();
  input->MoveMouse({1360, 540});
  frame();
  input->MouseButton(0, true);
  frame();
  // The pointer moves onto the handle with the button down. What was pressed decides the drag, so
  // the handle gets nothing.
  input->MoveMouse({960, 540});
  frame();
  frame();
  input->MouseButton(0, false);
  frame();
  EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, ASliderTakesThePressedPointAndFollowsTheDragAcrossItsTrack) {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  RectTransform* r = Rect(canvas->transform(), "Slider", {0, 0}, {400, 40});
  r->gameObject().AddComponent<Image>();
  auto* slider = r->gameObject().AddComponent<Slider>();
  slider->minValue = 0;
  slider->maxValue = 100;
  slider->wholeNumbers = true;
  std::vector<float> changes;
  slider->onValueChanged.push_back([&](float v) { changes.push_back(v); });
  Engine::RunFrames(1);
  // The track runs from x 760 to 1160.
  input->MoveMouse({860, 540});
  input->MouseButton(0, true);
  Engine::RunFrames(1);
  // The pressed point counts at once: (860 - 760) / 400 of the range 0 to 100 is 25.
  EXPECT_EQ(slider->value(), 25);
  // 104 / 400 gives 26. The track covers y 520 to 560 and its top edge is outside, so the height
  // of the pointer plays no part once the drag runs.
  input->MoveMouse({864, 560});  // a small move already counts (no threshold), off the track too
  Engine::RunFrames(1);
  EXPECT_EQ(slider->value(), 26);
  input->MoveMouse({1500, 540});  // past the end: the maximum
  Engine::RunFrames(1);
  EXPECT_EQ(slider->value(), 100);
  // The final move comes with the release and still counts. Being left of the track, it gives the
  // minimum.
  input->MoveMouse({700, 540});
  input->MouseButton(0, false);
  Engine::RunFrames(1);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(changes, (std::vector<float>{25, 26, 100, 0}));
  // A slider that is not interactable keeps its value.
  slider->SetInteractable(false);
  input->MoveMouse({960, 540});
  // If the slider reacted, this press would set 50 and the move below 85.
  input->MouseButton(0, true);
  Engine::RunFrames(1);
  input->MoveMouse({1100, 540});
  input->MouseButton(0, false);
  Engine::RunFrames(1);
  EXPECT_EQ(slider->value(), 0);
}

TEST_F(UiTest, AnInputFieldEditsFromAClickOrSubmitUntilEnterEscapeOrAClickElsewhere) {
  auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  RectTransform* r = Rect(canvas->transform(), "Field", {0, 0}, {200, 60});
  r->gameObject().AddComponent<Image>();
  auto* field = r->gameObject().AddComponent<InputField>();
  field->contentType = InputField::ContentType::DecimalNumber;
  field->SetText("7");
  std::vector<std::string> ended;
  field->onEndEdit.push_back([&](const std::string& t) { ended.push_back(t); });
  RectTransform* other = Rect(canvas->transform(), "Other", {500, 0}, {100, 60});
  other->gameObject().AddComponent<Image>();
  Engine::RunFrames(1);
  // One call is a whole click: the move, press and release are handled in a single frame.
  auto click = [&](Vector2 at) {
    input->MoveMouse(at);
    input->MouseButton(0, true);
    input->MouseButton(0, false);
    Engine::RunFrames(1);
  };

  // Typing before a click changes nothing.
  input->Text("5");
  Engine::RunFrames(1);
  EXPECT_EQ(field->text(), "7");
  click({960, 540});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(InputField::editing(), field);
  // From "7", the digits and the first point are taken. The letter, a minus that is not at the
  // start and a second point are dropped, which leaves "712.5".
  input->Text("12.5x-.");  // only what a decimal accepts
  Engine::RunFrames(1);
  EXPECT_EQ(field->text(), "712.5");
  input->Tap(KeyCode::Backspace);
  Engine::RunFrames(1);
  EXPECT_EQ(field->text(), "712.");
  // While it is edited the field claims the keys, so other code can ask this before acting on the
  // same key press.
  EXPECT_TRUE(InputField::ownsKeysThisFrame());
  input->Tap(KeyCode::Return);
  Engine::RunFrames(1);
  EXPECT_FALSE(field->isFocused());
  EXPECT_TRUE(InputField::ownsKeysThisFrame()) << "the frame's Enter was the field's";
  EXPECT_EQ(ended, (std::vector<std::string>{"712."}));
  // The claim lasts until the next frame, after the edit itself has ended. Without that, the Enter
  // that closes the field could also trigger something else.
  Engine::RunFrames(1);
  EXPECT_FALSE(InputField::ownsKeysThisFrame());

  // Submit starts it; Escape ends it with the text it started with.
  BaseEventData data;
  data.eventSystem = es;
  // The field is started without the pointer here, as keyboard navigation would do it.
  field->OnSubmit(data);
  ASSERT_TRUE(field->isFocused());
  Engine::RunFrames(1);
  input->Text("9");
  Engine::RunFrames(1);
  EXPECT_EQ(field->text(), "712.9");
  input->Tap(KeyCode::Escape);
  Engine::RunFrames(1);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "712.");
  // Escape puts the old text back but still reports the end of the edit, so listeners see one call
  // for each edit however it ends.
  EXPECT_EQ(ended.size(), 2u);

  // A click elsewhere ends it with what was typed; one on the field keeps it going.
  click({960, 540});
  input->Text("3");
  Engine::RunFrames(1);
  // This point is inside the field, so the edit goes on and no end is reported. The count of 3
  // below confirms it.
  click({970, 545});
  EXPECT_TRUE(field->isFocused());
  click({1460, 540});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended.back(), "712.3");
  EXPECT_EQ(ended.size(), 3u);
  EXPECT_EQ(InputField::editing(), nullptr);

  // Disabling an edited field ends the edit.
  click({960, 540});
  ASSERT_TRUE(field->isFocused());
  r->gameObject().SetActive(false);
  // No frame is run here: deactivating the object must end the edit at once. Otherwise editing()
  // would keep pointing to a field that takes no input.
  EXPECT_EQ(ended.size(), 4u);
  EXPECT_EQ(InputField::editing(), nullptr);
}

}  // namespace
}  // namespace engine
