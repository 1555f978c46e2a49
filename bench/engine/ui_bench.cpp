// UI costs: laying out a long rich text (per character), re-laying out a canvas of 200 elements,
// and the draw calls of many labels on one atlas (reported, and flat in the count).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace {

// Prepares a fresh engine with a 1920x1080 headless renderer, which each benchmark here calls
// before building its own canvas. The benchmarks then time three levels of UI work: one label's
// text layout, a layout rebuild without a frame, and a complete frame. Content is laid out once
// before timing starts, so first-use work stays out of the results, and the engine is reset at the
// end.
void Headless() {
  engine::Engine::Reset();
  engine::RenderOptions o;
  o.headless = true;
  o.width = 1920;
  o.height = 1080;
  engine::RenderSystem::Initialize(o);
  engine::RenderSystem::InstallLoopHooks();
}

std::string RichParagraph(int characters) {
  const std::string piece = "Gain <color=#ffe88a><link=\"Armor\">Armor</link></color> and <b>speed</b>, <size=75%>small</size> ";
  const int shownPerPiece = 36;
  std::string s;
  for (int shown = 0; shown < characters; shown += shownPerPiece) s += piece;
  return s;
}

void BM_RichTextLayout(benchmark::State& state) {
  Headless();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
  engine::Label* label = engine::ui::CreateChild<engine::Label>(canvas->transform(), "Text");
  label->rectTransform()->sizeDelta = {1600, 1000};
  label->fontSize = 24;
  label->SetText(RichParagraph(2000));
  label->ForceMeshUpdate();  // glyphs in the atlas before timing
  // The count comes from the finished layout, so markup tags do not distort the cost per
  // character.
  int chars = label->textInfo().characterCount;
  for (auto _ : state) {
    label->ForceMeshUpdate();
    benchmark::DoNotOptimize(label->textInfo().characterCount);
  }
  state.counters["characters"] = chars;
  // Rate and invert together give elapsed time divided by iterations times characters: 2,000
  // characters laid out in 100 us would show as 50 ns.
  state.counters["ns/character"] = benchmark::Counter(static_cast<double>(state.iterations()) * chars,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  engine::Engine::Reset();
}
BENCHMARK(BM_RichTextLayout)->Unit(benchmark::kMicrosecond);

void BM_CanvasRelayout200(benchmark::State& state) {
  Headless();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
  engine::RectTransform* list = engine::ui::CreateChild(canvas->transform(), "List");
  list->sizeDelta = {800, 1000};
  list->gameObject().AddComponent<engine::VerticalLayoutGroup>()->spacing = 2;
  std::vector<engine::LayoutElement*> rows;
  // 100 rows with one label each make the 200 elements.
  for (int i = 0; i < 100; ++i) {
    engine::RectTransform* row = engine::ui::CreateChild(list->transform(), "Row");
    row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    rows.push_back(row->gameObject().AddComponent<engine::LayoutElement>());
    rows.back()->preferredHeight = 8;
    engine::Label* l = engine::ui::CreateChild<engine::Label>(row->transform(), "Cell");
    l->fontSize = 8;
    l->SetText("Row " + std::to_string(i));
  }
  // Lets the initial layout finish, so the loop measures only the response to a single changed
  // row.
  engine::Engine::RunFrames(2);
  float h = 8;
  for (auto _ : state) {
    // Alternates 8, 9, 8, so the height differs from the previous pass every time; a constant
    // would leave nothing to lay out again.
    h = h == 8 ? 9 : 8;
    rows[0]->SetPreferredHeight(h);
    // Called directly instead of through RunFrame, which keeps rendering and the other frame work
    // out of the time.
    engine::LayoutRebuilder::RebuildMarked();
  }
  engine::Engine::Reset();
}
BENCHMARK(BM_CanvasRelayout200)->Unit(benchmark::kMicrosecond);

void BM_LabelsDrawCalls(benchmark::State& state) {
  Headless();
  engine::Canvas* canvas = engine::ui::CreateCanvas("Canvas");
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::Label* l = engine::ui::CreateChild<engine::Label>(canvas->transform(), "L");
    l->rectTransform()->sizeDelta = {200, 30};
    // A grid of 30 columns, 60 apart, with rows 30 apart: label 0 is at (-900, -500) and label 31
    // at (-840, -470). 30 labels fill one row and 300 fill ten.
    l->rectTransform()->anchoredPosition = {static_cast<float>(i % 30) * 60 - 900, static_cast<float>(i / 30) * 30 - 500};
    l->fontSize = 16;
    l->SetText("Label " + std::to_string(i));
  }
  engine::Engine::RunFrames(2);
  for (auto _ : state) engine::Engine::RunFrame(1.0 / 60.0);
  state.counters["drawCalls"] = engine::RenderSystem::lastFrame().uiDrawCalls;
  engine::Engine::Reset();
}
BENCHMARK(BM_LabelsDrawCalls)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
