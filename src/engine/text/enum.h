#pragma once
// Enums with name tables. Declare the members once as an X-macro list, then:
//
//   #define QR_ESTAT(X) X(MaxHealth, 0) X(HealthRegen, 1) ...
//   QR_ENUM(EStat, int32_t, QR_ESTAT)
//
// which yields `enum class EStat : int32_t {...}` plus the name table that EnumName, EnumValues and
// the three enum parsers below read. Flag enums add QR_ENUM_FLAGS(EMap) for | & ^ ~.
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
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
  inline constexpr bool HasFlag(Name a, Name b) { return (a & b) == b; }                     \
  [[maybe_unused]] inline constexpr bool QrEnumIsFlags(Name*) { return true; }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { QrEnumTable(static_cast<E*>(nullptr)); };

// Enums declared with QR_ENUM_FLAGS: they format as "A, B" and parse comma lists.
template <class E>
concept FlagsEnum = NamedEnum<E> && requires { QrEnumIsFlags(static_cast<E*>(nullptr)); };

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

namespace enum_detail {
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
constexpr std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}
constexpr char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool SameName(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ignoreCase ? Lower(a[i]) != Lower(b[i]) : a[i] != b[i]) return false;
  return true;
}
}  // namespace enum_detail

// The permissive rule for trusted text only (debug consoles, old save fields): surrounding spaces,
// a member name, a comma list of names OR-ed together, or any number in the underlying type's
// range, defined or not. Outside input uses ParseEnumExact instead.
template <NamedEnum E>
std::optional<E> ParseEnumLenient(std::string_view text, bool ignoreCase = false) {
  using U = std::underlying_type_t<E>;
  text = enum_detail::Trim(text);
  if (text.empty()) return std::nullopt;
  char c0 = text.front();
  if ((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '+') {
    std::string_view digits = text;
    if (c0 == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    // Parse wide, then range-check, so "-1" works for signed and fails for unsigned types.
    if constexpr (std::is_signed_v<U>) {
      long long v = 0;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
      if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
      if (v < static_cast<long long>(std::numeric_limits<U>::min()) ||
          v > static_cast<long long>(std::numeric_limits<U>::max()))
        return std::nullopt;
      return static_cast<E>(static_cast<U>(v));
    } else {
      unsigned long long v = 0;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
      if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
      if (v > static_cast<unsigned long long>(std::numeric_limits<U>::max())) return std::nullopt;
      return static_cast<E>(static_cast<U>(v));
    }
  }
  U bits = 0;
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view part = enum_detail::Trim(text.substr(0, comma));
    bool found = false;
    for (const auto& entry : EnumEntries<E>()) {
      if (enum_detail::SameName(entry.name, part, ignoreCase)) {
        bits = static_cast<U>(bits | static_cast<U>(entry.value));
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return static_cast<E>(bits);
}

// The display text of any value: the member name; for flag enums a combination as "A, B" (ascending
// member values, "None"-style zero member for 0); otherwise the number. Mirrors what Format prints.
template <NamedEnum E>
std::string EnumToString(E e) {
  using U = std::underlying_type_t<E>;
  auto name = EnumName(e);
  if (!name.empty()) return std::string(name);
  if constexpr (FlagsEnum<E>) {
    using UU = std::make_unsigned_t<U>;
    UU rest = static_cast<UU>(static_cast<U>(e));
    if (rest != 0) {
      // Collect the single-member bits, largest first, so a member covering several bits wins.
      constexpr auto entries = EnumEntries<E>();
      std::array<bool, entries.size()> used{};
      UU remaining = rest;
      for (std::size_t pass = 0; pass < entries.size() && remaining != 0; ++pass) {
        std::size_t best = entries.size();
        for (std::size_t i = 0; i < entries.size(); ++i) {
          UU v = static_cast<UU>(static_cast<U>(entries[i].value));
          if (used[i] || v == 0 || (v & rest) != v || (v & remaining) == 0) continue;
          if (best == entries.size() || v > static_cast<UU>(static_cast<U>(entries[best].value))) best = i;
        }
        if (best == entries.size()) break;
        used[best] = true;
        remaining = static_cast<UU>(remaining & ~static_cast<UU>(static_cast<U>(entries[best].value)));
      }
      if (remaining == 0) {
        // Ascending order of value.
        std::string out;
        UU last = 0;
        bool any = false;
        for (std::size_t n = 0; n < entries.size(); ++n) {
          std::size_t pick = entries.size();
          for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!used[i]) continue;
            UU v = static_cast<UU>(static_cast<U>(entries[i].value));
            if (any && v <= last) continue;
            if (pick == entries.size() || v < static_cast<UU>(static_cast<U>(entries[pick].value))) pick = i;
          }
          if (pick == entries.size()) break;
          if (any) out += ", ";
          out += entries[pick].name;
          last = static_cast<UU>(static_cast<U>(entries[pick].value));
          any = true;
        }
        return out;
      }
    }
  }
  if constexpr (std::is_signed_v<U>) return std::to_string(static_cast<long long>(static_cast<U>(e)));
  else return std::to_string(static_cast<unsigned long long>(static_cast<U>(e)));
}

}  // namespace engine
