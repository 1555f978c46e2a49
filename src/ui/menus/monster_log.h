#pragma once
// The main menu's monster log: a paged bestiary with one entry per enemy kind (LogsUi), the detail
// panel of the hovered kind with its kills, reward tiers and next reward (LogsDisplayEnemy), and
// the live 3D preview of that kind, rendered into a texture the panel shows (EnemyDisplay).
//
// An entry is unlocked once the statistics' log of its kind counts a kill.
#include <optional>
#include <vector>

#include "core/data/animated_mesh.h"
#include "core/enums/enemy.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/navigation.h"

class LogsDisplayEnemy;

// The entry template's marker.
class LogEntryPrefab : public engine::Component {};

class LogsUi : public engine::Component {
 public:
  engine::Handle<engine::RectTransform> content;      // the list area; new entries go under it
  engine::Handle<engine::RectTransform> entryPrefab;  // the template entry, itself entry 0
  std::vector<engine::Handle<MyButtonLog>> logEntries;
  int page = -1;  // the open page, 0-based
  int maxPages = 99;
  int entriesPerPage = 0;
  std::optional<std::vector<EEnemy>> enemies;  // every kind in enum order, once built
  engine::Handle<engine::Label> t_pages;       // "{0}/{1}"
  engine::Handle<engine::Label> t_title;       // with the unlocked count
  engine::Handle<TabsExplicitNavigation> entryNavigation;
  bool hasRefreshed = false;  // refreshed since the last enable
  engine::Handle<LogsDisplayEnemy> logDisplay;

  // Late in the first frame of each enable, after that frame's layout.
  void LateUpdate() override;
  void OnDisable() override { hasRefreshed = false; }

  void Refresh();
  void TryInit();
  void OpenPage(int page, bool force);
  void UpdatePageText();
  void FlipPage(int direction) { OpenPage(page + direction, false); }
};

class LogsDisplayEnemy : public engine::Component {
 public:
  engine::Handle<engine::Label> t_enemyName, t_enemyDescription, t_enemyStats, t_enemyMaps, t_killsCounter,
      t_challengeCounter, t_reward;
  engine::Handle<engine::RawImage> enemyRenderer;  // the preview texture, or the unknown one
  engine::Handle<engine::Image> barProgress;       // scaled horizontally by the progress
  engine::Handle<engine::Image> i_rewardCoin;
  std::vector<engine::Handle<engine::Image>> challengeProgress;  // a dot per reward tier
  engine::Color dotColorIncomplete = engine::Color(0.3f, 0.3f, 0.3f, 1);
  engine::Color dotColorComplete = engine::Color(0.3f, 0.9f, 0.35f, 1);
  engine::Handle<engine::Material> rainbow;  // a full bar with a reward waiting
  engine::Handle<engine::Texture> unknownTexture;
  engine::Handle<engine::Texture> renderTexture;  // the preview camera's target
  EEnemy eEnemy = EEnemy::Skeleton;

  void Awake() override;
  void OnDestroy() override;
  void SetEnemy(EEnemy enemy);
  void OnClaimedReward() { SetEnemy(eEnemy); }

 private:
  bool subscribed_ = false;
};

class EnemyDisplay : public engine::Component {
 public:
  static constexpr const char* layerName = "UiCamera";  // the layer the preview camera draws

  engine::Handle<AnimatedMesh> animatedMesh;
  engine::Handle<engine::Renderer> meshRenderer;
  engine::Handle<engine::Camera> camera;
  int layerMask = 0;  // not read: the camera's culling mask says what it draws
  float cameraDistance = 1;

  void Awake() override;
  void OnDestroy() override;
  void SetEnemy(EEnemy enemy);
  // Places the camera along its own forward so the renderer's bounds fill its view.
  void EncapsulateEnemyRenderer();

 private:
  bool subscribed_ = false;
};
