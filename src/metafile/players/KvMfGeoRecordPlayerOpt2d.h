// The record player of the optimized two-dimensional metafiler. Records hand it world points (three doubles
// each); it maps them to device pixels through the active transform of the metafiler's transform set and sends
// them, as 32-bit integer or double pixels, to the device's two-dimensional output. Integer pixels are the usual
// path; the double path is taken only where the scene may leave the 32-bit pixel range.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/ge/KvGePoint3d.h"
#include "pixels/render/KvddSurfaceRender.h"
#include "metafile/players/KvMfGeoRecordPlayer.h"
#include "util/KvVector.h"

class KvGePoint3d;
class KvddPixelOutput2d;
class KvMfTransformSet2d;
class KvMfViewAccess;
struct KvMfPlaySettings;

// How a polyline chooses its pixel path.
enum class KvMfClipMode : int32_t {
  kInteger = 0,    // every point maps into the 32-bit range
  kDouble = 1,     // pixel doubles, clipped by the output
  kUndecided = 2,  // the transform set's range flag decides, per call
};

class KvMfGeoRecordPlayerOpt2d : public KvMfGeoRecordPlayer {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoRecordPlayerOpt2d);
  KvMfGeoRecordPlayerOpt2d();
  ~KvMfGeoRecordPlayerOpt2d() override;

  void setEntityColor(const KvCmEntityColor& color) override;
  void setLineWeight(KvGiLineWeight lineWeight) override;
  void setTransparency(const KvCmTransparency& transparency) override;
  void setPlotStyle(const KvPsPlotStyleData& plotStyle) override;
  void setOutputTraits(const KvGiSubEntityTraitsData& traits) override;
  bool targetHighlighted() const override;

  // The device output; null while detached.
  KvddPixelOutput2d* output() const { return m_output; }
  void setOutput(KvddPixelOutput2d* output) { m_output = output; }
  // The view whose vectorization plays (or picks) the container.
  KvMfViewAccess* context() const { return m_context; }
  void setContext(KvMfViewAccess* context) { m_context = context; }
  // The host settings of the playing view's update; the defaults without a view.
  const KvMfPlaySettings& settings() const;
  const KvMfTransformSet2d* transforms() const { return m_transforms; }
  void setTransforms(const KvMfTransformSet2d* transforms) { m_transforms = transforms; }

  // The chord error for curves (index 0 circles, 1 other curves) in world units: what the output was given, else
  // what the playing view asks at the point, else 0.
  double curveDeviation(int32_t index, const KvGePoint3d& at) const;

  // Scratch pixels, grown to at least count and reused across calls.
  KvddPoint* intPoints(int32_t count);
  KvddPointD* doublePoints(int32_t count);

 private:
  KvddPixelOutput2d* m_output = nullptr;
  KvMfViewAccess* m_context = nullptr;
  const KvMfTransformSet2d* m_transforms = nullptr;
  KvVector<KvddPoint> m_intPoints{8};
  KvVector<KvddPointD, KvVectorSlots::kZeroFilled> m_doublePoints{8};
};

KvRxObject* kvMfCreateGeoRecordPlayerOpt2d();

// The player's output functions; points are world points.
void kvMfPlayPolylineOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t count, const KvGePoint3d* points,
                           KvMfClipMode mode);
void kvMfPlayPolygonOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t count, const KvGePoint3d* points);
void kvMfPlayPointsOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t count, const KvGePoint3d* points);
// Closed contours (counts[i] points each, following each other) filled as one area by the even-odd rule.
void kvMfPlayPolygonSetOpt2d(KvMfGeoRecordPlayerOpt2d& player, std::span<const KvGePoint3d> points,
                             std::span<const int32_t> counts);
// pairCount separate segments from 2 x pairCount points.
void kvMfPlaySegmentsOpt2d(KvMfGeoRecordPlayerOpt2d& player, int32_t pairCount, const KvGePoint3d* points);
