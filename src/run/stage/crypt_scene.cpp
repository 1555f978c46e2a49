#include "run/stage/crypt_scene.h"

#include <map>
#include <string>

#include "engine/physics/physics.h"
#include "interactables/chest_templates.h"
#include "interactables/crypt_interactables.h"
#include "interactables/small_rewards.h"
#include "run/stage/stage_population.h"
#include "world/crypt_pieces.h"
#include "world/rsg_controller.h"
#include "world/stage_assets.h"
#include "world/stage_services.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

engine::Handle<GameObject>& Cached(const std::string& key) {
  static std::map<std::string, engine::Handle<GameObject>> cache;
  return cache[key];
}

}  // namespace

GameObject* CryptLeaveTemplate() {
  engine::Handle<GameObject>& cached = Cached("CryptLeave");
  if (GameObject* t = cached.get()) return t;
  GameObject* t = StageAssets::MarkerTemplate("CryptLeave", Color(0.3f, 0.8f, 0.9f, 1), Vector3(2, 3, 0.5f));
  if (!t->GetComponent<InteractableCryptLeave>()) t->AddComponent<InteractableCryptLeave>();
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  t->SetTag("Interactable");
  cached = t;
  return t;
}

GameObject* CryptTemplate(std::string_view name) {
  if (name == "CryptLeave") return CryptLeaveTemplate();
  if (name == "PotCrypt" || name == "PotCryptBig") {
    engine::Handle<GameObject>& cached = Cached(std::string(name));
    if (GameObject* t = cached.get()) return t;
    GameObject* t = PopulationTemplate(name == "PotCrypt" ? "PotSmall" : "PotBig");
    if (!t) return nullptr;
    t = engine::Instantiate(*t);
    t->SetActive(false);
    t->SetName(std::string(name));
    if (auto* pot = t->GetComponent<InteractablePot>()) pot->isInCrypt = true;
    cached = t;
    return t;
  }
  if (name == "ChestFreeCrypt") {
    engine::Handle<GameObject>& cached = Cached("ChestFreeCrypt");
    if (GameObject* t = cached.get()) return t;
    GameObject* t = ChestTemplates::Chest(EChest::FreeCrypt);
    cached = t;
    return t;
  }
  return nullptr;
}

void BuildCryptScene(RsgController& rsg) {
  CryptPieces::Build(rsg, StageAssets::Crypt());
  rsg.navmeshSurface = rsg.gameObject().AddComponent<NavMeshSurface>();
  // The boss room stands beside the crypt's corridors, inactive until the boss crypt's exit.
  GameObject* room = GameObject::Create("GraveyardBossRoom", &rsg.transform());
  room->transform().SetPosition(rsg.startPosition + Vector3(400, 0, 0));
  GameObject* floor = GameObject::Create("Floor", &room->transform());
  const int ground = engine::LayerMask::NameToLayer("Ground");
  if (ground >= 0) floor->SetLayer(ground);
  floor->transform().SetLocalPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<engine::BoxCollider>()->SetSize(Vector3(40, 1, 40));
  auto* boss = room->AddComponent<CryptBossRoom>();
  GameObject* arrival = GameObject::Create("PlayerTeleportPoint", &room->transform());
  arrival->transform().SetLocalPosition(Vector3(0, 0.5f, -15));
  boss->playerTeleportPoint = &arrival->transform();
  GameObject* exit =
      StageAssets::MarkerTemplate("GhostBossLeave", Color(0.9f, 0.85f, 0.4f, 1), Vector3(2, 3, 0.5f));
  exit = engine::Instantiate(*exit, &room->transform());
  exit->transform().SetLocalPosition(Vector3(0, 0, 18));
  if (!exit->GetComponent<InteractableGhostBossLeave>()) exit->AddComponent<InteractableGhostBossLeave>();
  if (!engine::Tags::Exists("Interactable")) engine::Tags::Add("Interactable");
  exit->SetTag("Interactable");
  exit->SetActive(true);
  boss->interactableGhostBossLeave = exit;
  room->SetActive(false);
  rsg.roomBoss = boss;
}

void InstallCryptStageServices() {
  StageServices::setUpCryptLeave = [](GameObject& piece, int type) -> GameObject* {
    for (auto* leave : piece.GetComponentsInChildren<InteractableCryptLeave>(true)) {
      leave->SetType(static_cast<EDungeonType>(type));
      leave->gameObject().SetActive(true);
      return &leave->gameObject();
    }
    return nullptr;
  };
}
