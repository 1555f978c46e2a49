/*
 * Builds and runs the chest reward window, from the closed chest to the item being taken, banished
 * or discarded. `BuildChestWindow` makes the objects once and hands back the window, which starts
 * hidden. `Open` resets the window and its chest view, `OpenButton` rolls the item before anything
 * is animated, and the view's routine then plays tier bounces, a spin of icons and the reveal. The
 * end of the reveal comes back through the `A_ChestFinished` event, which brings up the take and
 * banish buttons. The window's `itemData` doubles as its state: set from the roll until one of the
 * choices clears it, so a choice counts once.
 */
#include "ui/hud/chest_window_ui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/data/encounter_services.h"
#include "core/data/item_data.h"
#include "core/data/unlockable_base.h"
#include "core/input/my_input_manager.h"
#include "core/offers/chest_utility.h"
#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "engine/anim/anim.h"
#include "engine/log/assert.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "progression/saves/my_stats.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/my_button.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"

namespace {
// Declared ahead because `ShowOpenButton` and `OpeningFinished` use it, while its body stands with
// the other object helpers further down.
void Focus(const engine::Handle<engine::GameObject>& button);
}  // namespace

// ---- ChestOpening -----------------------------------------------------------------------------

float ChestOpening::RevealTime(EItemRarity rarity) {
  // The rarity's number is the index into the five reveal times; a value outside 0 to 4 gets 1.5
  // instead of reading past the array.
  const int i = static_cast<int>(rarity);
  return i >= 0 && i < 5 ? revealTimes[i] : 1.5f;
}

// An empty or expired handle is passed over, so the routines can switch effects without checking
// that each one was built.
void ChestOpening::Show(const engine::Handle<engine::GameObject>& effect, bool on) {
  if (engine::GameObject* go = effect.get()) go->SetActive(on);
}

// Stopping ends only the emission: particles already in the air live out their time, so a glow or
// coin stream thins out instead of vanishing.
void ChestOpening::Emit(const engine::Handle<engine::ParticleSystem>& system, bool on) {
  engine::ParticleSystem* ps = system.get();
  if (!ps) return;
  if (on) ps->Play();
  else ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
}

// A bounce starts its state again from the start; the other states go on when already playing.
void ChestOpening::PlayState(const char* state, bool restart) {
  // The state's name is recorded even when there is no animator to play it.
  animatorState = state;
  if (engine::Animator* animator = chestAnimator.get())
    restart ? animator->Play(state, -1, 0) : animator->Play(state);
}

// The one source of the chest colours: the 3D materials, the flat images and the lid tint all
// start from it. A value outside the enum gives white.
engine::Color ChestOpening::ChestViewColor(EChest chestType) {
  switch (chestType) {
    case EChest::Normal: return {0.85f, 0.62f, 0.25f, 1};
    case EChest::Corrupt: return {0.45f, 0.1f, 0.55f, 1};
    case EChest::Free: return {0.3f, 0.8f, 0.35f, 1};
    case EChest::FreeCrypt: return {0.3f, 0.55f, 0.9f, 1};
    case EChest::Ghost: return {0.8f, 0.9f, 0.95f, 1};
  }
  return {1, 1, 1, 1};
}

// Serves both forms of the view. The flat images and the lid are tinted here, the lid at 70% of
// the body's colour: a Normal chest's red of 0.85 becomes 0.595 on the lid. The 3D body gets its
// mesh and material below. Whatever a view was built without is skipped.
void ChestOpening::SetRender(EChest chestType) {
  if (chestType >= EChest::Normal && chestType <= EChest::Ghost) {
    const engine::Color c = ChestViewColor(chestType);
    if (engine::Image* body = chestBodyImage.get()) body->color = c;
    if (engine::Image* lid = chestLidImage.get()) lid->color = engine::Color(c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1);
    if (matLid) matLid->SetColor(engine::Color(c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1));
  }
  engine::Mesh* mesh = nullptr;
  engine::Material* material = nullptr;
  switch (chestType) {
    case EChest::Normal: mesh = meshNormal, material = matNormal; break;
    case EChest::Corrupt: mesh = meshEvil, material = matEvil; break;
    case EChest::Free: mesh = meshFree, material = matFree; break;
    case EChest::FreeCrypt: mesh = meshFree, material = matFreeCrypt; break;
    case EChest::Ghost: mesh = meshNormal, material = matGhost; break;
    default: return;  // other values leave the model as it is
  }
  if (engine::MeshFilter* filter = chestMesh.get(); filter && mesh) filter->sharedMesh = mesh;
  if (engine::Renderer* renderer = chestRenderer.get(); renderer && material) renderer->SetSharedMaterial(material);
}

// Puts the view back to a closed, empty chest so nothing of the previous opening shows. The icon
// is scaled to zero as well as moved to the origin, and it stays that way because `Update` moves
// it only while `opened` is set and an item is present.
void ChestOpening::SetChest(EChest chestType) {
  gameObject().SetActive(true);
  SetRender(chestType);
  spinning = opened = false;
  iconPosition_ = engine::Vector3::zero;
  iconScale_ = engine::Vector3::zero;
  if (engine::Transform* icon = itemIcon.get()) {
    icon->SetLocalPosition(iconPosition_);
    icon->SetLocalScale(iconScale_);
  }
  Show(fxFinal, false);
  Show(backgroundParticles, false);
  Show(itemShine, false);
  PlayState("Idle", false);
  bounces = 0;
  skipClipPlayed = false;
  buildupPlaying = false;
  itemData.reset();
}

