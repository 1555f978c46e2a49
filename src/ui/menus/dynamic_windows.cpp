/*
 * Opens message boxes and yes/no prompts by copying templates, and follows each one until it is
 * destroyed. A new copy goes under the content parent, gets its texts, and has its buttons bound
 * by child name to its own window. Answering a window marks it finished before destroying it, and
 * the host reads that mark when it counts live windows. Child 0 of the content parent is a
 * permanent anchor, so loops over windows cover index 1 and up. Without a template or a content
 * parent nothing opens and the caller gets null.
 */
#include "ui/menus/dynamic_windows.h"

#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"

// A countdown set to 3 runs 3, 2, 1, 0 and rebuilds in the third LateUpdate. The next call takes
// it from 0 to -1, where the first test keeps it idle until a new text sets it again.
void DWindowBase::LateUpdate() {
  if (rebuildAfterFrames < 0) return;
  --rebuildAfterFrames;
  if (rebuildAfterFrames == 0) {
    UiUtility::RebuildUi(GetComponent<engine::RectTransform>());
    ButtonManager::Refresh();
  }
}

void DWindow::Set(const std::string& header, const std::string& content, const std::string& buttonText) {
  if (engine::Label* l = t_header.get()) l->SetText(header);
  if (engine::Label* l = t_content.get()) l->SetText(content);
  if (engine::Label* l = t_button.get()) l->SetText(buttonText);
  rebuildAfterFrames = 3;
}

// The mark is set before the destroy request, so a second click finds it and returns, and
// HasWindows stops counting this window at once.
void DWindow::Close() {
  if (finished) return;
  finished = true;
  engine::Destroy(&gameObject());
}

void DWindowPrompt::Set(const std::string& header, const std::string& content, std::function<void()> accept) {
  if (engine::Label* l = t_header.get()) l->SetText(header);
  if (engine::Label* l = t_content.get()) l->SetText(content);
  A_Accept = std::move(accept);
  rebuildAfterFrames = 3;
}

// The order matters: the mark comes first so the action cannot answer this prompt twice, and the
// old hover returns before the action runs. If the action opens another prompt, that one then
// remembers the restored button instead of this prompt's own.
void DWindowPrompt::Accept() {
  if (finished) return;
  finished = true;
  // The local copy keeps the callable alive while it runs, even if the action replaces A_Accept or
  // the window goes away.
  std::function<void()> action = A_Accept;
  HoverBack();
  if (action) action();
  engine::Destroy(&gameObject());
}

void DWindowPrompt::Close() {
  if (finished) return;
  finished = true;
  HoverBack();
  engine::Destroy(&gameObject());
}

// The remembered button may have been destroyed or hidden while the prompt was open; the hover
// then stays where it is.
void DWindowPrompt::HoverBack() {
  if (MyButton* b = hoveredBefore.get(); b && b->gameObject().activeInHierarchy())
    ButtonManager::ForceHoverButton(b);
}

// ---- host ----
void DynamicWindows::Awake() {
  // The listener holds a handle instead of a raw pointer, so a call that comes after the host is
  // gone does nothing. The token is what OnDestroy needs to remove it.
  engine::Handle<DynamicWindows> self = this;
  sceneToken_ = engine::SceneManager::sceneLoaded.AddLambda([self](engine::Scene, engine::LoadSceneMode) {
    if (DynamicWindows* d = self.get()) d->OnSceneLoaded();
  });
}

void DynamicWindows::OnDestroy() {
  engine::SceneManager::sceneLoaded.RemoveToken(sceneToken_);
}

void DynamicWindows::OnSceneLoaded() {
  engine::Transform* parent = contentParent.get();
  if (!parent) return;
  // Walking from the last child down keeps the remaining indices valid even if a child leaves the
  // parent at once. Stopping at 1 spares the anchor.
  for (int i = parent->childCount() - 1; i >= 1; --i) {
    engine::GameObject& w = parent->GetChild(i)->gameObject();
    // Marking the window first makes a late Accept or Close return early, so a prompt's action
    // cannot run after the scene changed.
    if (auto* b = w.GetComponent<DWindowBase>()) b->finished = true;
    engine::Destroy(&w);
  }
}

