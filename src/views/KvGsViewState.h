// The camera of a classic view captured at one moment: the record that the view keeps of its last regeneration (the
// camera its cached metafiles were recorded for) and the record it captures at the start of every vectorization.
// The two-dimensional metafile reads the current record as its fast transform from world coordinates to device
// pixels, and takes the cached record's world-to-eye matrix as the matrix of its cache.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvGsViewImpl;

struct KvGsViewState {
  bool valid = false;
  const KvGsViewImpl* owner = nullptr;
  KvGePoint3d target;
  KvGePoint3d position;
  KvGeVector3d upVector;
  // The eye Y axis in world coordinates: the screen's up direction.
  KvGeVector3d yAxis;
  // Device pixels per world unit at the target, in x and y.
  KvGePoint2d pixelDensity;
  double fieldWidth = 0.0;
  double fieldHeight = 0.0;
  bool perspective = false;
  double lensLength = 0.0;
  KvGeMatrix3d worldToEye;
  KvGeMatrix3d eyeToScreen;
  // eyeToScreen x worldToEye: world coordinates to device pixels.
  KvGeMatrix3d worldToScreen;
  // worldToScreen is a uniform axis-aligned scale plus a translation: points then map by x' = scale.x x + origin.x,
  // y' = scale.y y + origin.y.
  int32_t axisAligned = 0;
  KvGeVector3d scale;
  KvGePoint3d origin;
};
