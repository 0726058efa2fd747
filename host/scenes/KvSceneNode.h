// A value of a scene file together with its place in the file (a JSON pointer), and the typed readers through which
// every scene value is read. Each reader rejects what a drawing cannot hold (a wrong type, a non-finite or absurd
// number, a member that no reader knows) with a KvSceneError that names the file and the place.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

// Bounds that no sensible drawing exceeds: coordinates and lengths in drawing units, counts of generated items.
constexpr double kSceneMaxCoordinate = 1.0e9;
constexpr double kSceneMinLength = 1.0e-9;

class KvSceneNode {
 public:
  KvSceneNode(const nlohmann::json& value, std::string place, const std::string& file);

  const nlohmann::json& json() const { return *m_value; }
  const std::string& place() const { return m_place; }
  const std::string& file() const { return *m_file; }

  // Members of an object. at() requires the member; find() answers nothing when it is absent.
  KvSceneNode at(std::string_view key) const;
  std::optional<KvSceneNode> find(std::string_view key) const;
  bool has(std::string_view key) const;
  // Rejects every member whose name is not in the list (a misspelt key would otherwise be ignored silently).
  void allowOnly(std::initializer_list<std::string_view> common,
                 std::initializer_list<std::string_view> own = {}) const;

  // Elements of an array; size() requires an array.
  std::size_t size() const;
  KvSceneNode operator[](std::size_t index) const;

  bool isString() const { return m_value->is_string(); }
  bool isNumber() const { return m_value->is_number(); }
  bool isArray() const { return m_value->is_array(); }
  bool isObject() const { return m_value->is_object(); }

  // A finite number within [low, high].
  double number(double low, double high) const;
  // A coordinate: finite and within +-kSceneMaxCoordinate.
  double coordinate() const { return number(-kSceneMaxCoordinate, kSceneMaxCoordinate); }
  // A strictly positive length up to kSceneMaxCoordinate.
  double length() const;
  // An angle in degrees, answered in radians.
  double angle() const;
  int integer(int low, int high) const;
  bool boolean() const;
  std::string string() const;
  // [x, y] or [x, y, z]; z defaults to 0.
  KvGePoint3d point() const;
  KvGeVector3d vector() const;
  // A vector that is not zero.
  KvGeVector3d direction() const;

  // The member's value, or the fallback when the member is absent.
  double number(std::string_view key, double fallback, double low, double high) const;
  double angle(std::string_view key, double fallbackDegrees) const;
  int integer(std::string_view key, int fallback, int low, int high) const;
  bool boolean(std::string_view key, bool fallback) const;
  std::string string(std::string_view key, std::string fallback) const;
  KvGePoint3d point(std::string_view key, KvGePoint3d fallback) const;

  [[noreturn]] void fail(std::string_view message) const;

 private:
  [[noreturn]] void failType(std::string_view wanted) const;

  const nlohmann::json* m_value;
  std::string m_place;
  const std::string* m_file;  // owned by the reader, which outlives every node
};
