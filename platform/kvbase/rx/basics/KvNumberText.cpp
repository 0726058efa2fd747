/*
 * Formats doubles with snprintf and parses them with from_chars, adding the leading blanks, plus
 * sign and out-of-range results that from_chars does not handle itself.
 */
#include "kvbase/rx/basics/KvNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

KvAnsiString kvDToStr(double value, char format, int precision) {
  if (format != 'f' && format != 'e' && format != 'g')
    format = 'g';
  if (precision < 0)
    precision = 6;
  const char conversion[] = {'%', '.', '*', format, 0};
  char small[64];
  int n = std::snprintf(small, sizeof small, conversion, precision, value);
  if (n < 0)
    return {};
  // n leaves out the terminating zero, so 63 characters still fit here; 1e300 as 'f' with
  // precision 6 needs 308 and is formatted again below.
  if (static_cast<size_t>(n) < sizeof small)
    return KvAnsiString(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), conversion, precision, value);
  big.resize(static_cast<size_t>(n));
  return KvAnsiString(std::move(big));
}

double kvStrToD(const char* text, const char** end) {
  // Set before parsing, so each return of 0 for text without a number leaves end at the very
  // start, before any blanks.
  if (end)
    *end = text;
  if (!text)
    return 0;
  const char* at = text;
  while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\f' || *at == '\v')
    ++at;
  // from_chars takes no leading '+'.
  bool plus = *at == '+';
  const char* first = plus ? at + 1 : at;
  // Without this, "+-5" would be read as -5, since from_chars accepts the minus.
  if (plus && *first == '-')
    return 0;
  double value = 0;
  auto [ptr, error] = std::from_chars(first, first + std::strlen(first), value);
  if (ptr == first)
    return 0;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow and underflow; strtod would give +-HUGE_VAL or 0.
    bool negative = *first == '-';
    const char* digits = negative ? first + 1 : first;
    double probe = std::strtod(digits, nullptr);
    value = negative ? -probe : probe;
  }
  if (end)
    *end = ptr;
  return value;
}
