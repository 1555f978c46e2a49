#pragma once
// The challenges window of map selection: the chosen tier's challenges as toggles, the hovered
// one's details (goal, multiplier, author, completion, reward and the stat changes it imposes),
// and the toggled one handed to map selection's run configuration. A challenge whose reveal rules
// are not met reads "??" with what reveals it, and can never become the run's challenge.
#include <functional>
#include <memory>
#include <vector>

#include "core/data/stat_modifier.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/framework/selection_group.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/progress_buttons.h"

struct ChallengeData;
struct RunConfig;

// Map selection's side of the list, set by map selection when it owns this window: its run
// configuration (map, tier, the tier's stage) and its SetChallenge.
struct ChallengesOwner {
  std::function<RunConfig*()> runConfig;
  std::function<void(std::shared_ptr<const ChallengeData>)> setChallenge;
  explicit operator bool() const { return static_cast<bool>(runConfig); }
};

class ChallengesUi : public Window {
 public:
  engine::Handle<engine::GameObject> challengeButtonPrefab;
  engine::Handle<SelectionGroupToggleSingle> challengesSelectionGroup;
  std::vector<engine::Handle<SelectionGroupToggleSingleButtonChallenge>> challengeButtons;
  bool challengeButtonsBuilt = false;
  ChallengesOwner mapSelectionUi;
  engine::Handle<MyButton> btn_confirm;
  engine::Handle<SelectionGroupToggleSingleButton> hoverBtn;
  engine::Color completedColor{0, 0.76862746f, 1, 1};
  engine::Color notCompletedColor{0.9254902f, 0.20392157f, 0.20392157f, 1};
  engine::Handle<engine::Label> t_name, t_stats, t_description, t_silver, t_completed, t_author, t_header,
      t_winCondition, t_reward, t_leaderboards;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void Refresh();
  void OnChallengeHovered(SelectionGroupToggleSingleButtonChallenge* btn);
  void OnChallengeSelected(SelectionGroupToggleSingleButton* btn);
  void SetNone();
  void SetEmpty();
  void SetHidden(const ChallengeData* challenge);
  void UpdateStatsText(const ChallengeData& challenge);

  // A change for the worse: below the type's neutral value (0 for Addition and Flat, 1 for
  // Multiplication), the other way round for the stats where more is worse. None is good.
  static bool IsNegativeModifier(const StatModifier* modifier);
  // ChestPriceMultiplier and EnemyAmountMultiplier to EnemyScalingMultiplier.
  static bool IsOppositeStat(EStat stat);

 private:
  bool InWindow(const engine::Component& c) const;
  void SubscribeGroup();
  engine::Event<SelectionGroupToggleSingleButton*>::Token selectedToken_ = 0;
  engine::Handle<SelectionGroupToggleSingle> subscribedGroup_;
};
