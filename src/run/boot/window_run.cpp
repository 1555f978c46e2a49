#include "run/boot/window_run.h"
#include "core/time/my_time.h"
#include "fx/post_processing.h"
#include "ui/hud/full_map.h"
#include "ui/hud/map_hud.h"
#include "ui/hud/minimap.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/photosens_warning.h"

#include "interactables/detect_interactables.h"
#include "ui/framework/boot_preload.h"

#include <cmath>
#include <vector>

#include "combat/aura_attacks.h"
#include "run/run/default_run.h"
#include "run/run/game_manager.h"
#include "run/run/loading_screen.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_native_trigger_sampler.h"
#include "platform/android/input/android_touch_controls.h"
#include "platform/android/input/my_glyph_display.h"
#include "player/camera/player_camera.h"
#include "player/detect_rails.h"
#include "player/my_player.h"
#include "player/player_effects.h"
#include "player/player_renderer.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "progression/saves/save_manager.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

constexpr float kFloorSize = 200;  // the test floor's collider is 200 x 200 m
constexpr int kCheckerCells = 2;   // texels per side of the checker texture

bool IsStageScene(const engine::Scene& scene) {
  std::string name = scene.name();
  return name == LoadingScreen::sceneName || name == LoadingScreen::finalMapName;
}

engine::Material* LitMaterial(Color color, std::string name) {
  engine::Material* m = engine::Material::Create("Quillrun/Standard");
  m->SetName(std::move(name));
  m->SetColor(color);
  return m;
}

GameObject* Visual(const char* name, engine::Transform* parent, engine::PrimitiveType shape, engine::Material* material) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(shape);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
  return go;
}

engine::Texture2D* CheckerTexture() {
  auto texture = engine::Texture2D::Create(kCheckerCells, kCheckerCells);
  if (!texture) {
    engine::Log::Warning("WindowRun: no floor texture: {0}", texture.message());
    return nullptr;
  }
  engine::Texture2D* t = *texture;
  t->SetName("TestFloorChecker");
  t->SetFilterMode(engine::FilterMode::Point);
  for (int y = 0; y < kCheckerCells; ++y)
    for (int x = 0; x < kCheckerCells; ++x) t->SetPixel(x, y, (x + y) % 2 == 0 ? Color::white : Color(0.72f, 0.72f, 0.72f, 1));
  t->Apply();
  return t;
}

int StageLayer(const char* name) {
  int layer = engine::LayerMask::NameToLayer(name);
  return layer < 0 ? 0 : layer;
}

}  // namespace

// The main menu starts the runs of a plain start: nothing to start here.
bool WindowRun::Start() { return Start([] { return true; }); }

bool WindowRun::Start(const std::function<bool()>& startRun) {
  AndroidNativeTriggerSampler::Install();
  // A run started straight from the first scene (tests, test runs) keeps its preloader from
  // switching to the main menu over the stage.
  if (LocalizationPreloader* preloader = engine::FindObjectOfType<LocalizationPreloader>()) preloader->startedLoading = true;
  if (!engine::FindObjectOfType<WindowRunCursor>()) {
    GameObject* cursor = GameObject::Create("Window run cursor");
    engine::DontDestroyOnLoad(cursor);
    cursor->AddComponent<WindowRunCursor>();
  }
  // Remove, then add: one subscription each, however often a run is started.
  static engine::Event<engine::Scene, engine::LoadSceneMode>::Token sceneToken = 0;
  static engine::Event<PlayerInventory*>::Token playerToken = 0;
  engine::SceneManager::sceneLoaded.RemoveToken(sceneToken);
  MyPlayer::A_PlayerInventoryInitialized.RemoveToken(playerToken);
  sceneToken = engine::SceneManager::sceneLoaded.AddLambda([](engine::Scene scene, engine::LoadSceneMode) {
    if (IsStageScene(scene)) DressStage();
  });
  playerToken = MyPlayer::A_PlayerInventoryInitialized.AddLambda([](PlayerInventory*) { OnPlayerStarted(); });
  return startRun ? startRun() : false;
}

