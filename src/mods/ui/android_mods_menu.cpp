/*
 * Adds an opener button beside Play and, behind it, a panel of Lua mods that is rebuilt from
 * scratch on every draw. Start builds the canvas, the opener and the hidden panel; Update then
 * follows the main menu's state, Show fetches the mod list, and Draw turns the list, page and
 * status line into texts and buttons. The button actions change that shared state and call Draw
 * again, so no drawn element is updated in place. An import leaves through the platform bridge and
 * comes back by way of the callback object and the receiver to OnImportResult, which installs the
 * archive and redraws an open panel.
 */
#include "mods/ui/android_mods_menu.h"

#include <algorithm>

#include "core/input/my_input_manager.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/localization/localization.h"
#include "engine/log/log.h"
#include "engine/text/text.h"
#include "mods/ui/android_mod_package_importer.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/main_menu.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

// The menu's built-in texts.
struct Text {
  const char* english;
  const char* spanish;
  // The locale is read on each call, so the panel's texts follow a language change at the next
  // draw.
  std::string get() const { return AndroidModsMenu::Spanish() ? spanish : english; }
};
constexpr Text kTitle{"MODS", "MODS"};
constexpr Text kHint{"Changes apply when starting a run", "Los cambios se aplican al iniciar una partida"};
constexpr Text kEmpty{"No mods installed", "No hay mods instalados"};
constexpr Text kOn{"On", "Activado"};
constexpr Text kOff{"Off", "Desactivado"};
constexpr Text kPrevious{"Previous", "Anterior"};
constexpr Text kNext{"Next", "Siguiente"};
constexpr Text kBack{"Back", "Volver"};
constexpr Text kImport{"Import ZIP", "Importar ZIP"};
constexpr Text kOpener{"Mods", "Mods"};
constexpr Text kImported{"Imported and disabled: ", "Importado y desactivado: "};
constexpr Text kImportFailed{"Import failed: ", "No se pudo importar: "};

const Color kButtonColor{0.18f, 0.28f, 0.27f, 1};
const Color kButtonHighlight{0.73f, 1, 0.85f, 1};

// Anchored at the canvas's bottom-left corner, centred on `position` (reference units).
void Place(engine::RectTransform& rect, Vector2 position, Vector2 size) {
  // With both anchors on one point, sizeDelta is the absolute size, and the centre pivot makes the
  // position the middle: {960, 540} with size {1160, 1000} covers x 380 to 1540 and y 40 to 1040.
  rect.anchorMin = rect.anchorMax = {0, 0};
  rect.pivot = {0.5f, 0.5f};
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
}

// Explicit navigation, keeping the wrap-around setting; nothing for a missing button.
void Link(engine::Button* button, engine::Selectable* up, engine::Selectable* down, engine::Selectable* left,
          engine::Selectable* right) {
  if (!button) return;
  engine::Navigation n;
  n.mode = engine::Navigation::Mode::Explicit;
  n.wrapAround = button->navigation.wrapAround;
  // All four directions are replaced, so a null argument clears that neighbour; a caller that
  // wants to keep one has to pass it back in, as Start does for the opener.
  n.selectOnUp = up;
  n.selectOnDown = down;
  n.selectOnLeft = left;
  n.selectOnRight = right;
  button->navigation = n;
}

}  // namespace

// ---- [Receiver] ---------------------------------------------------------------------------------

void AndroidModImportReceiver::EnsureObject() {
  // Import calls this before every picker start; while the handle still holds a child, nothing
  // more is made.
  if (receiver) return;
  GameObject* child = GameObject::Create(kObjectName, &transform());
  // The owner link is the callback's only way from the child back to this component.
  child->AddComponent<AndroidModImportCallback>()->owner = this;
  receiver = child;
}

void AndroidModImportReceiver::Complete(std::string_view result) {
  if (AndroidModsMenu* m = menu.get()) m->OnImportResult(result);
}

void AndroidModImportCallback::OnPickerResult(std::string_view result) {
  if (AndroidModImportReceiver* o = owner.get()) o->Complete(result);
}

