#pragma once
// The HUD's item feed: short rows with an optional icon for every item gained (under the
// show_item_feed setting), the upgrades the picker chooses by itself and the crypt's escape time.
//
// At most 13 rows are ever made; the next post reuses the oldest, whatever it is doing. A row
// fades in over 0.5 s, holds for its duration, fades out over 0.5 s (real time) and stays at
// opacity 0 until it is reused.
#include <functional>
#include <string>
#include <vector>

#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"

class ServerFeedPrefab : public engine::Component {
 public:
  engine::Handle<engine::CanvasGroup> canvasGroup;
  engine::Handle<engine::Image> i_icon;  // disabled when the row has no icon
  engine::Handle<engine::Label> t_info;
  float currentTime = 0;       // reset on every use
  float startFadeTime = 8.5f;  // real seconds fully shown; each use sets its duration
  std::function<void(ServerFeedPrefab*)> timeoutAction;  // called once the row has faded out

  enum class Phase : int32_t { Idle = 0, FadingIn = 1, Holding = 2, FadingOut = 3 };
  Phase phase = Phase::Idle;

  void SetFeed(const std::string& text, float duration, std::function<void(ServerFeedPrefab*)> timeout,
               const std::string& icon);
  void Update() override;
};

class ServerFeed : public engine::Component {
 public:
  engine::Handle<engine::GameObject> serverFeedPrefab;  // the row template, kept hidden
  engine::Handle<engine::Transform> content;            // the rows' parent; child order is display order
  int numMaxPrefabs = 13;
  std::vector<engine::Handle<ServerFeedPrefab>> activePrefabs;  // by last use, oldest first

  void OnItemAdded(EItem eItem);
  // A row of `text` for `duration` real seconds, with the named icon (none when empty).
  void SetFeed(const std::string& text, float duration, const std::string& icon);
  void TimeoutPrefab(ServerFeedPrefab* row) { (void)row; }

  void Awake() override;
  void OnDestroy() override;

  // A feed under `parent`: a column of rows growing down from the top, with its template row.
  static ServerFeed* Build(engine::Transform& parent);

 private:
  engine::Event<EItem>* subscribed_ = nullptr;
  uint64_t token_ = 0;
};
