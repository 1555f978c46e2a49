/*
 * Assembles each template as a tree of primitive shapes and attaches the interactable component
 * whose handles point at the children it will later switch. Usable gives an object the tag and box
 * that make it an interaction target, while Shape adds looks only. What should appear later,
 * namely the next-stage portal, the curse effect and the circling camera, is created inactive, and
 * the code in portals.cpp turns it on or hands it over.
 */
#include "interactables/portal_templates.h"

#include <string>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "interactables/portals.h"

namespace {

engine::Material* Colored(const std::string& name, engine::Color color) {
  engine::Material* m = engine::Material::Create("Quillrun/Standard");
  m->SetName(name);
  m->SetColor(color);
  return m;
}

// Adds a mesh and a renderer but no collider, so the shapes neither block movement nor catch
// interaction; the box from Usable does that.
engine::GameObject* Shape(engine::GameObject& parent, const char* name, engine::PrimitiveType type, engine::Vector3 at,
                          engine::Vector3 size, engine::Color color) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent.transform());
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalScale(size);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(type);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Colored(name, color));
  return go;
}

engine::GameObject* Usable(engine::GameObject* go, engine::Vector3 size, engine::Vector3 center) {
  // The tag is registered before it is set, so the templates do not depend on other code having
  // defined it.
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  go->SetTag("Interactable");
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetCenter(center);
  return go;
}

// Keeps an area of 8 by 8 free around an altar while a stage is being filled; the altar's Start
// switches it off.
engine::GameObject* Blocker(engine::GameObject& parent) {
  engine::GameObject* go = engine::GameObject::Create("PreventObjectsSpawningHere", &parent.transform());
  go->AddComponent<engine::BoxCollider>()->SetSize({8, 4, 8});
  return go;
}

// The next-stage portal: a ring standing upright.
engine::GameObject* Portal(engine::GameObject& parent, engine::Color color) {
  engine::GameObject* portal = engine::GameObject::Create("Portal", &parent.transform());
  portal->transform().SetLocalPosition({0, 0, 4});
  // A centre at half the height puts the box on the ground: 1.75 minus half of 3.5 is 0, and its
  // top is at 3.5.
  Usable(portal, {2.5f, 3.5f, 0.6f}, {0, 1.75f, 0});
  // Turning the flat cylinder 90 degrees about x stands it up, so its z scale of 3.5 becomes its
  // height and matches the box above.
  Shape(*portal, "PortalRing", engine::PrimitiveType::Cylinder, {0, 1.75f, 0}, {3, 0.1f, 3.5f}, color)
      ->transform()
      .SetLocalRotation(engine::Quaternion::Euler({90, 0, 0}));
  return portal;
}

}  // namespace

engine::GameObject* PortalTemplates::BossAltar() {
  engine::GameObject* root = Usable(engine::GameObject::CreateTemplate("BossPortal"), {2, 1.5f, 2}, {0, 0.75f, 0});
  auto* altar = root->AddComponent<InteractableBossSpawner>();
  altar->textOffset = {0, -1, 0};
  Shape(*root, "Altar", engine::PrimitiveType::Cube, {0, 0.5f, 0}, {2, 1, 2}, {0.35f, 0.3f, 0.32f, 1});
  Shape(*root, "Skull", engine::PrimitiveType::Sphere, {0, 1.3f, 0}, {0.7f, 0.7f, 0.7f}, {0.85f, 0.2f, 0.15f, 1});
  engine::GameObject* portal = Portal(*root, {0.3f, 0.5f, 1, 1});
  portal->AddComponent<InteractablePortal>();
  // Hidden until the altar's last boss is released; OnEnemyReleased then shows it if a next stage
  // is allowed.
  portal->SetActive(false);
  altar->portal = portal;
  altar->preventObjectsSpawningHere = Blocker(*root);
  // Shares the skull's centre and is larger, 1.1 against 0.7, so it encloses the skull once a
  // cursed shrine has been used.
  engine::GameObject* curse = Shape(*root, "BossCurseFx", engine::PrimitiveType::Sphere, {0, 1.3f, 0},
                                    {1.1f, 1.1f, 1.1f}, {0.5f, 0, 0.6f, 1});
  curse->SetActive(false);
  altar->bossCurseFx = curse;
  altar->minimapIcon = Shape(*root, "MinimapIcon", engine::PrimitiveType::Quad, {0, 6, 0}, {2, 2, 2}, {0.85f, 0.2f, 0.15f, 1});
  // Lays the quad flat, to be seen from above.
  altar->minimapIcon->transform().SetLocalRotation(engine::Quaternion::Euler({90, 0, 0}));
  return root;
}

engine::GameObject* PortalTemplates::FinalAltar() {
  engine::GameObject* root = Usable(engine::GameObject::CreateTemplate("BossPortalFinal"), {2, 1.5f, 2}, {0, 0.75f, 0});
  auto* altar = root->AddComponent<InteractableBossSpawnerFinal>();
  Shape(*root, "Altar", engine::PrimitiveType::Cube, {0, 0.5f, 0}, {2, 1, 2}, {0.3f, 0.28f, 0.35f, 1});
  Shape(*root, "Crown", engine::PrimitiveType::Sphere, {0, 1.3f, 0}, {0.8f, 0.8f, 0.8f}, {0.95f, 0.75f, 0.1f, 1});
  altar->preventObjectsSpawningHere = Blocker(*root);
  return root;
}

engine::GameObject* PortalTemplates::FinalPortal() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("FinalPortal");
  engine::GameObject* ring = Portal(*root, {0.95f, 0.75f, 0.1f, 1});
  // Portal places the ring 4 units from its parent to clear an altar; there is none here, so it
  // moves back to the origin.
  ring->transform().SetLocalPosition({0, 0, 0});
  // The component sits on the ring's object, which carries the tag and the collider.
  auto* portal = ring->AddComponent<InteractablePortalFinal>();
  engine::GameObject* circling = engine::GameObject::Create("CameraCircling", &root->transform());
  // From 12 up and 18 back, a 30 degree downward view meets the root's ground level after 12 / tan
  // 30, about 20.8 units, which is some 2.8 beyond the ring.
  circling->transform().SetLocalPosition({0, 12, -18});
  circling->transform().SetLocalRotation(engine::Quaternion::Euler({30, 0, 0}));
  circling->AddComponent<engine::Camera>();
  // Off until the final portal passes it to switchToCirclingCamera, so that it does not draw
  // during play.
  circling->SetActive(false);
  portal->cameraCircling = circling;
  return root;
}