// ---- [Menu] -------------------------------------------------------------------------------------

bool AndroidModsMenu::Spanish() {
  const engine::Locale* locale = engine::Localization::SelectedLocale();
  // A code shorter than two characters, or no locale at all, counts as not Spanish; "es-MX" and
  // "ES" both match on their first two characters.
  return locale && locale->code.size() >= 2 &&
         engine::EqualsIgnoreCase(std::string_view(locale->code).substr(0, 2), "es");
}

engine::Button* AndroidModsMenu::MakeButton(engine::Transform& parent, const std::string& label,
                                            Vector2 position, Vector2 size, std::function<void()> action) {
  engine::Image* image = engine::ui::CreateChild<engine::Image>(parent, label);
  image->color = kButtonColor;
  Place(*image->rectTransform(), position, size);
  GameObject& object = image->gameObject();
  engine::Button* button = object.AddComponent<engine::Button>();
  button->targetGraphic = image;
  button->colors.highlightedColor = kButtonHighlight;
  // The selected colour equals the highlight, so keyboard or gamepad focus looks the same as a
  // pointer over the button.
  button->colors.selectedColor = kButtonHighlight;
  button->AddListener(std::move(action));
  engine::Label* text = engine::ui::CreateChild<engine::Label>(object.transform(), "Label");
  text->rectTransform()->Stretch();
  text->SetText(label);
  text->fontSize = 32;
  // A long label, such as a mod id, shrinks from 32 down to 18 to fit the button.
  text->enableAutoSizing = true;
  text->fontSizeMin = 18;
  text->fontSizeMax = 32;
  text->alignment = engine::TextAlignment::Center;
  // The label covers the whole button; it must not take the raycasts meant for the image beneath
  // it.
  text->raycastTarget = false;
  return button;
}

engine::Button* AndroidModsMenu::AddButton(const std::string& label, Vector2 position, Vector2 size,
                                           std::function<void()> action) {
  engine::Button* button = MakeButton(panel->transform(), label, position, size, std::move(action));
  // Being listed in rows is what gets the button removed by the next Draw. The opener is built
  // with MakeButton directly and so stays out of that.
  rows.push_back(&button->gameObject());
  return button;
}

void AndroidModsMenu::AddText(const std::string& text, Vector2 position, Vector2 size, float fontSize,
                              Color color) {
  engine::Label* label = engine::ui::CreateChild<engine::Label>(panel->transform(), "Text");
  Place(*label->rectTransform(), position, size);
  label->SetText(text);
  label->fontSize = fontSize;
  label->alignment = engine::TextAlignment::Center;
  label->color = color;
  label->raycastTarget = false;
  rows.push_back(&label->gameObject());
}

