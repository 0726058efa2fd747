/*
 * Reads JSON values through nodes that carry their own place, so that any failure can name the
 * file and the member. Navigation by key or index makes a child node with a longer pointer; the
 * typed readers check type first, then range, and throw through fail() on the first violation. The
 * readers that take a key build on find() and the keyless readers, so a member that is present is
 * always checked and only an absent one yields the fallback. Nodes point into the JSON tree and at
 * the file name without owning them, so both must outlive every node.
 */
#include "KvSceneNode.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "KvSceneError.h"

namespace {

// Escapes a member name for a JSON pointer ("~" and "/" have meanings there).
std::string pointerToken(std::string_view key) {
  std::string token;
  // Escaping character by character keeps the "~" of an inserted "~1" from being escaped again:
  // "a/b~c" becomes "a~1b~0c".
  for (char c : key) {
    if (c == '~')
      token += "~0";
    else if (c == '/')
      token += "~1";
    else
      token += c;
  }
  return token;
}

// The shortest text that reads back as the same number, so that a message never rounds a value onto its bound.
std::string formatNumber(double value) {
  // The shortest form of a double takes at most 24 characters, so 32 always suffice. to_chars
  // writes no terminator, hence the explicit end.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

// Keeps the addresses of value and file, so neither may be a temporary.
KvSceneNode::KvSceneNode(const nlohmann::json& value, std::string place, const std::string& file)
    : m_value(&value), m_place(std::move(place)), m_file(&file) {}

// The root has an empty place and is shown as "/".
void KvSceneNode::fail(std::string_view message) const {
  throw KvSceneError(*m_file + ": " + (m_place.empty() ? std::string("/") : m_place) + ": " + std::string(message));
}

void KvSceneNode::failType(std::string_view wanted) const {
  fail("expected " + std::string(wanted) + ", found " + std::string(m_value->type_name()));
}

// A missing member is reported at the place of the object that lacks it, as the member has no
// place of its own.
KvSceneNode KvSceneNode::at(std::string_view key) const {
  if (!m_value->is_object())
    failType("an object");
  auto it = m_value->find(key);
  if (it == m_value->end())
    fail("missing \"" + std::string(key) + "\"");
  return KvSceneNode(*it, m_place + "/" + pointerToken(key), *m_file);
}

// Absent means that the key is not there. A member written as null is found, and the typed reader
// then refuses it. A value that is no object is an error, not an empty answer.
std::optional<KvSceneNode> KvSceneNode::find(std::string_view key) const {
  if (!m_value->is_object())
    failType("an object");
  auto it = m_value->find(key);
  if (it == m_value->end())
    return std::nullopt;
  return KvSceneNode(*it, m_place + "/" + pointerToken(key), *m_file);
}

// Unlike find(), answers false for a value that is not an object, so it can probe entries that are
// not validated yet.
bool KvSceneNode::has(std::string_view key) const {
  return m_value->is_object() && m_value->contains(key);
}

// The two lists count as one, so a caller can pass shared members apart from its own. The error is
// placed at the unknown member.
void KvSceneNode::allowOnly(std::initializer_list<std::string_view> common,
                            std::initializer_list<std::string_view> own) const {
  if (!m_value->is_object())
    failType("an object");
  for (const auto& item : m_value->items()) {
    bool known = false;
    for (std::string_view key : common)
      known = known || key == item.key();
    for (std::string_view key : own)
      known = known || key == item.key();
    if (!known)
      KvSceneNode(item.value(), m_place + "/" + pointerToken(item.key()), *m_file).fail("unknown member");
  }
}

std::size_t KvSceneNode::size() const {
  if (!m_value->is_array())
    failType("an array");
  return m_value->size();
}

KvSceneNode KvSceneNode::operator[](std::size_t index) const {
  if (!m_value->is_array())
    failType("an array");
  // The const element access of the JSON library does not check its index, so the bound is tested
  // here.
  if (index >= m_value->size())
    fail("missing element " + std::to_string(index));
  return KvSceneNode((*m_value)[index], m_place + "/" + std::to_string(index), *m_file);
}

// Accepts integers as well as fractions. Both bounds are inclusive.
double KvSceneNode::number(double low, double high) const {
  if (!m_value->is_number())
    failType("a number");
  const double value = m_value->get<double>();
  // JSON has no literal for infinity, but an integer or exponent too large for a double reads as one.
  if (!std::isfinite(value))
    fail("the number is not finite");
  if (value < low || value > high)
    fail("the number " + formatNumber(value) + " lies outside [" + formatNumber(low) + ", " + formatNumber(high) +
         "]");
  return value;
}

// The lower bound passed on is negative on purpose: a length of 0 or -5 gets through number() and
// meets the clearer message about a positive length.
double KvSceneNode::length() const {
  const double value = number(-kSceneMaxCoordinate, kSceneMaxCoordinate);
  if (value < kSceneMinLength)
    fail("expected a positive length, found " + formatNumber(value));
  return value;
}

// Allows up to 100 full turns either way; 90 becomes pi/2.
double KvSceneNode::angle() const {
  constexpr double kMaxDegrees = 36000.0;
  return number(-kMaxDegrees, kMaxDegrees) * std::numbers::pi / 180.0;
}

// Takes only numbers written as integers: 3.0 is refused, although its value is whole.
int KvSceneNode::integer(int low, int high) const {
  if (!m_value->is_number_integer())
    failType("an integer");
  // Read as 64 bits first, so that a huge integer is reported as out of range instead of wrapping.
  const bool isUnsigned = m_value->is_number_unsigned();
  // An unsigned value above high is replaced by high + 1, which fails the check below. With high
  // 255, 18446744073709551615 becomes 256 instead of wrapping to -1, and the message prints the
  // original through dump().
  const long long value = isUnsigned && m_value->get<unsigned long long>() > static_cast<unsigned long long>(high)
                              ? static_cast<long long>(high) + 1
                              : m_value->get<long long>();
  if (value < low || value > high)
    fail("the integer " + m_value->dump() + " lies outside [" + std::to_string(low) + ", " + std::to_string(high) +
         "]");
  return static_cast<int>(value);
}

bool KvSceneNode::boolean() const {
  if (!m_value->is_boolean())
    failType("true or false");
  return m_value->get<bool>();
}

std::string KvSceneNode::string() const {
  if (!m_value->is_string())
    failType("a string");
  std::string text = m_value->get<std::string>();
  // A NUL would end the text wherever it is handed on as a C string, and drop the rest without a word.
  if (text.find('\0') != std::string::npos)
    fail("a string must not hold a NUL character");
  return text;
}

KvGePoint3d KvSceneNode::point() const {
  const std::size_t n = size();
  if (n != 2 && n != 3)
    fail("expected a point [x, y] or [x, y, z]");
  return KvGePoint3d((*this)[0].coordinate(), (*this)[1].coordinate(), n == 3 ? (*this)[2].coordinate() : 0.0);
}

KvGeVector3d KvSceneNode::vector() const {
  const KvGePoint3d p = point();
  return KvGeVector3d(p.x, p.y, p.z);
}

// The vector is returned with its given length, not normalised.
KvGeVector3d KvSceneNode::direction() const {
  const KvGeVector3d v = vector();
  if (v.length() < kSceneMinLength)
    fail("expected a direction, found a zero vector");
  return v;
}

// The fallback is returned without a range check, so callers must choose one that they can use.
double KvSceneNode::number(std::string_view key, double fallback, double low, double high) const {
  const auto node = find(key);
  return node ? node->number(low, high) : fallback;
}

double KvSceneNode::angle(std::string_view key, double fallbackDegrees) const {
  const auto node = find(key);
  // The fallback is converted here, so callers state it in degrees, just as the scene does.
  return node ? node->angle() : fallbackDegrees * std::numbers::pi / 180.0;
}

int KvSceneNode::integer(std::string_view key, int fallback, int low, int high) const {
  const auto node = find(key);
  return node ? node->integer(low, high) : fallback;
}

bool KvSceneNode::boolean(std::string_view key, bool fallback) const {
  const auto node = find(key);
  return node ? node->boolean() : fallback;
}

std::string KvSceneNode::string(std::string_view key, std::string fallback) const {
  const auto node = find(key);
  return node ? node->string() : std::move(fallback);
}

KvGePoint3d KvSceneNode::point(std::string_view key, KvGePoint3d fallback) const {
  const auto node = find(key);
  return node ? node->point() : fallback;
}
