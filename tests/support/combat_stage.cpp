/*
 * Sets up a small scene for combat tests and takes it down again. The constructor resets the
 * engine and global state, builds the managers, the pools and a player root, installs the combat
 * services with its own player callback, and runs one frame. Tests then add dummies, walls and
 * weapons and call Steps, during which WeaponDriver uses the listed weapons; HitLines reads the
 * outcome from the log. The engine and the services are global, so only one stage can be alive at
 * a time.
 */
#include "support/combat_stage.h"

#include "run/boot/combat_services.h"
#include "combat/weapon_templates.h"
#include "run/pools/pool_manager.h"
#include "run/run/game_manager.h"
#include "core/time/my_time.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "support/game_statics.h"
#include "support/run_fixture.h"

namespace combattest {

namespace {

// Uses the stage's weapons first in every physics step, as the weapon inventory does.
class WeaponDriver : public engine::Component {
 public:
  static void Declare(engine::TypeBuilder& t) { t.ExecutionOrder(-20000); }
  CombatStage* stage = nullptr;
  void FixedUpdate() override {
    // The list does not own the weapons, so a test must keep them alive while steps run. The null
    // test covers the moment between AddComponent and the assignment of stage.
    if (!stage || MyTime::paused) return;
    for (WeaponBase* w : stage->weapons) w->Use();
  }
};

}  // namespace

CombatStage::CombatStage(const std::function<void(CombatStage&)>& beforeStart) {
  engine::Engine::Reset();
  testsupport::ResetRunCoreStatics();
  testsupport::ResetStaticServices();
  MyTime::time = 0;
  MyTime::paused = false;
  engine::LayerMask::SetLayerName(kGround, "Ground");
  engine::LayerMask::SetLayerName(kEnemy, "Enemy");
  engine::LayerMask::SetLayerName(kPlayer, "Player");
  engine::LayerMask::SetLayerName(kObject, "Object");

  engine::GameObject* clock = engine::GameObject::Create("Clock");
  clock->AddComponent<testsupport::ClockDriver>();
  clock->AddComponent<WeaponDriver>()->stage = this;

  engine::GameObject* gm = engine::GameObject::Create("GameManager");
  gameManager = gm->AddComponent<GameManager>();
  // Layer numbers become bits: ground 64, enemy 256, object 1024. That makes
  // whatIsGroundAndObjects 1088 and whatIsProjectileRaycast 1344; the player's layer is in none of
  // these masks.
  gameManager->whatIsGround = 1 << kGround;
  gameManager->whatIsObjects = 1 << kObject;
  gameManager->whatIsGroundAndObjects = (1 << kGround) | (1 << kObject);
  gameManager->whatIsEnemy = 1 << kEnemy;
  gameManager->whatIsProjectileRaycast = gameManager->whatIsGroundAndObjects | gameManager->whatIsEnemy;
  gameManager->whatIsProjectileObstruction = gameManager->whatIsGroundAndObjects;
  gameManager->StartPlaying();
  enemyManager = engine::GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
  pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  pools->rocket = WeaponTemplates::Find("effects/Rocket");
  pools->explosionFx = WeaponTemplates::Find("effects/Explosion");

  player = engine::GameObject::Create("Player");
  player->SetLayer(kPlayer);
  engine::Transform* model = &engine::GameObject::Create("Model", &player->transform())->transform();
  engine::Transform* feet = &engine::GameObject::Create("Feet", &player->transform())->transform();

  InstallCombatServices();
  // The answer is worked out at each query, so a test may change playerForward or move the player
  // between steps. The callback captures the stage and the two child transforms and must not be
  // called once they are gone. It also turns the model.
  CombatContext::services.player = [this, model, feet](CombatPlayer& out) {
    out.transform = &player->transform();
    out.cameraRotation = engine::Quaternion::LookRotation(playerForward);
    out.modelForward = playerForward;
    out.modelRotation = engine::Quaternion::LookRotation(playerForward);
    out.feetPosition = player->transform().position();
    out.height = 2;
    model->SetRotation(out.modelRotation);
    out.model = model;
    out.feet = feet;
    out.standsOnGround = true;
    return true;
  };
  dummyData.hp = 100;
  dummyData.damage = 5;
  // The pools' templates are already assigned here, so the callback can replace them before the
  // first frame uses them.
  if (beforeStart) beforeStart(*this);
  engine::Engine::RunFrames(1);  // the pools start
  MyTime::time = 10;             // every weapon's first cooldown has passed
}

CombatStage::~CombatStage() {
  // Reset here, while the members still exist: WeaponDriver points at the stage and the dummies
  // point at its dummyData.
  engine::Engine::Reset();
  testsupport::ResetStaticServices();
  testsupport::ResetRunCoreStatics();
}

Enemy* CombatStage::AddDummy(engine::Vector3 centre, float hp, EEnemyFlag flags) {
  engine::GameObject* go = engine::GameObject::Create("Dummy" + std::to_string(nextId));
  go->SetLayer(kEnemy);
  go->transform().SetPosition(centre);
  auto* capsule = go->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(2);
  Enemy* enemy = go->AddComponent<Enemy>();
  enemy->id = nextId++;
  // The dummies share this one record, so a change to dummyData reaches all of them; hp and maxHp
  // are their own.
  enemy->enemyData = &dummyData;
  enemy->hp = enemy->maxHp = hp;
  enemy->enemyFlag = flags;
  enemy->collider = capsule;
  enemyManager->RegisterEnemy(enemy);
  // Brings the physics up to date at once, so a query made before the next step finds the capsule
  // at its new place.
  engine::Physics::SyncTransforms();
  return enemy;
}

engine::GameObject* CombatStage::AddWall(engine::Vector3 centre, engine::Vector3 size, int layer) {
  engine::GameObject* go = engine::GameObject::Create("Wall");
  go->SetLayer(layer);
  go->transform().SetPosition(centre);
  go->AddComponent<engine::BoxCollider>()->SetSize(size);
  engine::Physics::SyncTransforms();
  return go;
}

std::shared_ptr<WeaponData> CombatStage::MakeWeaponData(EWeapon kind) {
  auto w = std::make_shared<WeaponData>();
  w->eWeapon = kind;
  w->damage = 10;
  w->projectiles = 1;
  w->endCooldown = 1;
  w->projectileSpeed = 1;
  w->attackDuration = 3;
  w->spawnProjectileRange = 30;
  w->attack = "attacks/FireStaff";
  (void)w->Init();
  return w;
}

void CombatStage::Steps(int n) {
  // One frame of one physics step each.
  engine::Engine::RunFrames(n, engine::Time::fixedDeltaTime());
}

// Uses the default frame length, so unlike in Steps, n is not a count of physics steps.
void CombatStage::Frames(int n) { engine::Engine::RunFrames(n); }

// Cuts off what the log puts before "Hit ", so tests can compare lines without it.
std::vector<std::string> HitLines() {
  std::vector<std::string> hits;
  for (const std::string& line : engine::Log::RecentLines())
    if (line.find(" I Hit ") != std::string::npos) hits.push_back(line.substr(line.find("Hit ")));
  return hits;
}

}  // namespace combattest