// Has to run before the opening routine starts, since the waits read `immediateAndroidSkip` and
// `skipped`. Clearing `skipped` matters most: left over from an earlier chest, it would end every
// skippable wait of the new one.
void ChestOpening::InitializeSkipState(bool android, int frame) {
  openingFrame = frame;
  immediateAndroidSkip = canSkip = android;
  skipped = false;
}

// On Android the frame that started the opening doesn't count, so the press that opened the chest
// can't also skip it. Started on frame 100, input is read from frame 101 on. `Update` applies the
// same rule to its own fields.
bool ChestOpening::CanReadSkipInput(bool enabled, bool android, int startFrame, int currentFrame) {
  return enabled && !(android && startFrame >= currentFrame);
}

void ChestOpening::OpenChest(const std::shared_ptr<ItemData>& item) {
  // The platform is always Android in this edition: the waits count frames and can be skipped.
  InitializeSkipState(true, engine::Time::frameCount());
  // Keeps the item for the whole opening: its rarity picks the tiers, the reveal time and the
  // icon's speed, and its icon ends the spin.
  itemData = item;
  PlayState("Open", false);
  rollingItems.clear();
  if (item && availableItems) rollingItems = availableItems(item->rarity);
  // The spin leaves out the real item so that it isn't shown early, but only when at least two
  // others remain. With three candidates two are left to alternate; with two the list stays whole,
  // as one icon alone would look frozen.
  if (item && rollingItems.size() > 2) std::erase(rollingItems, item);
  // A shuffle: each item gets a random key and the list is ordered by them.
  std::vector<std::pair<int32_t, std::shared_ptr<ItemData>>> keyed;
  keyed.reserve(rollingItems.size());
  for (auto& i : rollingItems) keyed.emplace_back(MyRandom::Get().Next(), std::move(i));
  // Only the keys are compared, never the pointers, so the order follows from the random numbers
  // alone and doesn't vary with memory addresses. Equal keys keep their earlier order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  rollingItems.clear();
  for (auto& [key, i] : keyed) rollingItems.push_back(std::move(i));
  index = 0;
  StartRoutine(OpeningRoutine());
}

// One tier step: effect on, squash animation from its start, and a kick to the camera. Setting
// `desiredFov` is enough for the kick, because `Update` pulls it back to the default by itself.
void ChestOpening::Bounce(const engine::Handle<engine::GameObject>& effect) {
  Show(effect, true);
  PlayState("OpenedBounce", true);
  ++bounces;
  desiredFov = 35;
}

engine::Routine ChestOpening::WaitForChestEffect(float duration) {
  // Without the immediate skip this is a plain timed wait that input can't shorten. Otherwise it
  // adds up frame times and checks `skipped` before each frame.
  if (!immediateAndroidSkip) {
    co_await engine::Seconds(duration);
    co_return;
  }
  float waited = 0;
  while (waited < duration && !skipped) {
    co_await engine::NextFrame();
    waited += engine::Time::deltaTime();
  }
}

// Climbs one tier at a time up to the item's rarity, each step replacing the effect below it. A
// Legendary item gives four bounces (common, rare, epic, legendary) with three waits between them;
// a Rare one gives two. Once `skipped` is set it stays set, so the remaining waits fall through
// while the bounces are still counted.
engine::Routine ChestOpening::TierEffects() {
  co_await WaitForChestEffect(chestOpenWait);
  const EItemRarity rarity = itemData ? itemData->rarity : EItemRarity::Common;
  // Corrupted is tested before the numeric comparisons, so it gets a single bounce of its own and
  // never climbs the ladder, whatever its enum value is.
  if (rarity == EItemRarity::Corrupted) {
    Bounce(fxCorrupted);
  } else {
    Bounce(fxCommon);
    if (rarity != EItemRarity::Common) {
      co_await WaitForChestEffect(timeBetweenTiers);
      Show(fxCommon, false);
      Bounce(fxRare);
      // These comparisons rely on the enum rising from Common through Rare and Epic to Legendary;
      // reordering it would change which tiers are shown.
      if (static_cast<int>(rarity) > static_cast<int>(EItemRarity::Rare)) {
        co_await WaitForChestEffect(timeBetweenTiers);
        Show(fxRare, false);
        Bounce(fxEpic);
        if (static_cast<int>(rarity) > static_cast<int>(EItemRarity::Epic)) {
          co_await WaitForChestEffect(timeBetweenTiers);
          Show(fxEpic, false);
          Bounce(fxLegendary);
        }
      }
    }
  }
  switch (rarity) {
    case EItemRarity::Common: buildupClip = "buildupCommon"; break;
    case EItemRarity::Rare: buildupClip = "buildupRare"; break;
    case EItemRarity::Epic: buildupClip = "buildupEpic"; break;
    default: buildupClip = "buildupLegendary"; break;
  }
  buildupPlaying = true;
  // Hands over to `Update`: `opened` lets the icon grow and rise out of the chest, `spinning`
  // makes it flick through the rolling items.
  spinning = opened = true;
  Show(backgroundParticles, true);
  Emit(backgroundGlow, true);
  co_await engine::NextFrame();
}