void AndroidModsMenu::Start() {
  MainMenu* m = gameObject().GetComponent<MainMenu>();
  engine::Button* p = m && m->btnPlay ? m->btnPlay->GetButton() : nullptr;
  // Without the main menu or its Play button there is nothing to attach to. The component switches
  // off before creating anything, and canvasObject and play stay empty, which Update and OnDestroy
  // both allow for.
  if (!m || !p) {
    SetEnabled(false);
    return;
  }
  menu = m;
  play = p;

  engine::Canvas* canvas = engine::ui::CreateCanvas("Mods menu canvas", 400);
  canvasObject = &canvas->gameObject();
  // Listeners capture this handle rather than the raw pointer, so a click arriving after the
  // component is gone does nothing.
  engine::Handle<AndroidModsMenu> self = this;
  opener = MakeButton(canvas->transform(), kOpener.get(), {1200, 100}, {330, 80}, [self] {
    if (AndroidModsMenu* s = self.get()) s->Show();
  });

  // Play's neighbours as they are found now, with the opener to its right.
  originalPlayNavigation = p->navigation;
  // In automatic mode the neighbours are searched for, not stored. They are resolved here because
  // Link switches Play to explicit navigation, which ends that search.
  const bool automatic = p->navigation.mode == engine::Navigation::Mode::Automatic;
  engine::Selectable* up = automatic ? p->FindSelectableOnUp() : p->navigation.selectOnUp.get();
  engine::Selectable* down = automatic ? p->FindSelectableOnDown() : p->navigation.selectOnDown.get();
  engine::Selectable* left = automatic ? p->FindSelectableOnLeft() : p->navigation.selectOnLeft.get();
  Link(p, up, down, left, opener.get());
  // Up and down follow the menu's column, whose layout and earned entries are not settled yet.
  m->LinkMainButtons();
  // The opener's up, down and right are read back after LinkMainButtons and kept as they are; only
  // left changes, so that Play and the opener point at each other.
  engine::Navigation& o = opener->navigation;
  Link(opener.get(), o.selectOnUp.get(), o.selectOnDown.get(), p, o.selectOnRight.get());

  engine::Image* panelImage = engine::ui::CreateChild<engine::Image>(canvas->transform(), "Mods panel");
  panelImage->rectTransform()->Stretch();
  panelImage->color = Color(0.02f, 0.07f, 0.08f, 0.95f);
  panel = &panelImage->gameObject();
  engine::Image* background = engine::ui::CreateChild<engine::Image>(panel->transform(), "Mods background");
  Place(*background->rectTransform(), {960, 540}, {1160, 1000});
  background->color = Color(0.07f, 0.14f, 0.13f, 1);
  background->raycastTarget = false;
  panel->SetActive(false);

  engine::Log::Info("Mods menu initialized: tab={0} settings={1} credits={2}",
                    m->tabMenu && m->tabMenu->activeSelf(), m->settings && m->settings->activeSelf(),
                    m->credits && m->credits->activeSelf());
}

bool AndroidModsMenu::Visible() const {
  SaveManager* saves = SaveManager::Instance;
  const MainMenu* m = menu.get();
  // Until the save is loaded and the photosensitivity notice accepted, the opener stays hidden.
  if (!SaveManager::loaded || !saves || !saves->config ||
      !saves->config->otherSettings.hasAcceptedPhotoSensitivity)
    return false;
  if (!m || !m->tabMenu || !m->tabMenu->activeSelf()) return false;
  // A missing settings or credits object counts as closed, whereas a missing tab menu above counts
  // as not visible.
  return !(m->settings && m->settings->activeSelf()) && !(m->credits && m->credits->activeSelf());
}

void AndroidModsMenu::Update() {
  if (!canvasObject) return;
  const bool visible = Visible();
  // Hide switches the opener on, so the next statement has to come after it to switch the opener
  // off again in the same frame when the main tab is not showing.
  if (!visible && open) Hide();
  if (engine::Button* o = opener.get()) o->gameObject().SetActive(visible && !open);
  if (open && MyInputManager::GetButtonDown(MyInputManager::UIAbort)) Hide();
}

void AndroidModsMenu::Show() {
  // The list is fetched at each opening, and page and status start over, so the message of an
  // earlier import does not come back.
  mods = AndroidLuaMods::ListMods();
  page = 0;
  open = true;
  status.clear();
  if (engine::Button* o = opener.get()) o->gameObject().SetActive(false);
  // The panel is active before Draw runs, because Draw ends by selecting one of its buttons.
  if (GameObject* p = panel.get()) p->SetActive(true);
  Draw(0);
}

void AndroidModsMenu::Hide() {
  open = false;
  if (GameObject* p = panel.get()) p->SetActive(false);
  engine::Button* o = opener.get();
  if (!o) return;
  // The opener is activated before it is selected. Focus has to move here because the button that
  // held it was on the panel that has just been switched off.
  o->gameObject().SetActive(true);
  if (engine::EventSystem* es = engine::EventSystem::current()) es->SetSelectedGameObject(&o->gameObject());
}

