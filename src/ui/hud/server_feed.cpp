/*
 * Shows short notices in a pool of rows with a fixed limit. An item gained arrives through the
 * event joined in Awake, OnItemAdded turns it into text and icon, and the feed's SetFeed picks a
 * row and restarts it; other callers can post through SetFeed directly. Each row then drives its
 * own fade in Update. activePrefabs and the child order under content follow the same sequence,
 * oldest use first, which is what makes the front entry the one to recycle.
 */
#include "ui/hud/server_feed.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/items_hud.h"

// ---- Row ----------------------------------------------------------------------------------------

void ServerFeedPrefab::SetFeed(const std::string& text, float duration,
                               std::function<void(ServerFeedPrefab*)> timeout, const std::string& icon) {
  timeoutAction = std::move(timeout);
  gameObject().SetActive(true);
  if (engine::Label* l = t_info.get()) l->SetText(text);
  if (engine::Image* i = i_icon.get()) {
    IconManager* icons = IconManager::Instance.get();
    const engine::Sprite* sprite = !icon.empty() && icons ? icons->GetIcon(icon) : nullptr;
    i->SetEnabled(!icon.empty());
    i->sprite = sprite;
  }
  currentTime = 0;
  startFadeTime = duration;
  if (engine::CanvasGroup* g = canvasGroup.get()) g->alpha = 0;
  phase = Phase::FadingIn;
}

void ServerFeedPrefab::Update() {
  if (phase == Phase::Idle) return;
  const float dt = engine::Time::unscaledDeltaTime();
  engine::CanvasGroup* g = canvasGroup.get();
  // The group's alpha is itself the progress of the fade, read back each frame, so other code that
  // writes it would shift a running fade. It moves by 2 a second: frames of 0.125 s take four
  // steps from 0 to 1.
  float alpha = g ? g->alpha : 0;
  switch (phase) {
    case Phase::FadingIn:
      alpha = std::min(1.0f, alpha + 2 * dt);
      if (alpha >= 1) {
        phase = Phase::Holding;
        currentTime = 0;
      }
      break;
    case Phase::Holding:
      currentTime += dt;
      if (currentTime >= startFadeTime) {
        alpha = 1;
        phase = Phase::FadingOut;
      }
      break;
    case Phase::FadingOut:
      alpha = std::max(0.0f, alpha - 2 * dt);
      if (alpha <= 0) {
        // The row is put to rest before the callback runs, so the callback finds it idle and at
        // opacity 0.
        phase = Phase::Idle;
        if (g) g->alpha = 0;
        if (timeoutAction) timeoutAction(this);
        return;
      }
      break;
    default:
      break;
  }
  if (g) g->alpha = alpha;
}

// ---- Feed ---------------------------------------------------------------------------------------

void ServerFeed::Awake() {
  if (subscribed_ || !InventoryHudEvents::itemAdded) return;
  // The event's address is kept so that OnDestroy takes the token back from the same event even if
  // InventoryHudEvents::itemAdded has changed since; the event must therefore outlive the feed.
  subscribed_ = InventoryHudEvents::itemAdded;
  engine::Handle<ServerFeed> self = this;
  token_ = subscribed_->AddLambda([self](EItem item) {
    if (ServerFeed* f = self.get()) f->OnItemAdded(item);
  });
}

void ServerFeed::OnDestroy() {
  if (subscribed_) subscribed_->RemoveToken(token_);
  subscribed_ = nullptr;
}

void ServerFeed::OnItemAdded(EItem eItem) {
  const SaveManager* saves = SaveManager::Instance;
  // Read for each item, so a changed setting counts from the next one. Without a loaded config
  // nothing is posted.
  if (!saves || !saves->config || saves->config->cfGameSettings.show_item_feed == 0) return;
  std::shared_ptr<ItemData> item;
  if (!DataManager::Instance || !DataManager::Instance->TryGetItem(eItem, item) || !item) return;
  SetFeed("+1 " + item->GetName(), 5, item->GetIcon());
}

