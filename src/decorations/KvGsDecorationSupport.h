// What the decorations share: the viewport object of the viewport being drawn with its viewport data, the
// viewport's field in eye coordinates, and colour words.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvdb/KvDbObject.h"

class KvDbAbstractViewportData;
class KvGeExtents3d;
class KvGiViewportDraw;
class KvGsView;
class KvGiViewport;
class KvGsViewImpl;
struct KvDbViewParams;

// The viewport object of a viewport id, opened for read, with its viewport-data extension. Empty when the id is
// null, opens nothing or the object's class has no extension; an extension of another class raises
// KvError_NotThatKindOfClass (the object is released first).
struct KvGsOpenViewport {
  KvDbObjectPtr object;
  KvDbAbstractViewportData* data = nullptr;

  static KvGsOpenViewport open(KvGiObjectId viewportId);
  explicit operator bool() const { return object && data; }
  const KvDbViewParams& params() const;
};

// The viewport's field, lower-left and upper-right, in eye coordinates; false when the viewport cannot map eye
// coordinates to its device.
bool kvgsViewportEyeCorners(const KvGiViewport& viewport, KvGePoint2d& lowerLeft, KvGePoint2d& upperRight);
bool kvgsViewEyeCorners(const KvGsViewImpl& view, KvGePoint2d& lowerLeft, KvGePoint2d& upperRight);

// The viewport draw of a classic view's vectorizer, through which a decoration asks about the view's viewport
// outside a draw; null for a null view or one that is no classic view.
KvGiViewportDraw* viewportDrawOfView(KvGsView* view);
// The world extents of the scene the view shows (its models' drawn extents, else the drawing's); the empty box
// (minimum 1e20, maximum -1e20) for a null view or one that is no classic view. Answers the box.
KvGeExtents3d& sceneExtentsOfView(KvGeExtents3d& box, KvGsView* view);

// Colour words: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr uint32_t kvgsColorWord(uint32_t rgb, uint8_t alpha) { return (rgb & 0xFFFFFFu) | uint32_t(alpha) << 24; }
constexpr uint8_t kvgsWordRed(uint32_t word) { return uint8_t(word); }
constexpr uint8_t kvgsWordGreen(uint32_t word) { return uint8_t(word >> 8); }
constexpr uint8_t kvgsWordBlue(uint32_t word) { return uint8_t(word >> 16); }
constexpr uint8_t kvgsWordAlpha(uint32_t word) { return uint8_t(word >> 24); }
