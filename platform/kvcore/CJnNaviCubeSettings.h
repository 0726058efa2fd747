// What the host keeps for the navigation cube: the cube settings of a document (each a 16-bit value, with the
// defaults of a new drawing) and the profile, whose section "General" holds the user's cube switches as 32-bit
// integers.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The screen corner the cube sits in.
enum class CJnNaviCubeCorner : int16_t { kTopRight = 0, kTopLeft = 1, kBottomRight = 2, kBottomLeft = 3 };

// The three-step sizes of the bevel, the face labels and the compass ring: small, standard (any other value), large.
enum class CJnNaviCubeStep : int16_t { kSmall = 1, kStandard = 2, kLarge = 3 };

struct CJnNaviCubeSettings {
  // 0: the cube is neither drawn nor hit-tested.
  int16_t shown = 1;
  int16_t corner = static_cast<int16_t>(CJnNaviCubeCorner::kTopRight);
  // Scales every size of the cube: 100 draws it 1.5 times the base size.
  int16_t sizePercent = 100;
  // Opacity of the cube, compass and arrows while the cursor is away from the cube.
  int16_t inactiveOpacityPercent = 50;
  // 1: the cube turns with the viewport's UCS instead of the world.
  int16_t followUcs = 0;
  int16_t bevel = static_cast<int16_t>(CJnNaviCubeStep::kStandard);
  int16_t labelSize = static_cast<int16_t>(CJnNaviCubeStep::kStandard);
  int16_t ringWidth = static_cast<int16_t>(CJnNaviCubeStep::kStandard);
};

// The host's profile: integer values by section and key. A value never written reads as the caller's default.
class CJnProfile {
 public:
  int32_t readInt(const std::wstring& section, const std::wstring& key, int32_t defaultValue) const;
  void writeInt(const std::wstring& section, const std::wstring& key, int32_t value);
  void clear() { m_values.clear(); }

 private:
  std::map<std::pair<std::wstring, std::wstring>, int32_t> m_values;
};

// The profile section and the keys of the cube's switches (each on by default).
inline constexpr const wchar_t* kCJnProfileGeneral = L"General";
inline constexpr const wchar_t* kCJnNcDrawCompass = L"KvNcDrawCompass";
inline constexpr const wchar_t* kCJnNcDrawUcsMenu = L"KvNcDrawUCSMenu";
inline constexpr const wchar_t* kCJnNcZoomToFitScene = L"KvNcZoomToFitScene";
