#pragma once
// Enums with name tables. Declare the members once as an X-macro list, then:
//
//   #define QR_ESTAT(X) X(MaxHealth, 0) X(HealthRegen, 1) ...
//   QR_ENUM(EStat, int32_t, QR_ESTAT)
//
// which yields `enum class EStat : int32_t {...}` plus the name table that EnumName, EnumValues and
// the three enum parsers below read. Flag enums add QR_ENUM_FLAGS(EMap) for | & ^ ~.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace engine {

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

#define QR_ENUM_DECL_MEMBER(name, value) name = value,
#define QR_ENUM_TABLE_MEMBER(name, value) ::engine::EnumEntry<EnumType_>{EnumType_::name, #name},
#define QR_ENUM_COUNT_MEMBER(name, value) +1

#define QR_ENUM(Name, Underlying, MEMBERS)                                                   \
  enum class Name : Underlying { MEMBERS(QR_ENUM_DECL_MEMBER) };                             \
  [[maybe_unused]] inline constexpr auto QrEnumTable(Name*) {                                \
    using EnumType_ = Name;                                                                  \
    return std::array<::engine::EnumEntry<Name>, 0 MEMBERS(QR_ENUM_COUNT_MEMBER)>{           \
        {MEMBERS(QR_ENUM_TABLE_MEMBER)}};                                                    \
  }                                                                                          \
  [[maybe_unused]] inline constexpr std::string_view QrEnumTypeName(Name*) { return #Name; }

#define QR_ENUM_FLAGS(Name)                                                                  \
  inline constexpr Name operator|(Name a, Name b) {                                          \
    using U = std::underlying_type_t<Name>;                                                  \
    return static_cast<Name>(static_cast<U>(a) | static_cast<U>(b));                         \
  }                                                                                          \
  inline constexpr Name operator&(Name a, Name b) {                                          \
    using U = std::underlying_type_t<Name>;                                                  \
    return static_cast<Name>(static_cast<U>(a) & static_cast<U>(b));                         \
  }                                                                                          \
  inline constexpr Name operator^(Name a, Name b) {                                          \
    using U = std::underlying_type_t<Name>;                                                  \
    return static_cast<Name>(static_cast<U>(a) ^ static_cast<U>(b));                         \
  }                                                                                          \
  inline constexpr Name operator~(Name a) {                                                  \
    using U = std::underlying_type_t<Name>;                                                  \
    return static_cast<Name>(~static_cast<U>(a));                                            \
  }                                                                                          \
  inline constexpr Name& operator|=(Name& a, Name b) { return a = a | b; }                   \
  inline constexpr Name& operator&=(Name& a, Name b) { return a = a & b; }                   \
  inline constexpr bool HasFlag(Name a, Name b) { return (a & b) == b; }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { QrEnumTable(static_cast<E*>(nullptr)); };

// Every member in declaration order.
template <NamedEnum E>
constexpr auto EnumEntries() {
  return QrEnumTable(static_cast<E*>(nullptr));
}

template <NamedEnum E>
constexpr std::size_t EnumCount() {
  return EnumEntries<E>().size();
}

template <NamedEnum E>
constexpr std::string_view EnumTypeName() {
  return QrEnumTypeName(static_cast<E*>(nullptr));
}

template <NamedEnum E>
constexpr auto EnumUnderlying(E e) {
  return static_cast<std::underlying_type_t<E>>(e);
}

// True when the value is a declared member (flag combinations are not members).
template <NamedEnum E>
constexpr bool IsDefined(E e) {
  for (const auto& entry : EnumEntries<E>())
    if (entry.value == e) return true;
  return false;
}

// The member's name, or "" for a value that is no member. Formatting prints undefined values as
// their number (see text.h).
template <NamedEnum E>
constexpr std::string_view EnumName(E e) {
  for (const auto& entry : EnumEntries<E>())
    if (entry.value == e) return entry.name;
  return {};
}

// Names only, exact case; numbers are refused. Use this for every outside input.
template <NamedEnum E>
constexpr std::optional<E> ParseEnumExact(std::string_view text) {
  for (const auto& entry : EnumEntries<E>())
    if (entry.name == text) return entry.value;
  return std::nullopt;
}

// Names only, ASCII case folded.
template <NamedEnum E>
constexpr std::optional<E> ParseEnumIgnoreCase(std::string_view text) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const auto& entry : EnumEntries<E>()) {
    if (entry.name.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < text.size() && same; ++i) same = lower(entry.name[i]) == lower(text[i]);
    if (same) return entry.value;
  }
  return std::nullopt;
}

}  // namespace engine