void AndroidModsMenu::Draw(int selectedRow) {
  if (!panel) return;
  for (const auto& h : rows) {
    if (GameObject* g = h.get()) {
      // Out of the way at once; the objects themselves go at the end of the frame, since a click
      // of one of them may be what asked for this draw.
      g->SetActive(false);
      engine::Destroy(g);
    }
  }
  rows.clear();
  rowButtons.clear();
  // Previous and Next are only made when there is a page to go to; emptied handles let Link skip
  // the missing ones instead of reaching buttons of the last draw.
  previousButton = nextButton = backButton = importButton = {};

  AddText(kTitle.get(), {960, 940}, {900, 90}, 55, Color(0.95f, 0.94f, 0.8f, 1));
  AddText(kHint.get(), {960, 860}, {1100, 55}, 27, Color(0.66f, 0.82f, 0.78f, 1));
  if (mods.empty()) AddText(kEmpty.get(), {960, 600}, {1000, 75}, 35, Color(1, 1, 1, 1));
  if (!status.empty())
    AddText(engine::EscapeRichText(status), {960, 235}, {1050, 50}, 22, Color(0.83f, 0.88f, 0.72f, 1));

  engine::Handle<AndroidModsMenu> self = this;
  const int count = static_cast<int>(mods.size());
  const int first = page * kRowsPerPage;
  // With 14 mods, page 1 covers indices 6 to 11, and page 2 stops after 12 and 13 because of the
  // std::min.
  for (int index = first; index < std::min(count, first + kRowsPerPage); ++index) {
    const int row = index - first;
    // The id is escaped so that anything in it resembling a rich-text tag is shown as plain text.
    const std::string label =
        engine::EscapeRichText(mods[index].id) + "    " + (mods[index].enabled ? kOn.get() : kOff.get());
    // Rows step down by 87 from y 760, which puts the sixth at 325, clear of the status line at
    // 235. The action keeps the list index to find the mod and the row to restore the selection.
    rowButtons.push_back(AddButton(label, {960, 760.0f - 87.0f * row}, {950, 70}, [self, index, row] {
      if (AndroidModsMenu* s = self.get()) s->Toggle(index, row);
    }));
  }
  if (page > 0)
    previousButton = AddButton(kPrevious.get(), {620, 155}, {260, 70}, [self] {
      if (AndroidModsMenu* s = self.get()) {
        --s->page;
        s->Draw(0);
      }
    });
  backButton = AddButton(kBack.get(), {960, 155}, {260, 70}, [self] {
    if (AndroidModsMenu* s = self.get()) s->Hide();
  });
  // Next needs at least one mod beyond this page: with 12 mods on page 1, 6 + 6 < 12 is false and
  // no button is made. The action can therefore raise the page without a check of its own.
  if (first + kRowsPerPage < count)
    nextButton = AddButton(kNext.get(), {1300, 155}, {260, 70}, [self] {
      if (AndroidModsMenu* s = self.get()) {
        ++s->page;
        s->Draw(0);
      }
    });
  importButton = AddButton(kImport.get(), {960, 70}, {310, 60}, [self] {
    if (AndroidModsMenu* s = self.get()) s->Import();
  });

  const int shown = static_cast<int>(rowButtons.size());
  // The last row is the upward neighbour of the bottom buttons; with no mods it is null and they
  // have none.
  engine::Button* last = shown > 0 ? rowButtons.back().get() : nullptr;
  // The rows form a vertical chain whose lower end leads to Back, which exists on every page.
  for (int r = 0; r < shown; ++r)
    Link(rowButtons[r].get(), r > 0 ? rowButtons[r - 1].get() : nullptr,
         r + 1 < shown ? rowButtons[r + 1].get() : backButton.get(), nullptr, nullptr);
  Link(previousButton.get(), last, importButton.get(), nullptr, backButton.get());
  Link(backButton.get(), last, importButton.get(), previousButton.get(), nextButton.get());
  Link(nextButton.get(), last, importButton.get(), backButton.get(), nullptr);
  Link(importButton.get(), backButton.get(), nullptr, nullptr, nullptr);

  // The requested row is clamped to those drawn, and an empty list gives the selection to Back.
  // Something must be selected anew, since the buttons of the last draw were switched off above.
  engine::Button* select =
      shown > 0 ? rowButtons[std::clamp(selectedRow, 0, shown - 1)].get() : backButton.get();
  if (engine::EventSystem* es = engine::EventSystem::current(); es && select)
    es->SetSelectedGameObject(&select->gameObject());
}