void WindowRun::DressStage() {
  PlayerCamera* camera = PlayerCamera::Instance.get();
  if (!camera) camera = engine::FindObjectOfType<PlayerCamera>();
  // The tags the player and camera compare: a tag missing from the table is an error to ask for.
  for (const char* tag : {"Ignore", "CameraFade", "CameraIgnore", "Interactable"})
    if (!engine::Tags::Exists(tag)) engine::Tags::Add(tag);
  DressLook();
  DressFloor();
  DressCourse();
  if (camera) DressCamera(*camera);
  DressPlayer(camera);
  // A generated stage spawned its player (through the portal) before the scene was dressed.
  if (MyPlayer* player = MyPlayer::Instance.get(); player && player->hasStarted) OnPlayerStarted();
}

void WindowRun::OnPlayerStarted() {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player) return;
  // The rig added above has no template behind it to start it: start its movement for the
  // character and face the camera along the spawn direction, as a spawned player's are.
  auto* movement = player->GetComponent<PlayerMovement>();
  if (movement && PlayerMovement::Instance.get() != movement) movement->ResetState(player->character, player->spawnDir);
  if (auto* input = player->GetComponent<PlayerInput>()) input->SetSpawnDirection(player->spawnDir, 0);
}

void WindowRun::DressLook() {
  engine::RenderSettings::fog = false;
  engine::RenderSettings::skyTopColor = kSkyTop;
  engine::RenderSettings::skyHorizonColor = kSkyHorizon;
  engine::RenderSettings::skyGroundColor = kFloorDark;
  engine::RenderSettings::ambientLight = Color(0.45f, 0.45f, 0.5f, 1);
  if (GameObject::Find("Sun")) return;
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(engine::Quaternion::Euler(50, -30, 0));
  auto* light = sun->AddComponent<engine::Light>();
  light->intensity = 0.9f;
  light->color = Color(1, 0.97f, 0.9f, 1);
  engine::RenderSettings::sun = light;
}

void WindowRun::DressFloor() {
  GameObject* floor = GameObject::Find("Floor");
  if (!floor || floor->transform().Find("FloorSurface")) return;
  // The checker shows every step the player takes; one square per kFloorTile metres.
  engine::Material* m = LitMaterial(kFloorLight, "TestFloor");
  if (engine::Texture2D* checker = CheckerTexture()) {
    m->SetMainTexture(checker);
    float repeats = kFloorSize / (kFloorTile * kCheckerCells);
    m->SetTextureScale("_MainTex", engine::Vector2(repeats, repeats));
  }
  GameObject* surface = Visual("FloorSurface", &floor->transform(), engine::PrimitiveType::Cube, m);
  surface->transform().SetLocalScale(Vector3(kFloorSize, 1, kFloorSize));

  // A ring of pillars: landmarks to run around and walls for the camera to pull in against.
  const int objectLayer = StageLayer("Object");
  const Color colors[] = {Color(0.55f, 0.55f, 0.62f, 1), Color(0.62f, 0.52f, 0.42f, 1), Color(0.45f, 0.5f, 0.6f, 1)};
  std::vector<engine::Material*> materials;
  for (Color c : colors) materials.push_back(LitMaterial(c, "TestPillar"));
  GameObject* pillars = GameObject::Create("Pillars");
  constexpr int kPillars = 12;
  for (int i = 0; i < kPillars; ++i) {
    float angle = static_cast<float>(i) * 2 * engine::Mathf::PI / kPillars;
    float radius = i % 2 == 0 ? 18.0f : 28.0f;
    float height = 2.0f + static_cast<float>(i % 3) * 2.0f;
    GameObject* p = Visual("Pillar", &pillars->transform(), engine::PrimitiveType::Cube,
                           materials[static_cast<std::size_t>(i) % materials.size()]);
    p->SetLayer(objectLayer);
    p->SetStatic(true);
    p->transform().SetPosition(Vector3(std::sin(angle) * radius, height * 0.5f, std::cos(angle) * radius));
    p->transform().SetLocalScale(Vector3(2, height, 2));
    p->AddComponent<engine::BoxCollider>();
  }
}

