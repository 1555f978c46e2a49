#pragma once
// The chest's reward window and its 3D view. The window shows the closed chest, offers Open after
// 0.35 s, rolls the chest's item, lets the view play the opening (tier effects climbing to the
// item's rarity, a roll of item icons, the reveal) and then shows the item's name, rarity and
// description with Take and Banish. Everything here runs on the engine's frame clock: the game
// clock is paused while a reward window is open.
//
// The item roll and grant go through ChestUtility; the rest of the run (the item pools, the effect
// hub's banish and discard effects, the controller rumble, a bought chest's pending price) is
// reached through the hooks below, installed by the run layer and the effect hub.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/enums/chest.h"
#include "core/enums/item.h"
#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "ui/hud/encounter_windows.h"

struct ItemData;
class UnlockableBase;
class LevelupScreen;
namespace engine {
class Camera;
class Image;
class Label;
class RawImage;
}  // namespace engine

// The chest view: the chest model, its effects and the camera that draws it into the window.
class ChestOpening : public engine::Component {
 public:
  // Reveal wait by item rarity (Common, Rare, Epic, Legendary, Corrupted); 1.5 s for any other.
  static constexpr float revealTimes[5] = {1.5f, 2.26f, 3.005f, 3.005f, 3.005f};
  static constexpr float updateRate = 0.06f;  // s between two icons of the roll
  static constexpr float chestOpenWait = 0.4f;
  static constexpr float revealPause = 0.1f;

  // Chest model: the looks by chest kind (the renderer takes mesh and material of SetRender).
  engine::Handle<engine::MeshFilter> chestMesh;
  engine::Handle<engine::Renderer> chestRenderer;
  engine::Mesh* meshNormal = nullptr;
  engine::Mesh* meshFree = nullptr;
  engine::Mesh* meshEvil = nullptr;
  engine::Material* matNormal = nullptr;
  engine::Material* matFree = nullptr;
  engine::Material* matEvil = nullptr;
  engine::Material* matFreeCrypt = nullptr;
  engine::Material* matGhost = nullptr;
  // The chest's animator with the states "Idle", "Open" and "OpenedBounce"; `animatorState` is
  // the state last played (also without an animator).
  engine::Handle<engine::Animator> chestAnimator;
  std::string animatorState = "Idle";
  int bounces = 0;  // "OpenedBounce" plays so far in this opening

  // Sound: the build-up's clip and whether the skip clip replaced it.
  std::string buildupClip;
  bool buildupPlaying = false;
  bool skipClipPlayed = false;

  // Effects: objects switched on and off, and the particle systems that emit while the chest
  // builds up (the glow behind it, the chest's own coins and sparks) and the item's shine, which
  // takes the rarity's colour.
  engine::Handle<engine::GameObject> backgroundParticles, particlesCoinsParent, fxCommon, fxRare, fxEpic, fxLegendary,
      fxCorrupted, fxFinal, itemShine;
  engine::Handle<engine::ParticleSystem> backgroundGlow, itemShineParticles;
  std::vector<engine::Handle<engine::ParticleSystem>> psChestEmission;
  engine::Color itemShineColor{1, 1, 1, 1};

  // Camera, and the window's image it draws into. Where no render texture can be made the chest
  // shows in the image as its body and lid in the kind's colours instead.
  engine::Handle<engine::Camera> cam;
  engine::Handle<engine::RawImage> viewImage;
  engine::Handle<engine::Image> chestBodyImage, chestLidImage;
  engine::Handle<engine::Renderer> chestLidRenderer;  // takes the kind's colour, darkened
  engine::Material* matLid = nullptr;
  static engine::Color ChestViewColor(EChest chestType);
  float desiredFov = 40;
  float defaultFov = 40;
  float fov = 40;  // the camera's field of view (also without a camera)

  // Item display.
  std::shared_ptr<ItemData> itemData;
  std::vector<std::shared_ptr<ItemData>> rollingItems;
  engine::Handle<engine::Transform> itemIcon;
  std::string shownIcon;  // the icon the display shows
  int index = 0;
  float nextIconUpdate = 0;
  engine::Vector3 desiredPosition{0, 2.5f, 0};

  bool spinning = false, opened = false, canSkip = false, skipped = false, immediateAndroidSkip = false;
  int openingFrame = 0;
  float timeBetweenTiers = 0.32f;

  // After the reveal, with the revealed item.
  static inline engine::Event<const std::shared_ptr<ItemData>&> A_ChestFinished;
  // The run's available items of a rarity (the icon roll); not installed: none roll.
  static inline std::function<std::vector<std::shared_ptr<ItemData>>(EItemRarity)> availableItems;
  // Pressed this frame: the UI submit action or the primary pointer button.
  static inline std::function<bool()> skipPressed;

