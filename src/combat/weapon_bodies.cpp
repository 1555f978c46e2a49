/*
 * Builds coloured primitive shapes, times how long effects stay visible and sets up the rigid
 * bodies of thrown weapons. Effect wraps Visual in a template root, and Visual takes its material
 * from the cache in Colored. AddBody puts the object on the layer from BodyLayer, which finds or
 * names that layer and writes its collision rules. Both timers start in OnEnable and compare with
 * game time in Update.
 */
#include "combat/weapon_bodies.h"

#include <map>

#include "core/time/my_time.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/text/text.h"

void WeaponEffectTimer::OnEnable() {
  shownAt = MyTime::time;
}

void WeaponEffectTimer::Update() {
  if (MyTime::time >= shownAt + lifetime) gameObject().SetActive(false);
}

void WeaponFlash::OnEnable() {
  shownAt = MyTime::time;
  if (auto* renderer = GetComponent<engine::Renderer>()) renderer->SetEnabled(true);
}

void WeaponFlash::Update() {
  if (MyTime::time < shownAt + lifetime) return;
  // Just the renderer goes off and the object stays active, so OnEnable has to switch the renderer
  // on again at the next use.
  if (auto* renderer = GetComponent<engine::Renderer>(); renderer && renderer->enabled())
    renderer->SetEnabled(false);
}

namespace WeaponBodies {

namespace {

constexpr const char* kLayerName = "WeaponBody";

engine::PrimitiveType Primitive(Shape shape) {
  switch (shape) {
    case Shape::Sphere:
      return engine::PrimitiveType::Sphere;
    case Shape::Cube:
      return engine::PrimitiveType::Cube;
    case Shape::Cylinder:
      return engine::PrimitiveType::Cylinder;
    case Shape::Capsule:
      return engine::PrimitiveType::Capsule;
    case Shape::Quad:
      return engine::PrimitiveType::Quad;
  }
  return engine::PrimitiveType::Sphere;
}

bool Touches(int layer) {
  std::string_view name = engine::LayerMask::LayerToName(layer);
  return name == "Ground" || name == "Object";
}

}  // namespace

engine::Material* Colored(const std::string& name, engine::Color color) {
  static std::map<std::string, engine::Handle<engine::Material>, std::less<>> made;
  // The name alone is the key: a second call with another colour gets the first colour's material,
  // which is why Visual writes the colour into the name. A slot whose material is gone is filled
  // anew.
  engine::Handle<engine::Material>& slot = made[name];
  if (engine::Material* m = slot.get()) return m;
  engine::Material* m = engine::Material::Create("Quillrun/Standard");
  m->SetName(name);
  m->SetColor(color);
  slot = m;
  return m;
}

engine::GameObject* Visual(engine::Transform& parent, Shape shape, engine::Color color, float scale,
                           const std::string& name) {
  engine::GameObject* visual = engine::GameObject::Create(name, &parent);
  visual->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(Primitive(shape));
  visual->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
      Colored(engine::Format("weapon/{0}/{1},{2},{3}", name, color.r, color.g, color.b), color));
  visual->transform().SetLocalScale(engine::Vector3::one * scale);
  return visual;
}

engine::GameObject* Effect(const std::string& name, Shape shape, engine::Color color, float scale) {
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  Visual(root->transform(), shape, color, scale);
  return root;
}

int BodyLayer() {
  int layer = engine::LayerMask::NameToLayer(kLayerName);
  if (layer < 0) {
    for (int candidate = 31; candidate >= 8 && layer < 0; --candidate)
      if (engine::LayerMask::LayerToName(candidate).empty() &&
          engine::LayerMask::SetLayerName(candidate, kLayerName))
        layer = candidate;
    // With no free layer between 8 and 31 the body lands on layer 0, and the collision rules are
    // left as they are.
    if (layer < 0) return 0;
  }
  // Checked every time: a reset of the physics world clears the rules, and the stage may name its
  // ground only after the first template was built.
  int ground = engine::LayerMask::NameToLayer("Ground");
  // The layer ignoring itself serves as the mark that the rules are in place, since Touches is
  // false for its own name. A missing mark, or an ignored ground, rewrites the rules against all
  // 32 layers.
  if (!engine::Physics::GetIgnoreLayerCollision(layer, layer) ||
      (ground >= 0 && engine::Physics::GetIgnoreLayerCollision(layer, ground)))
    for (int other = 0; other < 32; ++other)
      engine::Physics::IgnoreLayerCollision(layer, other, !Touches(other));
  return layer;
}

engine::Rigidbody* AddBody(engine::GameObject& go, float radius, bool useGravity, bool trigger) {
  go.SetLayer(BodyLayer());
  auto* sphere = go.AddComponent<engine::SphereCollider>();
  sphere->SetRadius(radius);
  sphere->SetIsTrigger(trigger);
  auto* body = go.AddComponent<engine::Rigidbody>();
  body->SetUseGravity(useGravity);
  return body;
}

}  // namespace WeaponBodies