namespace {
// Finished windows that still hang under the parent are left out; a child without a window
// component counts as live.
int LiveWindows(engine::Transform* parent) {
  if (!parent) return 0;
  int n = 0;
  for (int i = 1; i < parent->childCount(); ++i) {
    auto* b = parent->GetChild(i)->gameObject().GetComponent<DWindowBase>();
    if (!b || !b->finished) ++n;
  }
  return n;
}
}  // namespace

namespace {
// The window's buttons are bound on each copy, to that copy's own window.
void Wire(engine::GameObject& window, const char* buttonName, std::function<void()> call) {
  // A missing child or one without a Button leaves the call unbound and reports nothing, so the
  // names passed here must match those given in MakeTemplate.
  engine::Transform* t = window.transform().Find(buttonName);
  engine::Button* b = t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
  if (b) b->AddListener(std::move(call));
}
}  // namespace

bool DynamicWindows::HasWindows() const {
  return LiveWindows(contentParent.get()) > 0;
}

void DynamicWindows::Update() {
  engine::GameObject* o = overlay.get();
  if (!o) return;
  // This counts children, finished or not, so the overlay can outlast HasWindows until a destroyed
  // window has left the parent.
  bool want = contentParent && contentParent->childCount() > 1;
  if (o->activeSelf() != want) o->SetActive(want);
}

DWindow* DynamicWindows::NewWindow(const std::string& header, const std::string& content) {
  engine::GameObject* prefab = dynamicWindowPrefab.get();
  engine::Transform* parent = contentParent.get();
  if (!prefab || !parent) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*prefab, parent);
  copy->SetActive(true);
  copy->transform().SetAsLastSibling();
  DWindow* w = copy->GetComponent<DWindow>();
  if (!w) return nullptr;
  // "Okey" serves twice: here as the button's text, and in the Wire call as the name of the child
  // to bind. Changing the text does not require changing the name.
  w->Set(header, content, "Okey");
  // The click handler checks this handle, so a click arriving after the window is gone is ignored.
  engine::Handle<DWindow> h = w;
  Wire(*copy, "Okey", [h] {
    if (DWindow* d = h.get()) d->Close();
  });
  return w;
}

DWindowPrompt* DynamicWindows::NewWindowPrompt(const std::string& header, const std::string& content,
                                               std::function<void()> accept) {
  engine::GameObject* prefab = dynamicWindowPromptPrefab.get();
  engine::Transform* parent = contentParent.get();
  if (!prefab || !parent) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*prefab, parent);
  copy->SetActive(true);
  copy->transform().SetAsLastSibling();
  DWindowPrompt* w = copy->GetComponent<DWindowPrompt>();
  if (!w) return nullptr;
  w->Set(header, content, std::move(accept));
  engine::Handle<DWindowPrompt> h = w;
  Wire(*copy, "Accept", [h] {
    if (DWindowPrompt* d = h.get()) d->Accept();
  });
  Wire(*copy, "Close", [h] {
    if (DWindowPrompt* d = h.get()) d->Close();
  });
  // A controller or the keyboard answers it too: the accept button takes the hover.
  w->hoveredBefore = ButtonManager::GetCurrentButton();
  // The previous hover has to be read before this, or the prompt would remember its own accept
  // button and have nothing useful to return to.
  if (engine::Transform* accept = copy->transform().Find("Accept"))
    if (MyButton* b = accept->GetComponent<MyButton>()) ButtonManager::ForceHoverButton(b);
  return w;
}

