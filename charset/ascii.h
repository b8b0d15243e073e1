// The ASCII character classes and case folds, whatever the locale: a-z and
// A-Z are the only letters, 0-9 the only digits; every other byte (128-255
// too) is none of them and folds to itself. Works on char, unsigned char and
// int alike (a key's code, a byte of a line).
//
// A freestanding header: it includes only the standard library, and every
// layer may include it, the domain too (cmake/Layers.cmake).
#pragma once

#include <concepts>
#include <string_view>

namespace ascii {

template <std::integral C>
constexpr bool is_digit(C c) {
  return c >= '0' && c <= '9';
}

template <std::integral C>
constexpr bool is_upper(C c) {
  return c >= 'A' && c <= 'Z';
}

template <std::integral C>
constexpr bool is_lower(C c) {
  return c >= 'a' && c <= 'z';
}

template <std::integral C>
constexpr bool is_alpha(C c) {
  return is_upper(c) || is_lower(c);
}

template <std::integral C>
constexpr bool is_alnum(C c) {
  return is_alpha(c) || is_digit(c);
}

// The printable characters, 32 (blank) to 126 (~).
template <std::integral C>
constexpr bool is_printable(C c) {
  return c >= ' ' && c <= '~';
}

template <std::integral C>
constexpr C to_upper(C c) {
  return is_lower(c) ? static_cast<C>(c - 'a' + 'A') : c;
}

template <std::integral C>
constexpr C to_lower(C c) {
  return is_upper(c) ? static_cast<C>(c - 'A' + 'a') : c;
}

// The same text in any case (a-z and A-Z alike; every other byte as it is),
// as the old platform compares device and command names.
constexpr bool equal_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  }
  return true;
}

}  // namespace ascii