engine::Routine ChestOpening::OpeningRoutine() {
  co_await TierEffects();
  // The coin systems sit on this object, which is built inactive, so it is switched on before they
  // are told to play.
  Show(particlesCoinsParent, true);
  for (const auto& ps : psChestEmission) Emit(ps, true);
  // When the immediate skip is on, the first half decides and the statistic isn't read. Otherwise
  // skipping the spin is a convenience for players with more than 10 opened chests.
  canSkip = immediateAndroidSkip || MyStats::GetStat("chestsOpened") > 10;
  const EItemRarity rarity = itemData ? itemData->rarity : EItemRarity::Common;
  const float reveal = RevealTime(rarity);
  float waited = 0;
  // A skip made during the tier effects carries over: `skipped` is already true here and the spin
  // ends without waiting.
  while (waited < reveal && !skipped) {
    co_await engine::NextFrame();
    waited += engine::Time::deltaTime();
  }
  if (skipped) {
    buildupPlaying = false;
    switch (rarity) {
      case EItemRarity::Common: buildupClip = "skipCommon"; break;
      case EItemRarity::Rare: buildupClip = "skipRare"; break;
      case EItemRarity::Epic: buildupClip = "skipEpic"; break;
      default: buildupClip = "skipLegendary"; break;
    }
    skipClipPlayed = true;
  }
  canSkip = false;
  Show(fxFinal, true);
  // Cleared before the real icon is set, because `Update` would otherwise replace that icon with
  // the next rolling one.
  spinning = false;
  itemShineColor = MyColorUtility::GetItemRarityColor(rarity);
  if (engine::ParticleSystem* shine = itemShineParticles.get()) shine->main.startColor = itemShineColor;
  Show(itemShine, true);
  Show(fxCommon, false);
  if (itemData) shownIcon = itemData->GetIcon();
  for (const auto& ps : psChestEmission) Emit(ps, false);
  co_await engine::Seconds(revealPause);
  // A jump to 1.75 times the size, which `Update` then eases back to 1, so the item pops as it is
  // revealed.
  iconScale_ = engine::Vector3::one * 1.75f;
  if (engine::Transform* icon = itemIcon.get()) icon->SetLocalScale(iconScale_);
  for (auto* fx : {&fxCommon, &fxRare, &fxEpic, &fxLegendary, &fxCorrupted}) Show(*fx, false);
  PlayState("OpenedBounce", true);
  Emit(backgroundGlow, false);
  desiredFov = 10;
  // A copy of its own, so the listeners still have the item if one of them resets the view and
  // clears `itemData`.
  std::shared_ptr<ItemData> revealed = itemData;
  A_ChestFinished.Raise(revealed);
  co_await engine::Seconds(1);
}

void ChestOpening::Update() {
  const float dt = engine::Time::deltaTime();
  // A press is only remembered here; the routine acts on it at its next check. `canSkip` is off
  // again from the reveal on, so a late press changes nothing.
  if (canSkip && (!immediateAndroidSkip || engine::Time::frameCount() > openingFrame)) {
    if (skipPressed ? skipPressed() : MyInputManager::GetButtonDown(MyInputManager::UISubmit)) skipped = true;
  }
  if (opened && itemData) {
    const float k = itemData->rarity == EItemRarity::Common ? 2.0f : itemData->rarity == EItemRarity::Rare ? 1.4f : 1.0f;
    // Covers a share of the remaining distance each frame, faster for lesser rarities. At a frame
    // time of 0.1 s a Common item covers 20% of it and an Epic one 10%. The clamp keeps a long
    // frame from overshooting the target.
    const float f = engine::Mathf::Clamp01(k * dt);
    iconPosition_ = iconPosition_ + (desiredPosition - iconPosition_) * f;
    iconScale_ = iconScale_ + (engine::Vector3::one - iconScale_) * f;
    if (engine::Transform* icon = itemIcon.get()) {
      icon->SetLocalPosition(iconPosition_);
      icon->SetLocalScale(iconScale_);
    }
  }
  if (spinning && engine::Time::time() > nextIconUpdate && !rollingItems.empty()) {
    nextIconUpdate = engine::Time::time() + updateRate;
    // `index` only grows and the modulo wraps it, so a short list repeats until the spin ends:
    // with three items, index 4 shows the second one.
    shownIcon = rollingItems[static_cast<std::size_t>(index) % rollingItems.size()]->GetIcon();
    ++index;
  }
  // Two chained easings. The target drifts back to the default while the real value chases the
  // target, so setting `desiredFov` to 35 or 10 gives a soft punch and recovery instead of a cut.
  // At 0.02 s per frame the steps are 28% and 30% of the gap.
  desiredFov += (defaultFov - desiredFov) * engine::Mathf::Clamp01(14 * dt);
  fov += (desiredFov - fov) * engine::Mathf::Clamp01(15 * dt);
  if (engine::Camera* camera = cam.get()) camera->fieldOfView = fov;
}

// ---- ChestWindowUi ----------------------------------------------------------------------------

void ChestWindowUi::Awake() {
  // The event belongs to the `ChestOpening` type, not to one view, so it can outlive this window
  // and must be left again in `OnDestroy`. It also explains why `OpeningFinished` checks its own
  // state first.
  ChestOpening::A_ChestFinished.Add(this, &ChestWindowUi::OpeningFinished);
  subscribed_ = true;
}

void ChestWindowUi::OnDestroy() {
  if (subscribed_) ChestOpening::A_ChestFinished.Remove(this, &ChestWindowUi::OpeningFinished);
  subscribed_ = false;
}

