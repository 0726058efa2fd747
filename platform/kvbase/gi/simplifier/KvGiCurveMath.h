// Small curve helpers shared by the conveyor nodes: the circle through three points and the number of chords that
// keeps an arc within a deviation.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

struct KvGiCircleThrough3 {
  KvGePoint3d center;
  double radius = 0.0;
  KvGeVector3d normal;        // so that first, second, third run counter-clockwise about it
  KvGeVector3d startVector;   // unit vector from the centre to the first point
  double sweepToThird = 0.0;  // counter-clockwise angle from the first to the third point, through the second
};

// False when the points are (nearly) collinear or coincide.
bool kvgiCircleThrough3(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                        KvGiCircleThrough3& circle);

// Chords for an arc of the given radius and sweep (radians) so that no chord's sagitta exceeds the deviation; at least
// minimum, at most kKvGiMaxArcSegments. A deviation of 0 or less uses 1/1000 of the radius.
constexpr uint32_t kKvGiMaxArcSegments = 4096;
uint32_t kvgiArcSegments(double radius, double sweep, double deviation, uint32_t minimum = 4);
