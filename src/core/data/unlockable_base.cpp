#include "core/data/unlockable_base.h"

#include "core/data/data_services.h"
#include "engine/math/math.h"

int UnlockableBase::CompareTo(const UnlockableBase* other) const {
  if (other == nullptr) return 1;
  if (const int byPrice = CompareValues(GetPrice(), other->GetPrice())) return byPrice;
  return CompareValues(sortingPriority, other->sortingPriority);
}

std::string UnlockableBase::Localized(const LocalizedText& text, const std::vector<LocalizationKey>& args) {
  if (!text.IsSet()) return {};
  std::string out = DataServices::Localize(text.table, text.key);
  // Named placeholders "{key}" take each argument's own localized value.
  for (const auto& arg : args) {
    const std::string placeholder = "{" + arg.key + "}";
    const std::string value = DataServices::Localize(arg.localizedValue.table, arg.localizedValue.key);
    for (std::size_t at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder, at + value.size()))
      out.replace(at, placeholder.size(), value);
  }
  return out;
}

std::string UnlockableBase::GetName() const { return Localized(localizedName, serializedLocalizationKeysName); }

std::string UnlockableBase::GetDescription() const {
  return Localized(localizedDescription, serializedLocalizationKeys);
}

int UnlockableBase::PriceOf(float basePrice) {
  return engine::Mathf::RoundToInt(basePrice * UNLOCKABLE_PRICE_MULTIPLIER);
}

int UnlockableBase::GetPrice() const { return PriceOf(static_cast<float>(price)); }
