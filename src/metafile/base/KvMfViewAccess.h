// What a metafiler asks of the view it records for and plays into. The classic vectorize view implements it; the
// metafile layer knows no view class above the base library's, so every view-side value it needs comes through here.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "metafile/base/KvMfPlaySettings.h"

class KvGeExtents3d;
class KvGiConveyorContext;
class KvGiConveyorGeometry;
class KvGsBaseVectorizeView;
class KvddPixelOutput2d;

// Bits of the view's vectorization state word that choose the play mode of cached metafiles: while the device draws
// a transient in two passes it sets one of them.
enum KvMfViewStateBit : uint32_t {
  kKvMfViewFillPass = 0x40,   // play only trait records, solid fills and raster images
  kKvMfViewOtherPass = 0x80,  // play everything else
};

// The view's quick world-to-pixel map, valid while the view draws: either a scale and offset per axis
// (axis-aligned views) or the x and y rows of a matrix.
struct KvMfFastTransform {
  bool valid = false;
  bool axisAligned = false;  // true: the linear map; false: the matrix
  double scaleX = 1.0;
  double scaleY = 1.0;
  double originX = 0.0;
  double originY = 0.0;
  KvGeMatrix3d worldToScreen;
};

class KvMfViewAccess {
 public:
  virtual ~KvMfViewAccess() = default;

  // The base-library view: matrices (world-to-eye, eye-to-screen, world-to-device), screen rectangle, extents,
  // deviation.
  virtual KvGsBaseVectorizeView& metafileView() = 0;
  // The draw context of the view's conveyor, handed to the metafiler's processor; null outside a vectorization.
  virtual KvGiConveyorContext* conveyorDrawContext() = 0;
  // The view's vectorization state word (KvMfViewStateBit).
  virtual uint32_t vectorizationState() const = 0;
  // The world-to-eye matrix of the cached view-state record (the view as it was when its cache was regenerated).
  virtual KvGeMatrix3d cachedWorldToEye() const = 0;
  // The visible rectangle of the cached view-state record, in eye coordinates (z = 0).
  virtual void cachedViewRect(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const = 0;
  // The fast-transform block of the view's current state; null when the view keeps none.
  virtual const KvMfFastTransform* fastTransform() const = 0;
  // The device's current output geometry (a KvGiBaseGeometry on the classic devices); null when there is none.
  virtual KvGiConveyorGeometry* outputGeometry() = 0;
  // The device-pixel face of that output geometry, which two-dimensional records play into; null when it takes world
  // coordinates or there is none.
  virtual KvddPixelOutput2d* pixelOutput() { return nullptr; }
  // The world extents of what the view shows, from which a metafiler judges whether pixels may leave the 32-bit
  // range; false when unknown. By default the bounds of the view's root drawables.
  virtual bool sceneExtents(KvGeExtents3d& extents);
  // The view's extra output transform, when one is switched on.
  virtual bool extraOutputTransform(KvGeMatrix3d& transform) const { return false; }

  // The host settings that records read while they play, as the view took them for its running update.
  const KvMfPlaySettings& playSettings() const { return m_playSettings; }
  void setPlaySettings(const KvMfPlaySettings& settings) { m_playSettings = settings; }

 private:
  KvMfPlaySettings m_playSettings;
};
