#include "enemies/enemy_template.h"

#include "core/data/animated_mesh.h"
#include "enemies/enemy.h"
#include "enemies/enemy_dissolve.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_renderer.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

engine::GameObject* EnemyTemplate::Create() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("Enemy");
  if (int layer = engine::LayerMask::NameToLayer("Enemy"); layer >= 0) root->SetLayer(layer);
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  body->SetIsKinematic(true);  // until its rise ends
  auto* capsule = root->AddComponent<engine::CapsuleCollider>();

  engine::GameObject* model = engine::GameObject::Create("Model", &root->transform());
  model->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Capsule);
  auto* look = model->AddComponent<engine::MeshRenderer>();
  // The walk: the spawn sets the kind's animation, a freeze pauses it.
  model->AddComponent<AnimatedMesh>();
  // The body's look until kinds have their own: a lit bone white (without a material the window
  // would draw the renderer with the error shader).
  engine::Material* skin = engine::Material::Create("Quillrun/Standard");
  skin->SetName("EnemyBody");
  skin->SetColor(engine::Color(0.86f, 0.84f, 0.78f, 1));
  look->SetSharedMaterial(skin);

  auto* enemy = root->AddComponent<Enemy>();
  auto* movement = root->AddComponent<EnemyMovementRb>();
  auto* dissolve = root->AddComponent<EnemyDissolve>();
  dissolve->SetEnabled(false);
  dissolve->enemyRenderer = look;
  auto* tint = root->AddComponent<EnemyRenderer>();
  tint->enemy = enemy;
  tint->enemyRenderer = look;
  enemy->enemyRenderer = tint;
  movement->enemy = enemy;
  movement->rb = body;
  enemy->renderer = look;
  enemy->rb = body;
  enemy->collider = capsule;
  enemy->enemyMovement = movement;
  enemy->dissolve = dissolve;
  return root;
}

engine::GameObject* EnemyTemplate::Shared() {
  static engine::Handle<engine::GameObject> shared;
  if (!shared) shared = Create();
  return shared.get();
}