namespace {
engine::Label* AddLabel(engine::Transform& parent, const char* name, float size) {
  engine::Label* l = engine::ui::CreateChild<engine::Label>(parent, name);
  l->fontSize = size;
  l->alignment = engine::TextAlignment::Center;
  // The row is taller than the font: size 48 asks for a height of 76.8.
  l->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = size * 1.6f;
  return l;
}

class DButton : public MyButtonNormal {};

// The child's name is the key by which Wire finds the button later. The label is written through
// `text`, which must not be null.
engine::Button* AddButton(engine::Transform& parent, const char* name, engine::Label** text) {
  engine::RectTransform* r = engine::ui::CreateChild(parent, name);
  auto* img = r->gameObject().AddComponent<engine::Image>();
  img->color = engine::Color(0.25f, 0.25f, 0.3f, 1);
  auto* b = r->gameObject().AddComponent<engine::Button>();
  auto* mb = r->gameObject().AddComponent<DButton>();
  mb->background = img;
  r->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 70;
  *text = engine::ui::CreateChild<engine::Label>(r->transform(), "Text");
  (*text)->rectTransform()->Stretch();
  (*text)->alignment = engine::TextAlignment::Center;
  (*text)->fontSize = 36;
  return b;
}

// No listener is attached here; the child names "Accept", "Close" and "Okey" are the link to the
// code that binds each copy.
engine::GameObject* MakeTemplate(const char* name, bool prompt) {
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  auto* rt = root->AddComponent<engine::RectTransform>();
  rt->sizeDelta = {900, 420};
  auto* bg = root->AddComponent<engine::Image>();
  bg->color = engine::Color(0.08f, 0.08f, 0.1f, 0.97f);
  auto* group = root->AddComponent<engine::VerticalLayoutGroup>();
  group->padding = {30, 30, 30, 30};
  group->spacing = 16;
  group->childForceExpandWidth = true;
  engine::Label* header = AddLabel(root->transform(), "Header", 48);
  engine::Label* content = AddLabel(root->transform(), "Content", 34);
  content->enableWordWrapping = true;
  // Replaces the 54.4 that AddLabel derived from size 34, leaving room for wrapped lines.
  content->GetComponent<engine::LayoutElement>()->preferredHeight = 150;
  if (prompt) {
    auto* w = root->AddComponent<DWindowPrompt>();
    w->t_header = header;
    w->t_content = content;
    engine::Label* yesText = nullptr;
    engine::Label* noText = nullptr;
    engine::Button* yes = AddButton(root->transform(), "Accept", &yesText);
    engine::Button* no = AddButton(root->transform(), "Close", &noText);
    yesText->SetText("Yes");
    noText->SetText("No");
    (void)yes;
    (void)no;
  } else {
    auto* w = root->AddComponent<DWindow>();
    w->t_header = header;
    w->t_content = content;
    engine::Label* t = nullptr;
    AddButton(root->transform(), "Okey", &t);
    w->t_button = t;
  }
  return root;
}
}  // namespace

DynamicWindows* DynamicWindows::Create(engine::Transform& parent) {
  engine::RectTransform* host = engine::ui::CreateChild(parent, "DynamicWindows");
  host->Stretch();
  // The overlay is created before the content, so it draws beneath the windows and dims what lies
  // behind them.
  engine::RectTransform* overlayRect = engine::ui::CreateChild(host->transform(), "Overlay");
  overlayRect->Stretch();
  overlayRect->gameObject().AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.6f);
  overlayRect->gameObject().SetActive(false);
  engine::RectTransform* content = engine::ui::CreateChild(host->transform(), "Content");
  content->Stretch();
  // The permanent first child.
  engine::ui::CreateChild(content->transform(), "Anchor");
  // Awake uses none of the handles filled in below, so it does not matter if it runs during this
  // call.
  DynamicWindows* d = host->gameObject().AddComponent<DynamicWindows>();
  d->contentParent = &content->transform();
  d->overlay = &overlayRect->gameObject();
  d->dynamicWindowPrefab = MakeTemplate("DWindow", false);
  d->dynamicWindowPromptPrefab = MakeTemplate("DWindowPrompt", true);
  return d;
}