  void SetChest(EChest chestType);
  void SetRender(EChest chestType);
  void OpenChest(const std::shared_ptr<ItemData>& item);
  void InitializeSkipState(bool android, int frame);
  static bool CanReadSkipInput(bool enabled, bool android, int startFrame, int currentFrame);
  static float RevealTime(EItemRarity rarity);
  void Update() override;

 private:
  engine::Routine OpeningRoutine();
  engine::Routine TierEffects();
  engine::Routine WaitForChestEffect(float duration);
  void Bounce(const engine::Handle<engine::GameObject>& effect);
  void PlayState(const char* state, bool restart);
  static void Emit(const engine::Handle<engine::ParticleSystem>& system, bool on);
  static void Show(const engine::Handle<engine::GameObject>& effect, bool on);
  engine::Vector3 iconPosition_{0, 0, 0};
  engine::Vector3 iconScale_{0, 0, 0};

 public:
  engine::Vector3 IconPosition() const { return iconPosition_; }
  engine::Vector3 IconScale() const { return iconScale_; }
};

class ChestWindowUi : public BaseEncounterWindow {
 public:
  static constexpr float openButtonDelay = 0.35f;
  static constexpr float textFadeTime = 0.35f;
  static constexpr float descriptionDelay = 0.25f;
  static constexpr float startTextScale = 1.25f;

  engine::Handle<engine::GameObject> window;  // the panel; shown while open
  engine::Handle<engine::Label> t_itemName, t_itemDesc, t_itemRarity;
  engine::Handle<ChestOpening> chestOpening;
  engine::Handle<LevelupScreen> levelupScreen;
  engine::Handle<engine::GameObject> b_banish, b_open, b_leave, b_take;
  std::shared_ptr<ItemData> itemData;
  EChest chestType = EChest::Normal;
  engine::Vector2 descriptionAnchor{0, 0};
  bool descriptionAnchorSaved = false;
  // The banish button's count and price, as last shown.
  int banishAmount = 0;
  int banishPrice = 0;
  std::string hoveredButton;  // the button the controller hover was put on

  static inline engine::Event<> A_Open;
  static inline engine::Event<> A_Close;

  // ---- Hooks -------------------------------------------------------------------------------------
  // Takes the item out of the run's item pools.
  static inline std::function<void(const std::shared_ptr<ItemData>&)> banishFromPools;
  // The effect hub's banish effect with the item, and its discard effect above the player.
  static inline std::function<void(const ItemData&)> showBanishEffect;
  static inline std::function<void()> showDiscardEffect;
  // A controller rumble (intensity, seconds), after stopping the running ones.
  static inline std::function<void(float, float)> rumble;
  // Gold a bought chest still has to pay when its window closes; 0 when none waits.
  static inline std::function<int()> goldReservedForChest;

  void Open(EEncounter encounterType) override;
  void OnClose() override;
  void ShowOpenButton();
  void OpenButton();
  void OpeningFinished(const std::shared_ptr<ItemData>& item);
  void TakeButton();
  bool BanishButton();
  void DiscardButton();
  void PositionDescription();

  bool IsOpen() const { return open_; }
  // The labels' alpha and uniform scale as the animation leaves them (name, rarity, description).
  float nameAlpha = 0, rarityAlpha = 0, descAlpha = 0;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine OpenButtonLater();
  engine::Routine AnimateText();
  engine::Routine AnimateSingleTextObject(engine::Handle<engine::Label> text, float* alpha, float fadeTime);
  void FinishReward();
  static void Show(const engine::Handle<engine::GameObject>& go, bool on);
  bool open_ = false;
  bool subscribed_ = false;
  int textRoutines_ = 0;
};

// A card of an item and an amount (the effect hub's item gains and losses).
class ChestItem : public engine::Component {
 public:
  std::string icon;
  engine::Handle<engine::Label> t_amountText;
  std::string amountText;
  engine::Color amountColor{1, 1, 1, 1};
  std::string clipPositive = "ItemPositive", clipNegative = "ItemNegative";
  std::string clip;  // the sound source's clip
  void Set(const ItemData& itemData, int amount);
};

// The icon shown when something is banished.
class BanishItem : public engine::Component {
 public:
  std::string icon;
  int played = 0;  // plays of its sound
  void Set(const UnlockableBase& unlockable);
};

// The chest window under the HUD with its view, effect slots and buttons (the reward windows'
// routing takes it as the queue's chest window).
ChestWindowUi* BuildChestWindow(engine::GameObject& hud, LevelupScreen& levelupScreen);