void AndroidModsMenu::Toggle(int index, int row) {
  // The index was captured when the row was drawn, so it is checked against the list as it stands
  // now.
  if (index < 0 || index >= static_cast<int>(mods.size())) return;
  AndroidLuaMods::ModInfo& mod = mods[index];
  mod.enabled = !mod.enabled;
  // The store keeps the new value in memory even when writing it failed; the row is not redrawn.
  if (engine::Status stored = AndroidLuaMods::SetEnabled(mod.id, mod.enabled); !stored) {
    engine::Log::Warning("{0}", stored.message());
    return;
  }
  // Passing the same row puts the selection back on the button just pressed, although that button
  // is a new object.
  Draw(row);
}

void AndroidModsMenu::Import() {
  AndroidModImportReceiver* receiver = gameObject().GetComponent<AndroidModImportReceiver>();
  if (!receiver) {
    receiver = gameObject().AddComponent<AndroidModImportReceiver>();
    receiver->menu = this;
  }
  // The picker addresses its answer to an object by name, so the child has to exist before the
  // activity starts.
  receiver->EnsureObject();
  if (!pickerTask_) {
    // The task captures nothing of the menu, so it can still run on the UI thread after the menu
    // is gone.
    pickerTask_ = [] {
      engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
      if (engine::Status started = bridge.StartActivity(kModPickerActivity); !started)
        engine::Log::Error("Mod picker failed: {0}", started.message());
    };
  }
  // A bridge that cannot queue the task leaves the click unanswered.
  if (engine::Status queued = engine::PlatformBridge::Instance().RunOnUiThread(pickerTask_); !queued)
    engine::Log::Error("{0}", queued.message());
}

void AndroidModsMenu::OnImportResult(std::string_view result) {
  // A cancelled picker leaves status, list and page untouched.
  if (result == "cancel") return;
  std::string handOver;  // set once the hand-over file's path is known
  // The steps run in a lambda so that each failure can return early and still reach the message,
  // clean-up and redraw below.
  auto imported = [&]() -> engine::Status {
    if (result != "ok") return engine::Status::Fail(std::string(result));
    auto cache = engine::PlatformBridge::Instance().GetCacheDir();
    if (!cache) return cache.error();
    handOver = *cache + "/" + kModImportFile;
    std::string id;
    {
      // The stream goes out of scope with this block, before the file it reads is deleted.
      auto stream = engine::FileSystem::Current().OpenUnder(*cache, kModImportFile);
      if (!stream) return stream.error();
      auto installed = AndroidModPackageImporter::Install(stream->get(), AndroidLuaMods::ModsFolder());
      if (!installed) return installed.error();
      id = *installed;
    }
    // The mod is switched off before the list is fetched, so its new row shows as Off.
    if (engine::Status off = AndroidLuaMods::SetEnabled(id, false); !off) return off;
    status = kImported.get() + id;
    mods = AndroidLuaMods::ListMods();
    // Turns to the page that holds the new mod: index 13 gives 13 / 6 = 2, the third page.
    for (std::size_t i = 0; i < mods.size(); ++i)
      if (mods[i].id == id) page = static_cast<int>(i) / kRowsPerPage;
    return {};
  }();
  if (!imported) status = kImportFailed.get() + imported.message();
  // The copy in the cache is removed after success and failure alike, and a failed deletion does
  // not alter the reported outcome. An error answer from the picker leaves the path empty, so
  // nothing is deleted then.
  if (!handOver.empty()) (void)engine::FileSystem::Current().Delete(handOver);
  // If the panel was closed in the meantime there is nothing to redraw; Show fetches the list
  // again anyway.
  if (open) Draw(0);
}

void AndroidModsMenu::OnDestroy() {
  // Play's right neighbour is the opener, which goes away with the canvas below, so the saved
  // navigation is put back.
  if (engine::Button* p = play.get()) p->navigation = originalPlayNavigation;
  if (GameObject* c = canvasObject.get()) engine::Destroy(c);
}
