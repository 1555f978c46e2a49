#include "items/item_base.h"

#include "engine/text/text.h"
#include "items/item_inventory.h"

void ItemBase::AddAmount() {
  amount += 1;
  OnInitOrAmountChanged();
  A_ItemAdded.Raise(this);
}

void ItemBase::RemoveAmount() {
  amount -= 1;
  OnInitOrAmountChanged();
  A_ItemRemoved.Raise(this);
}

void ItemBase::SetStat(const StatModifier& statModifier) {
  if (!itemInventoryRef) return;
  statModifiers[statModifier.stat].Set(statModifier);
  itemInventoryRef->StatWasModified(statModifier.stat);
}

std::string ItemBase::GetDescription(const std::string& localizedDescription) {
  std::map<std::string, std::string> keys = GetLocalizationKeys();
  if (keys.empty()) return localizedDescription;
  // Named placeholders such as {stat1} and {value1} take the keys' values; anything else stays.
  std::string out;
  out.reserve(localizedDescription.size());
  for (std::size_t i = 0; i < localizedDescription.size(); ++i) {
    char c = localizedDescription[i];
    if (c == '{') {
      std::size_t close = localizedDescription.find('}', i + 1);
      if (close != std::string::npos) {
        auto it = keys.find(localizedDescription.substr(i + 1, close - i - 1));
        if (it != keys.end()) {
          out += it->second;
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}
