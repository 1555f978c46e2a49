#pragma once
// A small read-only panel with the run in progress: map, tier, silver multiplier and challenge.
// It fills itself once, when it starts, from the run controller's configuration.
#include <functional>
#include <memory>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/menus/run_config.h"

class RunConfigUi : public engine::Component {
 public:
  engine::Handle<engine::Label> t_mapName;
  engine::Handle<engine::Label> t_mapTier;
  engine::Handle<engine::Label> t_silverMultiplier;
  engine::Handle<engine::Label> t_challengeName;
  engine::Handle<engine::Label> t_challengeDescription;
  engine::Handle<engine::Image> mapOutline;  // its material's "_Color" takes the tier colour
  engine::Handle<engine::GameObject> challenge;
  engine::Handle<engine::GameObject> challengeFailedOverlay;  // left as the scene has it

  // The run controller's configuration (the run layer installs it); none outside a run.
  static inline std::function<std::shared_ptr<const RunConfig>()> runControllerConfig;

  void Start() override;
  // The panel does not follow later changes of the run: it shows the run as it began.
  void Refresh() {}
  void OnEnable() override {}

 private:
  void Fill(const RunConfig& config);
};