void WindowRun::DressCourse() {
  GameObject* course = GameObject::Find("MovementCourse");
  if (!course) return;
  struct Look {
    const char* name;
    Color color;
  };
  const Look looks[] = {{"JumpPad", Color(0.95f, 0.8f, 0.2f, 1)},  {"LadderTower", Color(0.5f, 0.45f, 0.55f, 1)},
                        {"Ladder", Color(0.6f, 0.38f, 0.2f, 1)},   {"ClimbWall", Color(0.42f, 0.5f, 0.62f, 1)},
                        {"Rail", Color(0.78f, 0.8f, 0.85f, 1)}};
  for (const Look& look : looks) {
    engine::Transform* piece = course->transform().Find(look.name);
    if (!piece || piece->Find("Surface")) continue;
    auto* box = piece->GetComponent<engine::BoxCollider>();
    if (!box) continue;
    GameObject* surface = Visual("Surface", piece, engine::PrimitiveType::Cube, LitMaterial(look.color, look.name));
    surface->transform().SetLocalPosition(box->center());
    // A ladder's volume is deeper than its rungs.
    Vector3 size = box->size();
    if (std::string(look.name) == "Ladder") size.z = 0.2f;
    surface->transform().SetLocalScale(size);
  }
}

void WindowRun::DressCamera(PlayerCamera& camera) {
  GameObject& go = camera.gameObject();
  if (!go.GetComponent<engine::Camera>()) {
    auto* main = go.AddComponent<engine::Camera>();
    main->nearClipPlane = 0.1f;
    go.SetTag("MainCamera");
  }
  camera.camera = go.GetComponent<engine::Camera>();
  // The minimap's and the full map's own layers are for their cameras alone.
  camera.camera->cullingMask &= ~MapViewLayersMask();
  if (!camera.deathCamera) {
    GameObject* death = GameObject::Create("DeathCamera", &go.transform());
    death->SetActive(false);
    auto* deathCam = death->AddComponent<engine::Camera>();
    deathCam->depth = -1;  // under the main view; the death screen shows its texture
    camera.deathCamera = deathCam;
  }
  // The camera woke before these cameras existed: apply its settings to them now.
  if (SaveManager* saves = SaveManager::Instance; saves && saves->config)
    camera.SetFov(engine::ToInt(saves->config->cfVideoSettings.fov));
  camera.AdjustCameraFar();
  // The test floor has no spawn portal: the camera follows the player from the start.
  if (GameObject::Find("Floor")) camera.StopPortalCamera();
}

