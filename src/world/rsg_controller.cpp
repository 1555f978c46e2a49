#include "world/rsg_controller.h"

#include "core/util/consistent_random.h"
#include "engine/physics/physics.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A floor slab the player can stand on, on the ground layer.
GameObject* Piece(const char* name, engine::Transform* parent, Vector3 at, Vector3 floorSize) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetPosition(at);
  GameObject* floor = GameObject::Create("Floor", &go->transform());
  const int ground = engine::LayerMask::NameToLayer("Ground");
  if (ground >= 0) floor->SetLayer(ground);
  floor->transform().SetLocalPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<engine::BoxCollider>()->SetSize(Vector3(floorSize.x, 1, floorSize.z));
  return go;
}

GameObject* LeaveMarker(RsgController& rsg, GameObject& piece) {
  GameObject* marker = rsg.leaveMarkerTemplate ? engine::Instantiate(*rsg.leaveMarkerTemplate.get(), &piece.transform())
                                               : GameObject::Create("CryptLeave", &piece.transform());
  marker->transform().SetLocalPosition(Vector3(0, 0, 0));
  marker->SetActive(true);
  return marker;
}

}  // namespace

void RsgController::Generate(int newSeed, EDungeonType type, float& traversalTime) {
  seed = newSeed;
  dungeonType = type;
  ConsistentRandom random(seed);
  ClearMap();
  // Start, a corridor of 3 or 4 middle pieces, end; each piece adds its walking time.
  const int middle = random.Next(3, 5);
  const float pieceLength = 20;
  const float pieceTime = 10;
  GameObject* start = Piece("RsgStart", &transform(), startPosition, {12, 1, 12});
  auto* rs = start->AddComponent<RsgStart>();
  GameObject* spawn = GameObject::Create("SpawnTransform", &start->transform());
  spawn->transform().SetLocalPosition(Vector3(0, 0, 2));
  rs->spawnTransform = &spawn->transform();
  rsgStart = rs;
  pieces_.push_back(start);
  for (int i = 0; i < middle; ++i)
    pieces_.push_back(Piece("RsgMiddle", &transform(), startPosition + Vector3(0, 0, pieceLength * (i + 1)), {8, 1, pieceLength}));
  GameObject* end = Piece("RsgEnd", &transform(), startPosition + Vector3(0, 0, pieceLength * (middle + 1)), {12, 1, 12});
  rsgEnd = LeaveMarker(*this, *end);
  pieces_.push_back(end);
  GameObject* boss = Piece("RoomBoss", &transform(), startPosition + Vector3(200, 0, 0), {40, 1, 40});
  auto* room = boss->AddComponent<CryptBossRoom>();
  room->interactableGhostBossLeave = LeaveMarker(*this, *boss);
  roomBoss = room;
  pieces_.push_back(boss);
  const float total = pieceTime * static_cast<float>(middle + 2);
  totalTraversalTime = total * (type == EDungeonType::BossDungeon ? extraTimeBoss : extraTime);
  traversalTime = totalTraversalTime;
}

void RsgController::ClearMap() {
  for (auto& p : pieces_)
    if (GameObject* go = p.get()) engine::DestroyImmediate(go);
  pieces_.clear();
}
