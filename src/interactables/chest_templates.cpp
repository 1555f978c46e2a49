/*
 * Builds the chests and their small effects as templates made of scaled cubes. A closed chest
 * merges its parts into one mesh, while the open chest and the effects hang separate boxes under a
 * root. Nothing is cached: a call makes new templates, materials and, for a closed chest, a new
 * mesh, so build once and place copies of the result.
 */
#include "interactables/chest_templates.h"

#include <string>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "interactables/interactable_chest.h"
#include "ui/hud/chest_window_ui.h"

namespace {

engine::Material* Colored(const std::string& name, engine::Color color, const char* shader = "Quillrun/Standard") {
  engine::Material* m = engine::Material::Create(shader);
  m->SetName(name);
  m->SetColor(color);
  m->SetEnableInstancing(true);  // the stage's chests draw each part in one call
  return m;
}

// Adds a look-only cube: it gets no collider, so touch and collision come from what the root
// carries. The position is the cube's centre, so a part 0.6 high at y 0.3 stands on the ground.
void Box(engine::GameObject& parent, const char* name, engine::Vector3 at, engine::Vector3 size, engine::Material* m) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent.transform());
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalScale(size);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
}

// Lives `seconds` after it is placed.
class TimedEffect : public engine::Component {
 public:
  float seconds = ChestTemplates::effectLifetime;
  // The countdown begins in Start, so a changed `seconds` counts if it is set before then.
  void Start() override { engine::Destroy(gameObject(), seconds); }
};

engine::GameObject* Effect(const char* name, engine::Color color) {
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  root->AddComponent<TimedEffect>();
  Box(*root, "Look", {0, 0, 0}, {0.5f, 0.5f, 0.05f}, Colored(name, color, "Quillrun/Unlit"));
  return root;
}

}  // namespace

engine::Color ChestTemplates::ChestColor(EChest chestType) {
  switch (chestType) {
    case EChest::Normal: return {0.85f, 0.62f, 0.25f, 1};
    case EChest::Corrupt: return {0.45f, 0.1f, 0.55f, 1};
    case EChest::Free: return {0.3f, 0.8f, 0.35f, 1};
    case EChest::FreeCrypt: return {0.3f, 0.55f, 0.9f, 1};
    case EChest::Ghost: return {0.8f, 0.9f, 0.95f, 1};
  }
  // Reached only by a value outside the listed kinds. Without a default case the compiler can warn
  // when a new kind has no colour.
  return {1, 1, 1, 1};
}

engine::GameObject* ChestTemplates::Chest(EChest chestType) {
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  engine::GameObject* root = engine::GameObject::CreateTemplate("Chest" + engine::EnumToString(chestType));
  root->SetTag("Interactable");
  // The collider spans y 0 to 0.9, the same height as body and lid together.
  auto* box = root->AddComponent<engine::BoxCollider>();
  box->SetSize({1.2f, 0.9f, 0.8f});
  box->SetCenter({0, 0.45f, 0});
  auto* chest = root->AddComponent<InteractableChest>();
  chest->chestType = chestType;
  chest->textOffset = {0, -1.5f, 0};
  chest->showOutline = true;  // hovered, the chest is outlined in its prompt's colour
  const engine::Color c = ChestColor(chestType);
  // One mesh on the root, body, lid and lock its submeshes: the hover outline takes the object's
  // own renderer, and so the whole chest.
  engine::Mesh* cube = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  auto part = [&](engine::Vector3 at, engine::Vector3 size) {
    return engine::CombineInstance{cube, 0, engine::Matrix4x4::TRS(at, engine::Quaternion::identity, size)};
  };
  // The body fills y 0 to 0.6 and the lid 0.6 to 0.9. The lock's front lies at z 0.445, just
  // beyond the lid's 0.425, so it isn't buried in either.
  const engine::CombineInstance parts[] = {part({0, 0.3f, 0}, {1.2f, 0.6f, 0.8f}),
                                           part({0, 0.75f, 0}, {1.25f, 0.3f, 0.85f}),
                                           part({0, 0.55f, 0.42f}, {0.18f, 0.22f, 0.05f})};
  engine::Mesh* mesh = engine::Mesh::Create("Chest" + engine::EnumToString(chestType));
  // False keeps a submesh per part. Submesh i takes material i, so `parts` and `materials` must
  // stay in the same order.
  mesh->CombineMeshes(parts, false);
  root->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  engine::Material* const materials[] = {
      Colored("ChestBody" + engine::EnumToString(chestType), c),
      Colored("ChestLid" + engine::EnumToString(chestType), {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1}),
      Colored("ChestLock", {1, 0.9f, 0.4f, 1})};
  root->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(materials);
  return root;
}

engine::GameObject* ChestTemplates::OpenChestNormal() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("OpenChest");
  // A trigger doesn't block movement, so the player can walk into the open chest.
  auto* trigger = root->AddComponent<engine::SphereCollider>();
  trigger->SetRadius(1);
  trigger->SetCenter({0, 0.5f, 0});
  trigger->SetIsTrigger(true);
  root->AddComponent<OpenChest>()->chestType = EChest::Normal;
  const engine::Color c = ChestColor(EChest::Normal);
  Box(*root, "Body", {0, 0.3f, 0}, {1.2f, 0.6f, 0.8f}, Colored("OpenChestBody", c));
  // The lid stands upright behind the body: its front face, at z -0.4, meets the body's back edge.
  Box(*root, "Lid", {0, 0.9f, -0.45f}, {1.25f, 0.85f, 0.1f}, Colored("OpenChestLid", {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1}));
  return root;
}

engine::GameObject* ChestTemplates::FreeChestNotice() { return Effect("FreeChest", {0.4f, 1, 0.4f, 1}); }

engine::GameObject* ChestTemplates::Discard() { return Effect("ChestDiscard", {0.7f, 0.7f, 0.7f, 1}); }

engine::GameObject* ChestTemplates::Banish() {
  engine::GameObject* root = Effect("BanishFx", {1, 0.3f, 0.3f, 1});
  // Sits beside the TimedEffect that Effect added, so the card goes when that lifetime ends.
  root->AddComponent<BanishItem>();
  return root;
}