void WindowRun::DressPlayer(PlayerCamera* camera) {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player) player = engine::FindObjectOfType<MyPlayer>();
  if (!player) return;
  GameObject& root = player->gameObject();
  // The character's model (built at the player's start).
  if (!player->playerRenderer) PlayerRenderer::AddTo(root);
  if (!player->minimapCameraScript) {
    player->minimapCameraScript = AddMinimapCamera(root);
    player->minimapCamera = player->minimapCameraScript->minimapCamera;
    // The maps are seen from high above: the scene's fog would wash them out.
    player->minimapCameraScript->gameObject().AddComponent<DisableFogForCamera>();
  }
  if (FullMap* map = FullMap::Instance.get())
    if (engine::Camera* mapCamera = map->mapCamera.get(); mapCamera && !mapCamera->GetComponent<DisableFogForCamera>())
      mapCamera->gameObject().AddComponent<DisableFogForCamera>();
  if (!player->playerEffects) AddPlayerFeedback(root);
  if (!player->playerConstantAttacks) {
    // It leaves the player for the scene root when it starts; the aura objects go under the feet.
    GameObject* auras = GameObject::Create("PlayerConstantAttacks", &root.transform());
    player->playerConstantAttacks = auras->AddComponent<AuraAttacks>();
  }
  if (root.GetComponent<PlayerMovement>()) return;

  const float height = player->height, radius = 0.5f;
  auto marker = [&](const char* name, Vector3 local) {
    engine::Transform& t = GameObject::Create(name, &root.transform())->transform();
    t.SetLocalPosition(local);
    return &t;
  };
  engine::Transform* orientation = marker("Orientation", Vector3::zero);
  engine::Transform* feet = marker("Feet", Vector3(0, -height * 0.5f, 0));
  engine::Transform* head = marker("Head", Vector3(0, height * 0.5f, 0));

  auto* rb = root.AddComponent<engine::Rigidbody>();
  rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  auto* capsule = root.AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(radius);
  capsule->SetHeight(height);
  // The player slides along surfaces; only its own counter-movement slows it.
  engine::PhysicMaterial slick;
  slick.dynamicFriction = slick.staticFriction = 0;
  slick.frictionCombine = engine::PhysicMaterialCombine::Minimum;
  capsule->SetMaterial(slick);

  auto* movement = root.AddComponent<PlayerMovement>();
  movement->orientation = orientation;
  movement->feet = feet;
  movement->head = head;
  GameManager* gm = GameManager::Instance.get();
  movement->whatIsGround = gm ? gm->whatIsGroundAndObjects : engine::LayerMask::GetMask("Ground", "Object");
  movement->whatIsGroundOnly = gm ? gm->whatIsGround : engine::LayerMask::GetMask("Ground");
  if (camera) movement->playerCam = &camera->transform();
  auto* input = root.AddComponent<PlayerInput>();
  // The player uses the nearest interactable in reach (chests, altars, portals).
  input->detectInteractables = root.AddComponent<DetectInteractables>();
  // Its prompt above the hovered object, with the action's glyph ("X / E") below the text.
  if (engine::GameObject* slot = input->detectInteractables->BuildPrompt()) {
    auto* glyph = slot->AddComponent<MyGlyphDisplay>();
    auto* glyphText = engine::ui::CreateChild<engine::Label>(slot->transform(), "GlyphText");
    glyphText->rectTransform()->sizeDelta = {600, 60};
    glyphText->alignment = engine::TextAlignment::Center;
    glyphText->fontSize = 40;
    glyph->t_text = glyphText;
    input->detectInteractables->glyphContainer = glyph;
  }
  auto* rails = root.AddComponent<DetectRails>();
  rails->playerMovement = movement;
  rails->whatIsRails = engine::LayerMask::GetMask("Rail");
}

namespace {
// A window over the stage (the pause, a reward window, the end screen, a prompt or the notice)
// needs a free pointer: a click there is a click on its buttons, not a request to look around.
bool WindowOverStage() {
  if (MyTime::paused) return true;
  AlwaysUi* root = AlwaysUi::Instance;
  if (!root) return false;
  if (DynamicWindows* prompts = root->dynamicWindows.get(); prompts && prompts->HasWindows()) return true;
  PhotosensWarning* notice = root->photosensWarning.get();
  engine::GameObject* shown = notice ? notice->window.get() : nullptr;
  return shown && shown->activeInHierarchy();
}
}  // namespace

void WindowRunCursor::Update() {
  PlayerCamera* camera = PlayerCamera::Instance.get();
  // With the touch overlay on screen the mouse works its sticks and buttons like a finger.
  bool inControl = camera && camera->GetCameraState() == ECameraState::Player3rd && engine::Input::focused() &&
                   !WindowOverStage() && !AndroidTouchControls::OverlayShown();
  if (!inControl) {
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    return;
  }
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) released = true;
  else if (engine::Input::GetMouseButtonDown(0)) released = false;
  engine::Cursor::SetLockState(released ? engine::CursorLockMode::None : engine::CursorLockMode::Locked);
}

void WindowRunCursor::OnDisable() { engine::Cursor::SetLockState(engine::CursorLockMode::None); }
