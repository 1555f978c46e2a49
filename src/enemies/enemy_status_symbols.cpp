/*
 * Builds a template of coloured quads and switches them on and off to show an enemy's status. The
 * template starts with everything hidden; Set then shows the icons whose flags hold and spaces
 * them afresh on each call, so no gap is left for a hidden one. The minimap marker follows the
 * boss flag but stands outside the row and the count.
 */
#include "enemies/enemy_status_symbols.h"

#include "engine/render/render.h"

namespace {

void Show(const engine::Handle<engine::GameObject>& icon, bool on) {
  if (engine::GameObject* go = icon.get()) go->SetActive(on);
}

engine::GameObject* Icon(const char* name, engine::Transform* parent, engine::Color color, float size) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::MeshFilter>()->sharedMesh =
      engine::Mesh::GetPrimitive(engine::PrimitiveType::Quad);
  auto* look = go->AddComponent<engine::MeshRenderer>();
  // Without the shader the quad is still made, but its renderer gets no material.
  if (engine::Shader::Find("Quillrun/Unlit")) {
    engine::Material* m = engine::Material::Create("Quillrun/Unlit");
    m->SetName(std::string("EnemyStatus") + name);
    m->SetColor(color);
    look->SetSharedMaterial(m);
  }
  go->transform().SetLocalScale(engine::Vector3::one * size);
  return go;
}

}  // namespace

void EnemyStatusSymbols::Set(bool isElite, bool isBoss, bool isChallenge) {
  Show(elite, isElite);
  Show(boss, isBoss);
  Show(challenge, isChallenge);
  Show(bossMinimapIcon, isBoss);
  const engine::Handle<engine::GameObject>* icons[] = {&elite, &boss, &challenge};
  const bool on[] = {isElite, isBoss, isChallenge};
  const int n = (isElite ? 1 : 0) + (isBoss ? 1 : 0) + (isChallenge ? 1 : 0);
  int i = 0;
  for (int k = 0; k < 3; ++k) {
    engine::GameObject* icon = icons[k]->get();
    if (!on[k] || !icon) continue;
    // Spreads n icons evenly about x = 0, where i counts the icons placed so far. With the default
    // sizes the step is 0.75 m: one icon sits at 0, two at -0.375 and 0.375, three at -0.75, 0 and
    // 0.75.
    const float x = (size + padding) * (static_cast<float>(i) - static_cast<float>(n - 1) / 2);
    icon->transform().SetLocalPosition({x, 0, 0});
    ++i;
  }
}

int EnemyStatusSymbols::ActiveCount() const {
  int n = 0;
  for (const auto* icon : {&elite, &boss, &challenge}) {
    // Reads the icon's own switch, so a hidden parent does not change the count.
    if (const engine::GameObject* go = icon->get(); go && go->activeSelf()) ++n;
  }
  return n;
}

engine::GameObject* EnemyStatusSymbols::CreateTemplate() {
  engine::GameObject* root = engine::GameObject::CreateTemplate("EnemyStatusSymbols");
  auto* symbols = root->AddComponent<EnemyStatusSymbols>();
  symbols->elite = Icon("Elite", &root->transform(), engine::Color(1, 0.55f, 0.1f), symbols->size);
  symbols->boss = Icon("Boss", &root->transform(), engine::Color(0.9f, 0.1f, 0.1f), symbols->size);
  symbols->challenge = Icon("Challenge", &root->transform(), engine::Color(0.6f, 0.2f, 0.9f), symbols->size);
  engine::GameObject* marker =
      Icon("BossMinimapIcon", &root->transform(), engine::Color(0.9f, 0.1f, 0.1f), 3);
  marker->transform().SetLocalPosition({0, 40, 0});
  // Tips the quad flat, so that it can be seen along the vertical.
  marker->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  // The minimap camera's layer, once the stage has claimed it.
  if (const int minimap = engine::LayerMask::NameToLayer("Minimap"); minimap >= 0) marker->SetLayer(minimap);
  symbols->bossMinimapIcon = marker;
  symbols->Set(false, false, false);
  return root;
}

engine::GameObject* EnemyStatusSymbols::SharedTemplate() {
  static engine::Handle<engine::GameObject> shared;
  // Held by handle, so a template that has been destroyed is noticed and built again.
  if (!shared) shared = CreateTemplate();
  return shared.get();
}
