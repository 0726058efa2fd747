/*
 * Plays, picks and streams the records for polylines, polygons, segment lists and single lines,
 * handing their points to the shared drawing routines. Records with extents first try to collapse
 * to a dot, and their select repeats that test at the same level so that a pick agrees with what
 * is drawn. Solid fills go through playSolidFill, which changes the output's highlight and text
 * colour for the length of one draw and restores them through scoped objects. Flat lines store no
 * z and rebuild full points whenever they are played, picked or written.
 */
#include "metafile/record2d/KvMfGeometryRecords2d.h"

#include <bit>
#include <cstdint>
#include <optional>

#include "pixels/render/KvddPixelOutput2d.h"
#include "metafile/base/KvMfPlaySettings.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/record2d/KvMfTraitRecords2d.h"
#include "util/KvScopedValue.h"

void KvMfPolylineRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  kvMfPlayPolylineOpt2d(player, numPoints(), points(), KvMfClipMode::kUndecided);
}

void KvMfPolylineRecordOpt2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  const int32_t count = numPoints();
  // Uses the level for this vertex count, so a 2000-point polyline becomes a dot at up to 3
  // pixels; select must use the same level.
  if (kvMfCollapsedToPixels(extents, player, kvMfCollapseLevel(count)))
    return;
  KvMfClipMode mode = KvMfClipMode::kUndecided;
  if (extents.isValid()) {
    // Valid extents settle the clip mode for the whole polyline: integer, unless range checking is
    // on and a corner leaves the pixel range. Without valid extents the mode stays undecided.
    mode = KvMfClipMode::kInteger;
    const KvMfTransformSet2d* set = player.transforms();
    if (set && set->checkRange) {
      // Every corner of the box: under a rotated or perspective view the two extreme corners need not be the
      // ones that leave the pixel range.
      for (int corner = 0; corner < 8 && mode != KvMfClipMode::kDouble; ++corner) {
        // The three bits of corner choose max or min for x, y and z: corner 5 (binary 101) is
        // maxX, minY, maxZ.
        const KvddPointD p =
            set->active().toPixel({corner & 1 ? extents.maxX : extents.minX, corner & 2 ? extents.maxY : extents.minY,
                                   corner & 4 ? extents.maxZ : extents.minZ});
        if (kvMfOutOfPixelRange(p.x) || kvMfOutOfPixelRange(p.y))
          mode = KvMfClipMode::kDouble;
      }
    }
  }
  kvMfPlayPolylineOpt2d(player, count, points(), mode);
}

int32_t KvMfPolylineRecordOpt2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  const int32_t count = numPoints();
  KvddPoint dot[2];
  // A collapsed polyline is picked by playing it, which tests the dot that is on screen rather
  // than the world points.
  if (selector.player() && kvMfCollapsesToPixels(extents, *selector.player(), kvMfCollapseLevel(count), dot))
    return KvMfGeoRecord2d::select(selector);
  return KvMfPolylineRecord2d::select(selector);
}

void KvMfPolyPointsRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  kvMfPlayPointsOpt2d(player, numPoints(), points());
}

void KvMfPolygonRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  kvMfPlayPolygonOpt2d(player, numPoints(), points());
}

namespace {

// Puts the output's highlighting back as it was, also when drawing throws.
class HighlightRestore {
 public:
  // Captures the state on construction, so it must be created before the highlight is changed.
  explicit HighlightRestore(KvddPixelOutput2d& output)
      : m_output(output), m_on(output.isHighlighted()), m_style(output.highlightStyle()) {}
  ~HighlightRestore() { m_output.setHighlight(m_on, m_style); }
  HighlightRestore(const HighlightRestore&) = delete;
  HighlightRestore& operator=(const HighlightRestore&) = delete;

 private:
  KvddPixelOutput2d& m_output;
  bool m_on;
  int32_t m_style;
};

class TextColorRestore {
 public:
  explicit TextColorRestore(KvddPixelOutput2d& output)
      : m_output(output), m_color(output.textColor()), m_inUse(output.textColorInUse()) {}
  ~TextColorRestore() { m_output.setTextColor(m_color, m_inUse); }
  TextColorRestore(const TextColorRestore&) = delete;
  TextColorRestore& operator=(const TextColorRestore&) = delete;

 private:
  KvddPixelOutput2d& m_output;
  int32_t m_color;
  bool m_inUse;
};

// Draws a hatch's solid fill: in the context's background text colour when the output has one, and unhighlighted
// (with the traits that preceded it) unless the host asks for highlighting while filling.
template <class Draw>
void playSolidFill(KvMfGeoRecordPlayerOpt2d& player, const KvMfAllTraitsRecord2d* traits, Draw draw) {
  KvddPixelOutput2d* output = player.output();
  if (!output)
    return;
  // Stays empty when highlighting is left alone; otherwise it lives to the end of the function, so
  // the draw on either path below runs unhighlighted.
  std::optional<HighlightRestore> highlight;
  if (output->isHighlighted() && !player.settings().highlightWhileFilling) {
    highlight.emplace(*output);
    output->setHighlight(false, output->highlightStyle());
    // Replayed only after highlighting is off, so the traits are applied in the unhighlighted
    // state that the fill is drawn in.
    if (traits)
      traits->play(player);
  }
  uint32_t background = 0;
  if (output->paletteBackground(background) && output->textColorInUse()) {
    // Scoped to this block, so the text colour is put back before the highlight is.
    TextColorRestore restore(*output);
    output->setTextColor(int32_t(background), true);
    draw();
    return;
  }
  draw();
}

}  // namespace

