// The interface colours with the defaults of a fresh installation: a white cursor, grey grid lines and axis lines
// tinted by axis, in every context.
#include "kvcore/CJnDecorationSettings.h"

#include <algorithm>

#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMajorGrey = 0x5A5A5A;
constexpr uint32_t kMinorGrey = 0x3C3C3C;
// The cube: light faces, darker bevels, a mid-grey ring and dark labels.
constexpr uint32_t kCubeFace = 0xE6E1DC;
constexpr uint32_t kCubeEdge = 0xC4BCB4;
// Colour words carry red in the low byte, so 0xA89E94 is red 0x94, green 0x9E, blue 0xA8.
constexpr uint32_t kCubeCorner = 0xA89E94;
constexpr uint32_t kCubeRing = 0x8C847C;
constexpr uint32_t kCubeLabel = 0x302820;

}  // namespace

// Gives the three contexts the same starting table. The background gets no entry here, because
// elementColor() takes it from the display colours.
CJnInterfaceColors::CJnInterfaceColors() {
  for (const auto context :
       {CJnColorContext::kModelSpace, CJnColorContext::kPaperSpace, CJnColorContext::kBlockEditor}) {
    const auto c = static_cast<int32_t>(context);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kCrosshair), kWhite, 0);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kGridMajor), kMajorGrey, 0);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kGridMinor), kMinorGrey, 0);
    // The axis lines are stored as plain white with tint 1, which leaves the reddish or greenish
    // tone to whoever draws them.
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kGridAxis), kWhite, 1);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kNaviCubeFace), kCubeFace, 0);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kNaviCubeEdge), kCubeEdge, 0);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kNaviCubeCorner), kCubeCorner, 0);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kNaviCubeRing), kCubeRing, 0);
    setElementColor(c, static_cast<int32_t>(CJnInterfaceElement::kNaviCubeLabel), kCubeLabel, 0);
  }
}

uint32_t CJnInterfaceColors::elementColor(int32_t context, int32_t element, int32_t& tint) const {
  // Answered before the map is searched, so an entry stored for kBackground through
  // setElementColor() is never read back.
  if (element == static_cast<int32_t>(CJnInterfaceElement::kBackground)) {
    tint = 0;
    return background(context);
  }
  const auto found = m_elements.find({context, element});
  if (found == m_elements.end()) {
    tint = 0;
    return kWhite;
  }
  tint = found->second.tint;
  return found->second.color;
}

void CJnInterfaceColors::setElementColor(int32_t context, int32_t element, uint32_t color, int32_t tint) {
  // Overwrites an earlier entry for the same pair; the mask drops the top byte, so stored colours
  // compare equal whatever it held.
  m_elements[{context, element}] = {color & 0xFFFFFFu, tint};
}

uint32_t CJnInterfaceColors::background(int32_t context) const {
  // Context numbers serve directly as the display colours' element numbers (0, 1 and 4 in both
  // enums). The colour is read at each call, so a changed background takes effect without updating
  // this object.
  return CJnSystem::instance()->displayColors()->backgroundColor(context) & 0xFFFFFFu;
}

uint32_t CJnInterfaceColors::blend(int32_t percent, uint32_t c, uint32_t d) {
  // Clamping keeps 100 - p from wrapping round in unsigned arithmetic.
  const uint32_t p = static_cast<uint32_t>(std::clamp(percent, 0, 100));
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t a = (c >> shift) & 0xFF;
    const uint32_t b = (d >> shift) & 0xFF;
    // Adding 50 before the division rounds to the nearest value: 25 percent of 0xFF over 0x00
    // gives (6375 + 50) / 100 = 64. A result never exceeds 255, so no byte spills into its
    // neighbour.
    out |= ((a * p + b * (100 - p) + 50) / 100) << shift;
  }
  return out;
}

uint32_t CJnInterfaceColors::faded(uint32_t color, int32_t percent) const {
  // The outcome depends on the last setCurrentContext(): the same colour fades towards black in
  // model space and towards white in paper space with the default backgrounds.
  return blend(percent, color, background(m_currentContext));
}
