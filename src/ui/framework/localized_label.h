#pragma once
// A label that shows one entry of a string table and is rewritten whenever the language changes,
// so a menu's fixed texts follow a language choice at once.
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "engine/localization/localization.h"
#include "engine/ui/ui.h"

class LocalizedLabel : public engine::Component {
 public:
  engine::Handle<engine::Label> label;  // the label on this object when unset
  std::string table;
  std::string key;

  LocalizedLabel() = default;
  // A copy (a row made from its template) listens for itself once it wakes.
  LocalizedLabel(const LocalizedLabel& o) : engine::Component(o), label(o.label), table(o.table), key(o.key) {}

  // Binds `target` to table and key and writes its text now.
  static LocalizedLabel* Bind(engine::Label& target, std::string_view table, std::string_view key);

  void Awake() override;
  void OnDestroy() override;
  void Refresh();

 private:
  void OnLocaleChanged(const engine::Locale&) { Refresh(); }
  bool subscribed_ = false;
};