void ChestWindowUi::Show(const engine::Handle<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

// Tells the encounter queue that this reward is done. It doesn't hide anything itself; that is
// left to `OnClose`.
void ChestWindowUi::FinishReward() {
  if (UiManager* ui = UiManager::Instance.get(); ui && ui->encounterWindows) ui->encounterWindows->RewardFinished();
}

void ChestWindowUi::Open(EEncounter encounterType) {
  try {
    // Throws for an encounter that has no chest type. This is settled before any state changes, so
    // a refused encounter leaves `open_` and the objects untouched.
    chestType = ChestUtility::EncounterToChestType(encounterType);
  } catch (const std::invalid_argument& e) {
    QR_ASSERT(false, "{0}", e.what());
    FinishReward();  // the queue must not wait for a window that cannot open
    return;
  }
  open_ = true;
  if (ChestOpening* view = chestOpening.get()) {
    view->gameObject().SetActive(true);
    view->SetChest(chestType);
  }
  Show(window, true);
  itemData.reset();
  Show(b_take, false);
  Show(b_leave, false);
  Show(b_open, false);
  Show(b_banish, false);
  // The texts keep the last item's words until the next reveal, so they are made fully transparent
  // here; the fade brings them back once the new words are set.
  nameAlpha = rarityAlpha = descAlpha = 0;
  for (const auto& label : {t_itemName, t_itemDesc, t_itemRarity}) {
    if (engine::Label* l = label.get()) l->color.a = 0;
  }
  hoveredButton.clear();
  StartRoutine(OpenButtonLater());
  A_Open.Raise();
}

engine::Routine ChestWindowUi::OpenButtonLater() {
  // Waits in real time, since the game clock is paused while the window is open.
  co_await engine::RealSeconds(openButtonDelay);
  ShowOpenButton();
}

void ChestWindowUi::ShowOpenButton() {
  // Checked again after the delay: by then the window may have closed or an item may already have
  // been rolled.
  if (!open_ || itemData) return;
  Show(b_open, true);
  Focus(b_open);
}

void ChestWindowUi::OpenButton() {
  if (!open_ || itemData) return;  // there is no way back from the opening
  // The result is fixed here, before the animation, so skipping changes only what is seen. A set
  // `itemData` also turns away a second press.
  itemData = ChestUtility::RollItem(chestType);
  if (!itemData) {
    engine::Log::Error("ChestWindowUi: no item to reveal");
    FinishReward();
    return;
  }
  if (ChestOpening* view = chestOpening.get()) view->OpenChest(itemData);
  Show(b_open, false);
  // Switched on for the take and banish buttons that follow; `OnClose` switches it off again.
  MyInputManager::RefreshHorizontalNavigationForChests(true);
}

void ChestWindowUi::OpeningFinished(const std::shared_ptr<ItemData>&) {
  // Ignores a reveal that ends after the window closed, or one that isn't this window's. The
  // window's own `itemData` is used rather than the event's argument.
  if (!open_ || !itemData) return;
  Show(b_take, true);
  Show(b_banish, true);
  if (LevelupScreen* screen = levelupScreen.get()) {
    banishAmount = screen->GetBanishes();
    banishPrice = LevelupScreen::GetShopToolPrice(screen->GetBanishesUsed());
  }
  hoveredButton = "take";
  Focus(b_take);
  if (rumble) rumble(0.7f, 0.25f);
  StartRoutine(AnimateText());
}

// The words are set first because placing the description needs their final layout. Rarity and
// name then fade in side by side as routines of their own, and the description follows after its
// delay.
engine::Routine ChestWindowUi::AnimateText() {
  const std::shared_ptr<ItemData> item = itemData;
  if (!item) co_return;
  if (engine::Label* name = t_itemName.get()) name->SetText(item->GetName());
  if (engine::Label* desc = t_itemDesc.get()) desc->SetText(item->GetDescription());
  if (engine::Label* rarity = t_itemRarity.get()) {
    rarity->SetText(LocalizationUtility::GetRarity(item->rarity));
    const engine::Color c = MyColorUtility::GetItemRarityColor(item->rarity);
    // Takes the rarity's colour but keeps the present alpha, which is still 0 here, so the text
    // doesn't flash up before its fade.
    rarity->color = engine::Color(c.r, c.g, c.b, rarity->color.a);
  }
  PositionDescription();
  StartRoutine(AnimateSingleTextObject(t_itemRarity, &rarityAlpha, textFadeTime));
  StartRoutine(AnimateSingleTextObject(t_itemName, &nameAlpha, textFadeTime));
  co_await engine::RealSeconds(descriptionDelay);
  co_await AnimateSingleTextObject(t_itemDesc, &descAlpha, textFadeTime);
}

// `alpha` must point to something that outlives the routine; the callers pass fields of this
// window. The label is a handle looked up again at each step, so it may disappear during the fade.
engine::Routine ChestWindowUi::AnimateSingleTextObject(engine::Handle<engine::Label> text, float* alpha, float fadeTime) {
  co_await engine::NextFrame();
  float timer = 0;
  auto apply = [&](float a, float scale) {
    *alpha = a;
    if (engine::Label* l = text.get()) {
      l->color.a = a;
      l->transform().SetLocalScale(engine::Vector3::one * scale);
    }
  };
  while (timer < fadeTime) {
    timer += engine::Time::deltaTime();
    const float t = engine::Mathf::Clamp01(fadeTime > 0 ? timer / fadeTime : 1.0f);
    // Opacity rises evenly while the scale follows a quarter circle, slow at first and quick at
    // the end. At t = 0.6 the text is 60% opaque, but e is 1 - sqrt(1 - 0.36) = 0.2, so only a
    // fifth of the scaling is done.
    const float e = engine::Mathf::Clamp01(1.0f - std::sqrt(1.0f - t * t));
    apply(t, startTextScale + (1.0f - startTextScale) * e);
    if (timer >= fadeTime) break;
    co_await engine::NextFrame();
  }
  // Ends on exact values, and is the only step taken when the fade time is zero.
  apply(1, 1);
}

void ChestWindowUi::PositionDescription() {
  engine::Label* name = t_itemName.get();
  engine::Label* desc = t_itemDesc.get();
  if (!name || !desc) return;
  engine::Transform* parent = desc->transform().parent();
  auto* rect = desc->GetComponent<engine::RectTransform>();
  if (!parent || !rect) return;
  // The built position is saved once and restored before each measurement. Without that, every
  // long name would push the description further down for good.
  if (!descriptionAnchorSaved) {
    descriptionAnchor = rect->anchoredPosition;
    descriptionAnchorSaved = true;
  }
  rect->anchoredPosition = descriptionAnchor;
  // Character positions come from the laid-out text, so both layouts are brought up to date before
  // they are read.
  name->ForceMeshUpdate();
  desc->ForceMeshUpdate();
  // The infinities mark "nothing visible found". A name or description that is empty or all spaces
  // leaves one in place, and the early return below then keeps the description at its saved
  // anchor.
  float nameBottom = std::numeric_limits<float>::infinity();
  float descTop = -std::numeric_limits<float>::infinity();
  const engine::TextInfo& nameInfo = name->textInfo();
  for (int i = 0; i < nameInfo.characterCount; ++i) {
    const engine::CharacterInfo& c = nameInfo.characterInfo[static_cast<std::size_t>(i)];
    if (!c.isVisible) continue;
    // Both labels are measured in the description's parent space, as corners in their own local
    // spaces couldn't be compared.
    nameBottom = std::min(nameBottom, parent->InverseTransformPoint(name->transform().TransformPoint(c.bottomLeft)).y);
  }
  const engine::TextInfo& descInfo = desc->textInfo();
  for (int i = 0; i < descInfo.characterCount; ++i) {
    const engine::CharacterInfo& c = descInfo.characterInfo[static_cast<std::size_t>(i)];
    if (!c.isVisible) continue;
    descTop = std::max(descTop, parent->InverseTransformPoint(desc->transform().TransformPoint(c.topRight)).y);
  }
  if (!std::isfinite(nameBottom) || !std::isfinite(descTop)) return;
  // Keeps at least 4 units between the two texts and only ever moves down. A name ending at -120
  // over a description starting at -92 gives a shift of 32; a name ending at -80 would give -8,
  // which becomes 0.
  const float shift = std::max(0.0f, descTop - nameBottom + 4.0f);
  rect->anchoredPosition = descriptionAnchor - engine::Vector2(0, shift);
}

void ChestWindowUi::TakeButton() {
  if (!open_ || !itemData) return;
  const std::shared_ptr<ItemData> item = itemData;
  itemData.reset();  // taken once
  if (ChestUtility::addPlayerItem) ChestUtility::addPlayerItem(item->eItem);
  FinishReward();
}

bool ChestWindowUi::BanishButton() {
  if (!open_ || !itemData) return false;
  LevelupScreen* screen = levelupScreen.get();
  if (!screen || screen->GetBanishes() <= 0) return false;
  // Worked out afresh at the press, and before `DecrementBanishes`, so the price matches the
  // number of banishes used so far.
  const int price = LevelupScreen::GetShopToolPrice(screen->GetBanishesUsed());
  const std::optional<float> gold = EncounterServices::playerGold ? EncounterServices::playerGold() : std::nullopt;
  // A bought chest pays when this window closes: the banish must leave its price.
  const int reserved = goldReservedForChest ? goldReservedForChest() : 0;
  // With a price of 20 and 50 reserved, 69 gold is refused and 70 is enough. An unknown gold
  // amount refuses too, and a refusal leaves the item available to take.
  if (!gold || *gold < static_cast<float>(price + reserved)) return false;
  const std::shared_ptr<ItemData> item = itemData;
  // Cleared before the callbacks run, so a press arriving during them finds nothing left to
  // banish. The local copy keeps the item alive for the pools and the effect.
  itemData.reset();
  if (price != 0 && EncounterServices::changeGold) EncounterServices::changeGold(-price);
  if (banishFromPools) banishFromPools(item);
  screen->DecrementBanishes();
  FinishReward();
  if (showBanishEffect) showBanishEffect(*item);
  return true;
}

void ChestWindowUi::DiscardButton() {
  if (!open_ || !itemData) return;
  itemData.reset();
  if (showDiscardEffect) showDiscardEffect();
  FinishReward();
}

void ChestWindowUi::OnClose() {
  // Turns away whatever is still pending, such as the delayed open button or a reveal that
  // finishes late.
  open_ = false;
  Show(window, false);
  if (ChestOpening* view = chestOpening.get()) view->gameObject().SetActive(false);
  MyInputManager::RefreshHorizontalNavigationForChests(false);
  A_Close.Raise();
}

// ---- ChestItem, BanishItem --------------------------------------------------------------------

void ChestItem::Set(const ItemData& itemData, int amount) {
  icon = itemData.GetIcon();
  amountText = std::to_string(amount);
  // The minus sign comes from the number itself: 3 is a white "3" with the positive clip, -2 a red
  // "-2" with the negative one.
  amountColor = amount >= 0 ? engine::Color(1, 1, 1, 1) : engine::Color(1, 0, 0, 1);
  if (engine::Label* t = t_amountText.get()) {
    t->SetText(amountText);
    t->color = amountColor;
  }
  clip = amount > 0 ? clipPositive : clipNegative;
}

void BanishItem::Set(const UnlockableBase& unlockable) {
  icon = unlockable.GetIcon();
  ++played;
}

// ---- The window's objects ---------------------------------------------------------------------

namespace {

engine::Label* WindowLabel(engine::Transform& parent, const char* name, engine::Vector2 at, engine::Vector2 size,
                           float fontSize) {
  auto* label = engine::ui::CreateChild<engine::Label>(parent, name);
  label->rectTransform()->anchoredPosition = at;
  label->rectTransform()->sizeDelta = size;
  label->alignment = engine::TextAlignment::Center;
  label->fontSize = fontSize;
  label->enableWordWrapping = true;
  return label;
}

// A menu button: tapped, clicked or submitted while focused, it runs `action`.
engine::GameObject* WindowButton(engine::Transform& parent, const char* name, engine::Vector2 at, engine::Color color,
                                 std::function<void()> action) {
  auto* image = engine::ui::CreateChild<engine::Image>(parent, name);
  image->rectTransform()->anchoredPosition = at;
  image->rectTransform()->sizeDelta = {220, 64};
  image->color = color;
  engine::Label* text = WindowLabel(image->transform(), "Text", {0, 0}, {220, 64}, 32);
  text->SetText(name);
  // The label covers the whole button, so it must let pointer hits through to the image that is
  // the button's target graphic.
  text->raycastTarget = false;
  auto* button = image->gameObject().AddComponent<engine::Button>();
  button->targetGraphic = image;
  button->AddListener(std::move(action));
  image->gameObject().AddComponent<MyButtonNormal>()->background = image;
  // Built hidden; the window shows each button at the stage where it applies.
  image->gameObject().SetActive(false);
  return &image->gameObject();
}

// Puts the controller's focus on a shown button of the window.
void Focus(const engine::Handle<engine::GameObject>& button) {
  if (engine::GameObject* go = button.get()) ButtonManager::ForceHoverButton(go->GetComponent<MyButton>());
}

}  // namespace

namespace {

// The chest of the view: body and lid, closed, and the lid's open pose.
constexpr engine::Vector3 kBodyAt{0, -0.32f, 0}, kBodySize{1.9f, 0.8f, 0.6f};
// Closed, the lid's underside is at 0.2 - 0.13 = 0.07 and the body's top at -0.32 + 0.4 = 0.08, so
// they overlap slightly and no gap shows.
constexpr engine::Vector3 kLidAt{0, 0.2f, 0}, kLidSize{1.98f, 0.26f, 0.64f};
constexpr engine::Vector3 kLidOpenAt{0, 0.62f, 0.22f}, kLidOpenAngles{-75, 0, 0};

// The layer only the chest view's camera draws; the first free one, named once.
int ChestViewLayer() {
  static const char* kName = "ChestView";
  // Looked up by name first, so later calls get the layer named by the first one. The search runs
  // from 31 down to 8; if none is free the result stays negative and the flat chest is used.
  int layer = engine::LayerMask::NameToLayer(kName);
  for (int candidate = 31; layer < 0 && candidate > 7; --candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() && engine::LayerMask::SetLayerName(candidate, kName))
      layer = candidate;
  return layer;
}

engine::Renderer* ViewBox(engine::GameObject& parent, const char* name, engine::Vector3 at, engine::Vector3 size,
                          engine::Material* material, int layer) {
  // The name is more than a label: the animation curves find the body and lid through "ChestBody"
  // and "ChestLid".
  engine::GameObject* box = engine::GameObject::Create(name, &parent.transform());
  box->SetLayer(layer);
  box->transform().SetLocalPosition(at);
  box->transform().SetLocalScale(size);
  box->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  auto* renderer = box->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(material);
  return renderer;
}

// The chest's own small scene, far below any stage: the chest (body and lid in the kind's colours)
// and the camera that draws it into the view's texture. False when no render texture can be made.
bool BuildChestScene(engine::GameObject& scene, ChestOpening& opening, engine::RawImage& image) {
  const int layer = ChestViewLayer();
  if (layer < 0) return false;
  // Same size as the image that shows it, so the picture isn't stretched. Layer and texture are
  // both secured before any material or object is made, so a failure leaves the scene empty for
  // the flat version.
  auto texture = engine::RenderTexture::Create(300, 260);
  if (!texture) return false;
  texture.value()->SetName("ChestViewTexture");
  scene.transform().SetPosition({0, -5000, 0});
  auto material = [](const char* name, engine::Color c) {
    engine::Material* m = engine::Material::Create("Quillrun/Unlit");
    m->SetName(name);
    m->SetColor(c);
    return m;
  };
  opening.matNormal = material("ChestViewNormal", ChestOpening::ChestViewColor(EChest::Normal));
  opening.matEvil = material("ChestViewCorrupt", ChestOpening::ChestViewColor(EChest::Corrupt));
  opening.matFree = material("ChestViewFree", ChestOpening::ChestViewColor(EChest::Free));
  opening.matFreeCrypt = material("ChestViewFreeCrypt", ChestOpening::ChestViewColor(EChest::FreeCrypt));
  opening.matGhost = material("ChestViewGhost", ChestOpening::ChestViewColor(EChest::Ghost));
  opening.matLid = material("ChestViewLid", ChestOpening::ChestViewColor(EChest::Normal));
  engine::Mesh* cube = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  // The kinds share one cube here and differ only in material.
  opening.meshNormal = opening.meshFree = opening.meshEvil = cube;
  // Framed so the body fills the lower middle of the view and the lid sits on it.
  engine::Renderer* body = ViewBox(scene, "ChestBody", kBodyAt, kBodySize, opening.matNormal, layer);
  opening.chestRenderer = body;
  opening.chestMesh = body->GetComponent<engine::MeshFilter>();
  opening.chestLidRenderer = ViewBox(scene, "ChestLid", kLidAt, kLidSize, opening.matLid, layer);

  engine::GameObject* eye = engine::GameObject::Create("ChestViewCamera", &scene.transform());
  eye->transform().SetLocalPosition({0, 0, -4});
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  // The image's colour becomes the camera's background, so it has to be read before the image is
  // turned white below. White lets the texture show in its own colours.
  camera->backgroundColor = image.color;
  camera->cullingMask = 1 << layer;
  camera->fieldOfView = opening.fov;
  camera->targetTexture = texture.value();
  opening.cam = camera;
  image.texture = texture.value();
  image.color = engine::Color::white;
  return true;
}

engine::ClipCurve Curve(const char* bone, engine::ClipProperty property, std::vector<engine::ClipKey> keys) {
  engine::ClipCurve curve;
  curve.bone = bone;
  curve.property = property;
  curve.keys = std::move(keys);
  return curve;
}

std::shared_ptr<engine::AnimationClip> Clip(const char* name, float length, bool loop, std::vector<engine::ClipCurve> curves) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = loop;
  clip->curves = std::move(curves);
  return clip;
}

// The chest's three states: closed at rest, the lid swinging open, and the squash of a bounce
// with the lid held open.
std::shared_ptr<const engine::AnimatorController> ChestViewController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    using engine::ClipProperty;
    // Wider and flatter: 1.9 by 0.8 becomes 2.09 by 0.68 at the height of the bounce.
    const engine::Vector3 squash{kBodySize.x * 1.1f, kBodySize.y * 0.85f, kBodySize.z * 1.1f};
    // All three clips write the same three properties, even where nothing moves, so no state
    // inherits a pose from the one before. Idle therefore closes a lid left open, and the bounce
    // starts exactly where opening ends.
    auto idle = Clip("ChestIdle", 1, true,
                     {Curve("ChestLid", ClipProperty::LocalPosition, {{0, kLidAt}}),
                      Curve("ChestLid", ClipProperty::LocalEulerAngles, {{0, engine::Vector3::zero}}),
                      Curve("ChestBody", ClipProperty::LocalScale, {{0, kBodySize}})});
    auto open = Clip("ChestOpen", 0.4f, false,
                     {Curve("ChestLid", ClipProperty::LocalPosition, {{0, kLidAt}, {0.4f, kLidOpenAt}}),
                      Curve("ChestLid", ClipProperty::LocalEulerAngles, {{0, engine::Vector3::zero}, {0.4f, kLidOpenAngles}}),
                      Curve("ChestBody", ClipProperty::LocalScale, {{0, kBodySize}})});
    auto bounce = Clip("ChestOpenedBounce", 0.3f, false,
                       {Curve("ChestLid", ClipProperty::LocalPosition,
                              {{0, kLidOpenAt}, {0.1f, kLidOpenAt - engine::Vector3(0, 0.08f, 0)}, {0.3f, kLidOpenAt}}),
                        Curve("ChestLid", ClipProperty::LocalEulerAngles, {{0, kLidOpenAngles}}),
                        Curve("ChestBody", ClipProperty::LocalScale, {{0, kBodySize}, {0.1f, squash}, {0.3f, kBodySize}})});
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "ChestView";
    c->clips = {idle, open, bounce};
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    // These names must match the strings given to `PlayState`.
    layer.states = {{"Idle", idle, 1}, {"Open", open, 1}, {"OpenedBounce", bounce, 1}};
    c->layers.push_back(std::move(layer));
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  }();
  return controller;
}

