// What the host keeps for the furniture of its view windows: the interface colours (cursor, grid elements, the
// backgrounds of the colour contexts and their blend), the UCS icon settings, and the cursor settings of the
// current document (crosshair size, tripod flags and labels, snap state). All colour words are 0x00BBGGRR.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

// The colour contexts of the interface colours: the kind of window being drawn.
enum class CJnColorContext : int32_t { kModelSpace = 0, kPaperSpace = 1, kBlockEditor = 4 };

// The interface elements whose colour the host keeps per context.
enum class CJnInterfaceElement : int32_t {
  kBackground = 0,
  kCrosshair = 2,  // the cursor, and the dots of a dotted grid
  kGridMajor = 3,
  kGridMinor = 4,
  kGridAxis = 5,
  // The navigation cube.
  kNaviCubeFace = 40,
  kNaviCubeEdge = 41,
  kNaviCubeCorner = 42,
  kNaviCubeRing = 43,  // the compass ring and the arrows
  kNaviCubeLabel = 44,
};

class CJnInterfaceColors {
 public:
  CJnInterfaceColors();

  // The colour of an element in a context; tint answers 1 when the host tints the element by axis (X reddish, Y
  // greenish), else 0. An element the host keeps nothing for is white, untinted.
  uint32_t elementColor(int32_t context, int32_t element, int32_t& tint) const;
  void setElementColor(int32_t context, int32_t element, uint32_t color, int32_t tint);
  // The background of a context (the display colours' background of that kind of view).
  uint32_t background(int32_t context) const;
  // The context the host draws in now; the argument is unused (0).
  int32_t currentContext(int32_t) const { return m_currentContext; }
  void setCurrentContext(int32_t context) { m_currentContext = context; }
  // Mixes p percent of c with 100 - p percent of d, byte by byte (p clamped to 0..100).
  static uint32_t blend(int32_t percent, uint32_t c, uint32_t d);
  // A colour faded to p percent over the current context's background.
  uint32_t faded(uint32_t color, int32_t percent) const;

 private:
  struct Entry {
    uint32_t color;
    int32_t tint;
  };
  std::map<std::pair<int32_t, int32_t>, Entry> m_elements;
  int32_t m_currentContext = 0;
};

// The six values of the UCS icon's settings, in the order the icon keeps them.
struct CJnUcsIconValues {
  uint32_t modelColorIndex = 7;
  uint32_t paperColorIndex = 7;
  uint32_t style3d = 1;
  uint32_t lineWidth = 1;
  // 0: the icon's standard size (any value outside 5..95 is).
  uint32_t sizePercent = 0;
  uint32_t singleColor = 0;
};

class CJnUcsIconSettings {
 public:
  // Writes the six values in one piece.
  void fill(CJnUcsIconValues& values) const { values = m_values; }
  CJnUcsIconValues& values() { return m_values; }

 private:
  CJnUcsIconValues m_values;
};

// The cursor settings of a document.
enum CJnCursorTipFlag : uint32_t { kCursorTipUnevenZ = 0x1, kCursorTipLabels = 0x2 };
enum class CJnAxisLabelMode : int16_t { kXYZ = 0, kENZ = 1, kCustom = 2 };

struct CJnCursorSettings {
  // Arm length of the crosshair in percent of the screen; 100 reaches beyond its edges.
  int16_t crosshairSize = 5;
  uint32_t tipFlags = 0;
  int16_t labelMode = static_cast<int16_t>(CJnAxisLabelMode::kXYZ);
  std::array<std::wstring, 3> customLabels{L"X", L"Y", L"Z"};
  // Whether object snap runs in the document's view (the aperture box shows only then).
  bool snapOn = false;
};
