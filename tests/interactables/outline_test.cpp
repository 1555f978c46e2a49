// The hover outline reaching the renderers: while the Outline component is enabled, every renderer
// of its object and below draws the engine's outline in its colour and width.
#include <gtest/gtest.h>

#include <string>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "interactables/base_interactable.h"
#include "interactables/chest_templates.h"
#include "interactables/interactable_chest.h"
#include "support/run_fixture.h"

namespace {

class Lamp : public BaseInteractable {
 public:
  engine::Color color{0.2f, 0.9f, 0.3f, 1};
  bool Interact() override { return true; }
  std::string GetInteractString() override { return "LIGHT"; }
  engine::Color GetColor() override { return color; }
};

class OutlineTest : public testsupport::RunTest {
 protected:
  engine::MeshRenderer* Part(engine::GameObject& parent, const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name, &parent.transform());
    go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(engine::Material::Create("Quillrun/Standard"));
    return r;
  }
};

TEST_F(OutlineTest, AHoverOutlinesEveryPartInTheInteractablesColourAndTheEndTakesItAway) {
  engine::GameObject* go = engine::GameObject::Create("Lamp");
  Lamp* lamp = go->AddComponent<Lamp>();
  lamp->showOutline = true;
  engine::MeshRenderer* body = Part(*go, "Body");
  engine::MeshRenderer* shade = Part(body->gameObject(), "Shade");  // two levels down
  engine::GameObject* other = engine::GameObject::Create("Other");
  engine::MeshRenderer* elsewhere = Part(*other, "Elsewhere");

  lamp->StartHover(nullptr);
  engine::Engine::RunFrames(1);  // the frame's late update hands the settings on
  for (engine::MeshRenderer* r : {body, shade}) {
    EXPECT_TRUE(r->outline.enabled) << r->name();
    EXPECT_EQ(r->outline.color, lamp->color);
    EXPECT_FLOAT_EQ(r->outline.width, BaseInteractable::outlineWidth);
  }
  EXPECT_FALSE(elsewhere->outline.enabled);
  // A new colour (the chest's gold running short) reaches the renderers by the next frame.
  lamp->color = engine::Color(1, 0, 0, 1);
  lamp->RefreshInteractable();
  engine::Engine::RunFrames(1);
  EXPECT_EQ(body->outline.color, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(shade->outline.color, engine::Color(1, 0, 0, 1));
  engine::RenderSystem::RenderFrame();
  if (const engine::DrawRecord* d = engine::RenderSystem::lastFrame().FindDraw("Body")) {
    EXPECT_TRUE(d->outlined);
  }

  lamp->StopHover();
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(body->outline.enabled);
  EXPECT_FALSE(shade->outline.enabled);
}

TEST_F(OutlineTest, ModesAndSwitchingTheComponent) {
  engine::GameObject* go = engine::GameObject::Create("Thing");
  engine::MeshRenderer* r = Part(*go, "Mesh");
  auto* o = go->AddComponent<Outline>();
  EXPECT_TRUE(r->outline.enabled) << "OutlineAll draws what shows";
  o->outlineMode = Outline::Mode::OutlineHidden;
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(r->outline.enabled) << "only hidden parts: the engine draws none";
  o->outlineMode = Outline::Mode::OutlineVisible;
  engine::Engine::RunFrames(1);
  EXPECT_TRUE(r->outline.enabled);
  o->SetEnabled(false);
  EXPECT_FALSE(r->outline.enabled);
  o->SetEnabled(true);
  EXPECT_TRUE(r->outline.enabled);
  engine::Destroy(o);
  engine::Engine::RunFrames(1);
  EXPECT_FALSE(r->outline.enabled) << "destroyed with its object still there";
}

TEST_F(OutlineTest, AHoveredChestIsOutlinedInItsPromptColour) {
  engine::GameObject* go = engine::Instantiate(*ChestTemplates::Chest(EChest::Normal));
  auto* chest = go->GetComponent<InteractableChest>();
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(chest->showOutline);
  chest->StartHover(nullptr);
  ASSERT_TRUE(chest->outline);
  engine::Engine::RunFrames(1);
  int outlined = 0;
  for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>()) {
    EXPECT_TRUE(r->outline.enabled) << r->name();
    EXPECT_EQ(r->outline.color, chest->GetColor());
    ++outlined;
  }
  EXPECT_GE(outlined, 3) << "body, lid and lock";
  chest->StopHover();
  engine::Engine::RunFrames(1);
  for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>()) EXPECT_FALSE(r->outline.enabled) << r->name();
}

}  // namespace