// A particle system of the chest view on engine time (the game clock is paused while the window
// is open) and with a fixed seed, so a seeded run repeats.
engine::ParticleSystem* ViewParticles(engine::GameObject& go, engine::Color color, float size, float rate, int burst,
                                      bool loop) {
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  ps->useAutoRandomSeed = false;
  ps->randomSeed = 7;
  ps->main.useUnscaledTime = true;
  ps->main.loop = loop;
  // `loop` chooses between two characters: a slow, lasting stream, or a short, fast burst. The
  // busiest stream, 30 a second living 1.2 s, keeps about 36 particles alive, well under the limit
  // of 200.
  ps->main.duration = loop ? 1.0f : 0.6f;
  ps->main.playOnAwake = !loop;  // the bursts play as their objects switch on, the rest when asked
  ps->main.startColor = color;
  ps->main.startSize = engine::ParticleRange{size};
  ps->main.startLifetime = engine::ParticleRange{loop ? 1.2f : 0.6f};
  ps->main.startSpeed = engine::ParticleRange{loop ? 0.8f : 2.5f};
  ps->main.maxParticles = 200;
  ps->emission.rateOverTime = engine::ParticleRange{rate};
  if (burst > 0) ps->emission.SetBursts({engine::ParticleBurst{0, burst, 1, 0.01f, 1}});
  ps->shape.shapeType = engine::ParticleSystemShapeType::Sphere;
  ps->shape.radius = 0.6f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.to = engine::Color(1, 1, 1, 0);
  return ps;
}

}  // namespace

