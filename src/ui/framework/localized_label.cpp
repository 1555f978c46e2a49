/*
 * Binding attaches a LocalizedLabel to the target's object, or reuses the one there, then
 * subscribes it and writes the text at once. From then on both localization events lead to
 * Refresh, which looks the text up again.
 */
#include "ui/framework/localized_label.h"

#include "ui/framework/localization_utility.h"

LocalizedLabel* LocalizedLabel::Bind(engine::Label& target, std::string_view table, std::string_view key) {
  LocalizedLabel* l = target.gameObject().GetComponent<LocalizedLabel>();
  if (!l) l = target.gameObject().AddComponent<LocalizedLabel>();
  l->label = &target;
  l->table = std::string(table);
  l->key = std::string(key);
  // A label under an object not shown yet wakes later; it listens from its binding on.
  l->Awake();
  l->Refresh();
  return l;
}

void LocalizedLabel::Awake() {
  // Bind calls this directly and the engine may call it again; the flag keeps each event
  // subscribed once.
  if (subscribed_) return;
  engine::Localization::SelectedLocaleChanged.Add(this, &LocalizedLabel::OnLocaleChanged);
  engine::Localization::TextsRefreshed.Add(this, &LocalizedLabel::OnLocaleChanged);
  subscribed_ = true;
}

void LocalizedLabel::OnDestroy() {
  if (subscribed_) {
    engine::Localization::SelectedLocaleChanged.Remove(this, &LocalizedLabel::OnLocaleChanged);
    engine::Localization::TextsRefreshed.Remove(this, &LocalizedLabel::OnLocaleChanged);
  }
  subscribed_ = false;
}

void LocalizedLabel::Refresh() {
  if (!label) label = gameObject().GetComponent<engine::Label>();
  engine::Label* l = label.get();
  // With no label, table or key, the text already on the label stays.
  if (!l || table.empty() || key.empty()) return;
  l->SetText(LocalizationUtility::GetLocalizedString(table, key));
}
