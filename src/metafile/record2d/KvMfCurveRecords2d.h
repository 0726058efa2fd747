// The two-dimensional records that decide at playback how to draw, because the right picture depends on the pixel
// scale: frames with grips and highlight outlines, circles and arcs sampled adaptively in pixel space (and clipped to
// the screen when huge), and ellipses.
#pragma once

#include <vector>

#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/ge/curves/KvGeCurve3d.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

// The frame flags.
enum KvMfFrameFlag : uint32_t {
  kKvMfFramePlain = 0x1,      // drawn only while the output is highlighted
  kKvMfFrameHighlight = 0x4,  // the outline in the highlight-frame colour
  kKvMfFrameGrips = 0x8,      // a grip circle at every vertex
};

class KvMfFrameRecord2d final : public KvMfGeometryRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kFrame; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // A frame picks by its outline whether or not it is drawn; the highlight frame is no geometry.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;

  uint32_t flags = 0;
};

class KvMfCircArcRecord2d final : public KvMfGeoRecord2d {
 public:
  explicit KvMfCircArcRecord2d(const KvGeCircArc3d& arc);
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kCircArc; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;

  KvGeCircArc3d curve;
  // Filled from the curve at creation; an arc without extents gets those of its first sampling.
  mutable KvMfExtents2d extents;
  // The circle deviation (world units) of the last playback.
  mutable double deviation = 0.0;
  mutable KvGeVector3d projectionDirection;
  mutable KvGeVector3d viewDirection;
};

class KvMfEllipseRecord2d final : public KvMfGeoRecord2d {
 public:
  explicit KvMfEllipseRecord2d(const KvGeEllipArc3d& arc);
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kEllipse; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;

  KvGeEllipArc3d curve;
  mutable double deviation = 0.0;
  // The first two and the last two of five samples taken at creation.
  KvGePoint3d keyPoints[4];
};

// The number of segments for an arc of the given sweep (radians) at a deviation relative to the radius: a
// multiple of 4, at least 4 for a positive sweep, at most 36000 steps for a full circle.
int32_t kvMfArcSegmentCount(double relativeDeviation, double sweep);

// Integer pixel pieces of a huge circle clipped to the screen.
using KvMfPixelPieces = std::vector<std::vector<KvddPoint>>;

// Samples a circle or arc for playback: the world points (count in count), or, for a circle so large that it is
// clipped to the screen first, nothing and the pixel pieces. Null for a degenerate curve.
const KvGePoint3d* kvMfSampleCircArc(const KvMfCircArcRecord2d& record, const KvMfTransformSet2d* set,
                                     KvMfPixelPieces& pieces, int32_t& count);
// Clips a circle or arc, mapped to pixels by toPixels, to the rectangle and samples the visible pieces as integer
// pixels; false when it misses the rectangle or crosses none of its edges.
bool kvMfClipCurveToRect(const KvGeCircArc3d& curve, const KvGeMatrix3d& toPixels, const KvMfScreenBounds& bounds,
                         KvMfPixelPieces& pieces, double relativeDeviation);
// Samples an ellipse for playback; four identical key pixels give the key points (a dot).
const KvGePoint3d* kvMfSampleEllipse(const KvMfEllipseRecord2d& record, const KvMfTransformSet2d* set, int32_t& count);