ChestWindowUi* BuildChestWindow(engine::GameObject& hud, LevelupScreen& levelupScreen) {
  engine::GameObject* root = engine::GameObject::Create("ChestWindow", &hud.transform());
  // Its own overlay canvas above the HUD, laid out for 1920 x 1080.
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>()->sortingOrder = 20;
  root->AddComponent<engine::CanvasScaler>();
  auto* ui = root->AddComponent<ChestWindowUi>();
  ui->levelupScreen = &levelupScreen;
  auto* panel = engine::ui::CreateChild<engine::Image>(root->transform(), "Window");
  panel->rectTransform()->sizeDelta = {760, 560};
  panel->color = engine::Color(0.08f, 0.08f, 0.11f, 0.96f);
  // Only the panel is hidden; the root with the window component stays active.
  panel->gameObject().SetActive(false);
  ui->window = &panel->gameObject();
  engine::Transform& p = panel->transform();
  // The chest view sits in the top half; the texts and the buttons below it.
  auto* viewImage = engine::ui::CreateChild<engine::RawImage>(p, "ChestView");
  viewImage->rectTransform()->anchoredPosition = {0, 130};
  viewImage->rectTransform()->sizeDelta = {300, 260};
  viewImage->color = engine::Color(0.16f, 0.15f, 0.2f, 1);
  ui->t_itemRarity = WindowLabel(p, "Rarity", {0, -20}, {700, 40}, 30);
  ui->t_itemName = WindowLabel(p, "Name", {0, -65}, {700, 50}, 42);
  // The description hangs from its top edge, just clear of a one-line name; a two-line name
  // pushes it down.
  ui->t_itemDesc = WindowLabel(p, "Description", {0, -135}, {680, 90}, 28);
  ui->t_itemDesc->alignment = engine::TextAlignment::Top;
  // The button actions hold a handle and test it, so a press after the window is destroyed does
  // nothing.
  engine::Handle<ChestWindowUi> self = ui;
  ui->b_open = WindowButton(p, "Open", {0, -230}, {0.85f, 0.62f, 0.25f, 1}, [self] {
    if (self) self->OpenButton();
  });
  ui->b_take = WindowButton(p, "Take", {-130, -230}, {0.25f, 0.6f, 0.3f, 1}, [self] {
    if (self) self->TakeButton();
  });
  ui->b_banish = WindowButton(p, "Banish", {130, -230}, {0.6f, 0.22f, 0.22f, 1}, [self] {
    if (self) self->BanishButton();
  });
  ui->b_leave = WindowButton(p, "Leave", {0, -300}, {0.3f, 0.3f, 0.3f, 1}, [self] {
    if (self) self->DiscardButton();
  });

  engine::GameObject* view = engine::GameObject::Create("ChestScene", &root->transform());
  auto* opening = view->AddComponent<ChestOpening>();
  view->SetActive(false);
  ui->chestOpening = opening;
  opening->viewImage = viewImage;
  if (!BuildChestScene(*view, *opening, *viewImage)) {
    auto* body = engine::ui::CreateChild<engine::Image>(viewImage->transform(), "ChestBody");
    body->rectTransform()->anchoredPosition = {0, -40};
    body->rectTransform()->sizeDelta = {170, 90};
    auto* lid = engine::ui::CreateChild<engine::Image>(viewImage->transform(), "ChestLid");
    lid->rectTransform()->anchoredPosition = {0, 30};
    lid->rectTransform()->sizeDelta = {180, 50};
    opening->chestBodyImage = body;
    opening->chestLidImage = lid;
  }
  const char* effects[] = {"Background", "Coins", "FxCommon", "FxRare", "FxEpic", "FxLegendary", "FxCorrupted",
                           "FxFinal", "ItemShine"};
  // Runs parallel to `effects`: the same index gives an object's name and the field that receives
  // it. Indexes 2 to 7 are the bursts, coloured by `tierColors[i - 2]`, so 5 is Legendary and 7
  // the white final one.
  engine::Handle<engine::GameObject>* slots[] = {&opening->backgroundParticles, &opening->particlesCoinsParent,
                                                 &opening->fxCommon, &opening->fxRare, &opening->fxEpic,
                                                 &opening->fxLegendary, &opening->fxCorrupted, &opening->fxFinal,
                                                 &opening->itemShine};
  // Tier bursts in the rarities' colours; the final one white.
  const engine::Color tierColors[] = {MyColorUtility::GetItemRarityColor(EItemRarity::Common),
                                      MyColorUtility::GetItemRarityColor(EItemRarity::Rare),
                                      MyColorUtility::GetItemRarityColor(EItemRarity::Epic),
                                      MyColorUtility::GetItemRarityColor(EItemRarity::Legendary),
                                      MyColorUtility::GetItemRarityColor(EItemRarity::Corrupted), engine::Color::white};
  const int viewLayer = ChestViewLayer();
  for (int i = 0; i < 9; ++i) {
    engine::GameObject* fx = engine::GameObject::Create(effects[i], &view->transform());
    // The view's camera draws this layer alone, so effects left on another layer wouldn't appear
    // in the picture.
    if (viewLayer >= 0) fx->SetLayer(viewLayer);
    // Switched off before its particle system is added, as a burst plays on awake and would
    // otherwise go off while the window is being built.
    fx->SetActive(false);
    *slots[i] = fx;
    if (i >= 2 && i <= 7) ViewParticles(*fx, tierColors[i - 2], 0.18f, 0, 24, false);
  }
  opening->backgroundGlow = ViewParticles(*opening->backgroundParticles, engine::Color(1, 0.93f, 0.7f, 0.5f), 0.9f, 10, 0, true);
  opening->psChestEmission.push_back(
      ViewParticles(*opening->particlesCoinsParent, engine::Color(1, 0.84f, 0.27f, 1), 0.12f, 30, 0, true));
  opening->psChestEmission.push_back(
      ViewParticles(*opening->particlesCoinsParent, engine::Color(1, 1, 0.85f, 1), 0.06f, 18, 0, true));
  opening->itemShineParticles = ViewParticles(*opening->itemShine, engine::Color::white, 0.25f, 5, 0, true);
  // Overrides the setting for looping systems: the reveal only switches this object on and never
  // calls `Play` on it.
  opening->itemShineParticles->main.playOnAwake = true;
  // Sits on the parent of the body and lid, whose names the clips refer to.
  auto* animator = view->AddComponent<engine::Animator>();
  animator->SetController(ChestViewController());
  opening->chestAnimator = animator;
  engine::GameObject* icon = engine::GameObject::Create("ItemIcon", &view->transform());
  opening->itemIcon = &icon->transform();
  return ui;
}
