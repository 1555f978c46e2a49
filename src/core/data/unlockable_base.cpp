/*
 * Holds the default order, price and texts of unlockables, and the named-argument formatting that
 * quests use too. A name or description turns its authored keys into localized pairs, then
 * Localized looks up the text and fills it in.
 */
#include "core/data/unlockable_base.h"

#include "core/data/data_services.h"
#include "engine/localization/localization.h"
#include "engine/math/math.h"

int UnlockableBase::CompareTo(const UnlockableBase* other) const {
  if (other == nullptr) return 1;
  // Cheaper comes first, by the virtual GetPrice; sortingPriority only settles equal prices.
  if (const int byPrice = CompareValues(GetPrice(), other->GetPrice())) return byPrice;
  return CompareValues(sortingPriority, other->sortingPriority);
}

std::string FormatNamed(const std::string& text, const NamedArguments& arguments) {
  if (arguments.empty()) return text;
  engine::SmartArguments named;
  // The first of a repeated key stands; the content check refuses repeats anyway.
  for (const auto& [key, value] : arguments) named.emplace(key, value);
  return engine::SmartFormat(text, named);
}

NamedArguments LocalizedArguments(const std::vector<LocalizationKey>& keys) {
  NamedArguments out;
  out.reserve(keys.size());
  for (const LocalizationKey& k : keys)
    out.emplace_back(k.key, DataServices::Localize(k.localizedValue.table, k.localizedValue.key));
  return out;
}

std::string UnlockableBase::Localized(const LocalizedText& text, const NamedArguments& args) {
  // An unset reference gives an empty text without a table lookup.
  if (!text.IsSet()) return {};
  return FormatNamed(DataServices::Localize(text.table, text.key), args);
}

std::string UnlockableBase::GetName() const {
  return Localized(localizedName, GetKeysName());
}

std::string UnlockableBase::GetDescription() const {
  return Localized(localizedDescription, GetKeysDesc());
}

bool UnlockableBase::CanBuy() const {
  return DataServices::GetSilver() >= GetPrice();
}

int UnlockableBase::PriceOf(float basePrice) {
  // Halves go to the even neighbour: 6 gives 10.5 and so 10, while 10 gives 17.5 and so 18.
  return engine::Mathf::RoundToInt(basePrice * UNLOCKABLE_PRICE_MULTIPLIER);
}

int UnlockableBase::GetPrice() const { return PriceOf(static_cast<float>(price)); }