void ServerFeed::SetFeed(const std::string& text, float duration, const std::string& icon) {
  ServerFeedPrefab* row = nullptr;
  engine::Transform* parent = content.get();
  // Below the limit a new row is made even when faded ones stand idle. With 13 allowed, posts 1 to
  // 13 each add a row, and post 14 takes the row of post 1, which moves to the back of the list.
  if (static_cast<int>(activePrefabs.size()) < numMaxPrefabs) {
    engine::GameObject* templ = serverFeedPrefab.get();
    if (!templ || !parent) return;
    engine::GameObject* copy = engine::Instantiate(*templ, parent, false);
    row = copy->GetComponent<ServerFeedPrefab>();
    if (!row) return;
    activePrefabs.emplace_back(row);
  } else {
    // A copy, because a reference to the front would no longer be valid after the erase.
    engine::Handle<ServerFeedPrefab> oldest = activePrefabs.front();
    activePrefabs.erase(activePrefabs.begin());
    activePrefabs.push_back(oldest);
    row = oldest.get();
    if (!row) return;
    row->transform().SetAsLastSibling();
    row->phase = ServerFeedPrefab::Phase::Idle;  // its running show stops here
  }
  engine::Handle<ServerFeed> self = this;
  row->SetFeed(
      text, duration,
      [self](ServerFeedPrefab* r) {
        if (ServerFeed* f = self.get()) f->TimeoutPrefab(r);
      },
      icon);
}

ServerFeed* ServerFeed::Build(engine::Transform& parent) {
  engine::RectTransform* root = engine::ui::CreateChild(parent, "ServerFeed");
  root->anchorMin = root->anchorMax = root->pivot = {1, 1};
  root->anchoredPosition = {-40, -480};  // under the minimap at its default size
  root->sizeDelta = {420, 0};
  // Stays inactive until the column, its content handle and the template are all in place; the
  // last step below switches it on.
  root->gameObject().SetActive(false);
  auto* feed = root->gameObject().AddComponent<ServerFeed>();
  auto* stack = root->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  stack->spacing = 4;
  // Rows keep their own size of 420 by 40; with the gaps of 4, thirteen of them take 13 * 40 + 12
  // * 4 = 568 in height.
  stack->childControlHeight = false;
  stack->childControlWidth = false;
  stack->childForceExpandHeight = false;
  stack->childAlignment = engine::TextAlignment::TopRight;
  feed->content = &root->transform();

  engine::RectTransform* row = engine::ui::CreateChild(root->transform(), "FeedRow");
  row->sizeDelta = {420, 40};
  auto* prefab = row->gameObject().AddComponent<ServerFeedPrefab>();
  prefab->canvasGroup = row->gameObject().AddComponent<engine::CanvasGroup>();
  auto* back = engine::ui::CreateChild<engine::Image>(row->transform(), "Back");
  back->rectTransform()->Stretch();
  back->color = engine::Color(0, 0, 0, 0.55f);
  back->raycastTarget = false;
  auto* icon = engine::ui::CreateChild<engine::Image>(row->transform(), "Icon");
  icon->rectTransform()->anchorMin = icon->rectTransform()->anchorMax =
      icon->rectTransform()->pivot = {0, 0.5f};
  icon->rectTransform()->anchoredPosition = {6, 0};
  icon->rectTransform()->sizeDelta = {32, 32};
  icon->raycastTarget = false;
  prefab->i_icon = icon;
  auto* text = engine::ui::CreateChild<engine::Label>(row->transform(), "Text");
  text->rectTransform()->anchorMin = text->rectTransform()->anchorMax =
      text->rectTransform()->pivot = {0, 0.5f};
  text->rectTransform()->anchoredPosition = {46, 0};
  text->rectTransform()->sizeDelta = {366, 36};
  text->fontSize = 24;
  text->alignment = engine::TextAlignment::Left;
  text->enableWordWrapping = false;
  text->raycastTarget = false;
  prefab->t_info = text;
  row->gameObject().SetActive(false);
  feed->serverFeedPrefab = &row->gameObject();
  root->gameObject().SetActive(true);
  return feed;
}
