// The desktop's alert dialogs: a modal box over every game canvas, kept across scene loads.
#include "engine/app/app.h"
#include "engine/core/core.h"
#include "engine/launch/launch.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

void Place(RectTransform& rect, Vector2 position, Vector2 size) {
  rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
  rect.pivot = {0.5f, 0.5f};
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
}

Label* AddLabel(Transform& parent, const std::string& name, const std::string& text, Vector2 position,
                Vector2 size, float fontSize) {
  Label* label = ui::CreateChild<Label>(parent, name);
  Place(*label->rectTransform(), position, size);
  label->SetText(EscapeRichText(text));
  label->fontSize = fontSize;
  label->enableAutoSizing = true;
  label->fontSizeMin = 16;
  label->fontSizeMax = fontSize;
  label->alignment = TextAlignment::Center;
  label->raycastTarget = false;
  return label;
}

}  // namespace

// One open dialog. The full-screen shade under the box takes every click, so nothing behind it
// reacts; OK (a click, or Return and the pad's submit on the selected button) closes it. The box goes
// at once; the selection goes back to what the game last selected a frame later, so the press that
// closed the dialog reaches nothing behind it.
class DesktopAlertDialog : public Component {
 public:
  Handle<GameObject> previousSelection;
  Handle<Button> ok;
  Handle<GameObject> content;  // the shade and the box

  void Update() override {
    EventSystem* es = EventSystem::current();
    if (closing_) {
      if (es) es->SetSelectedGameObject(previousSelection.get());
      Destroy(&gameObject());
      return;
    }
    // The dialog keeps the selection while it is up; what the game selects meanwhile (a menu that
    // loaded under it) is what it gets back.
    if (!es || !ok) return;
    GameObject* current = es->currentSelectedGameObject();
    if (current == &ok->gameObject()) return;
    if (current) previousSelection = current;
    es->SetSelectedGameObject(&ok->gameObject());
  }

  void Close() {
    if (closing_) return;
    closing_ = true;
    if (GameObject* c = content.get()) c->SetActive(false);
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(nullptr);
  }
  bool closing() const { return closing_; }

 private:
  bool closing_ = false;
};

void ShowDesktopDialog(const DialogRecord& dialog) {
  Canvas* canvas = ui::CreateCanvas("Alert dialog", kDialogSortingOrder);
  DontDestroyOnLoad(&canvas->gameObject());
  RectTransform* content = ui::CreateChild<RectTransform>(canvas->transform(), "Dialog");
  content->Stretch();
  Image* shade = ui::CreateChild<Image>(content->transform(), "Shade");
  shade->rectTransform()->Stretch();
  shade->color = Color(0, 0, 0, 0.6f);
  Image* box = ui::CreateChild<Image>(content->transform(), "Box");
  Place(*box->rectTransform(), {0, 0}, {1100, 520});
  box->color = Color(0.93f, 0.93f, 0.9f, 1);
  box->raycastTarget = false;
  Transform& inside = box->transform();
  Label* title = AddLabel(inside, "Title", dialog.title, {0, 190}, {1000, 70}, 40);
  title->color = Color(0.08f, 0.08f, 0.1f, 1);
  Label* message = AddLabel(inside, "Message", dialog.message, {0, 20}, {1000, 230}, 28);
  message->color = Color(0.15f, 0.15f, 0.18f, 1);

  Image* okImage = ui::CreateChild<Image>(inside, "OK");
  Place(*okImage->rectTransform(), {0, -190}, {260, 80});
  okImage->color = Color(0.16f, 0.42f, 0.78f, 1);
  Button* ok = okImage->gameObject().AddComponent<Button>();
  ok->targetGraphic = okImage;
  Navigation none;
  none.mode = Navigation::Mode::None;
  ok->navigation = none;
  Label* okLabel = AddLabel(okImage->transform(), "Label", dialog.button, {0, 0}, {240, 70}, 32);
  okLabel->rectTransform()->Stretch();
  okLabel->color = Color(1, 1, 1, 1);

  DesktopAlertDialog* d = canvas->gameObject().AddComponent<DesktopAlertDialog>();
  d->ok = ok;
  d->content = &content->gameObject();
  Handle<DesktopAlertDialog> self = d;
  ok->AddListener([self] {
    if (DesktopAlertDialog* s = self.get()) s->Close();
  });
  if (EventSystem* es = EventSystem::current()) {
    d->previousSelection = es->currentSelectedGameObject();
    es->SetSelectedGameObject(&ok->gameObject());
  }
}

void InstallDesktopDialogs() {
  PlatformBridge::Instance().SetDialogHost(&ShowDesktopDialog);
}

}  // namespace engine