void KvMfPolygonRecordSI2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  playSolidFill(player, traits, [&] { kvMfPlayPolygonOpt2d(player, numPoints(), points()); });
}

void KvMfPolygonSetRecordSI2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  const auto draw = [&] {
    kvMfPlayPolygonSetOpt2d(player, std::span<const KvGePoint3d>(points(), size_t(numPoints())), counts);
  };
  if (solidFill)
    playSolidFill(player, traits, draw);
  else
    draw();
}

// A set that is not a solid fill is ordinary geometry and sits out the fill pass; the qualified
// call bypasses the rule of the polygon base class.
bool KvMfPolygonSetRecordSI2d::isPlayedInMode(KvMfPlayMode mode) const {
  return solidFill ? KvMfPolygonRecordSI2d::isPlayedInMode(mode) : KvMfGeoRecord2d::isPlayedInMode(mode);
}

// Points are kept in pairs, which is why play and select pass size() / 2 as the segment count. The
// extents must grow with them, because the dot test looks at nothing else.
void KvMfLineSegsRecordOpt2d::addSegment(const KvGePoint3d& from, const KvGePoint3d& to) {
  points.append(from);
  points.append(to);
  extents.add(from);
  extents.add(to);
}

void KvMfLineSegsRecordOpt2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  // The level is a fixed 2 however many segments there are, and select below uses the same value.
  if (kvMfCollapsedToPixels(extents, player, 2))
    return;
  kvMfPlaySegmentsOpt2d(player, points.size() / 2, points.data());
}

int32_t KvMfLineSegsRecordOpt2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  KvddPoint dot[2];
  if (selector.player() && kvMfCollapsesToPixels(extents, *selector.player(), 2, dot))
    return KvMfGeoRecord2d::select(selector);
  return selector.selectSegmentPoints(points.size() / 2, points.data());
}

void KvMfLineRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  kvMfPlayPolylineOpt2d(player, 2, points, KvMfClipMode::kUndecided);
}

// Two ends without z take 32 bytes instead of 48; the assertion fails if padding or another member
// uses up the difference of 16.
static_assert(sizeof(KvMfFlatLineRecord2d) + 2 * sizeof(double) == sizeof(KvMfLineRecord2d),
              "a flat line is the line record without the z of its two ends");

// Compares bits because -0.0 == 0.0: a z of -0.0 is refused, since getPoints would give it back as
// +0.0.
bool KvMfFlatLineRecord2d::holds(const KvGePoint3d& point) { return std::bit_cast<uint64_t>(point.z) == 0; }

// Drops z without checking it, so a caller that must keep the points exact asks holds() for both
// ends first.
void KvMfFlatLineRecord2d::setPoints(const KvGePoint3d& from, const KvGePoint3d& to) {
  ends[0] = {from.x, from.y};
  ends[1] = {to.x, to.y};
}

void KvMfFlatLineRecord2d::getPoints(KvGePoint3d (&points)[2]) const {
  points[0] = {ends[0].x, ends[0].y, 0.0};
  points[1] = {ends[1].x, ends[1].y, 0.0};
}

void KvMfFlatLineRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  KvGePoint3d points[2];
  getPoints(points);
  kvMfPlayPolylineOpt2d(player, 2, points, KvMfClipMode::kUndecided);
}

int32_t KvMfFlatLineRecord2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  KvGePoint3d points[2];
  getPoints(points);
  return selector.selectLinePoints(points);
}

bool KvMfFlatLineRecord2d::readFrom(KvMfByteStream& stream) {
  KvGePoint3d read[2];
  // Reads into a local pair, so a short stream or an end with a nonzero z leaves the record as it
  // was.
  if (!stream.readBytes(read, sizeof read) || !holds(read[0]) || !holds(read[1]))
    return false;
  setPoints(read[0], read[1]);
  return true;
}

// Writes both ends as full points, 48 bytes with z as +0.0, which is the form readFrom accepts.
bool KvMfFlatLineRecord2d::writeTo(KvMfByteStream& stream) const {
  KvGePoint3d points[2];
  getPoints(points);
  return stream.writeBytes(points, sizeof points);
}

// Consults no extents, so there is no dot test here and the clip mode is left undecided.
void KvMfTriPolylineRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  kvMfPlayPolylineOpt2d(player, 3, points, KvMfClipMode::kUndecided);
}

void KvMfTriPolygonRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const { kvMfPlayPolygonOpt2d(player, 3, points); }
