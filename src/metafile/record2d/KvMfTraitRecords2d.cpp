/*
 * Applies recorded traits to the player, passes selection markers to the selector, and streams
 * those records that have a stream form. Playing and selecting are separate paths: a played trait
 * changes the player's state for what comes after it, while a marker matters only to a pick.
 * Reading goes through local values, so that a stream that ends early leaves the record as it was.
 */
#include "metafile/record2d/KvMfTraitRecords2d.h"

#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/select/KvMfGeoRecordSelector.h"

void KvMfAllTraitsRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  player.setEntityColor(color);
  player.setLineWeight(lineWeight);
  player.setTransparency(transparency);
}

// Takes the fields in the order writeTo() puts them: colour, lineweight, marker. The transparency
// keeps the value it had before the read.
bool KvMfAllTraitsRecord2d::readFrom(KvMfByteStream& stream) {
  uint32_t rgbm = 0;
  int32_t weight = 0;
  int64_t value = 0;
  // All three values must arrive before one is stored, or a short stream would leave the new
  // colour beside the old marker.
  if (!kvMfRead(stream, rgbm) || !kvMfRead(stream, weight) || !kvMfRead(stream, value))
    return false;
  color.setColor(rgbm);
  lineWeight = KvGiLineWeight(weight);
  marker = KvGsMarker(value);
  return true;
}

bool KvMfAllTraitsRecord2d::writeTo(KvMfByteStream& stream) const {
  // Stops at the first write that fails, so a false result can leave part of the record in the
  // stream.
  return kvMfWrite(stream, color.color()) && kvMfWrite(stream, int32_t(lineWeight)) &&
         kvMfWrite(stream, int64_t(marker));
}

void KvMfColorRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const { player.setEntityColor(color); }

bool KvMfColorRecord2d::readFrom(KvMfByteStream& stream) {
  uint32_t rgbm = 0;
  if (!kvMfRead(stream, rgbm))
    return false;
  color.setColor(rgbm);
  return true;
}

bool KvMfColorRecord2d::writeTo(KvMfByteStream& stream) const { return kvMfWrite(stream, color.color()); }

void KvMfTransparencyRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const { player.setTransparency(transparency); }

void KvMfPlotStyleRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const { player.setPlotStyle(plotStyle); }

void KvMfLineWeightRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const { player.setLineWeight(lineWeight); }

bool KvMfLineWeightRecord2d::readFrom(KvMfByteStream& stream) {
  int32_t weight = 0;
  if (!kvMfRead(stream, weight))
    return false;
  lineWeight = KvGiLineWeight(weight);
  return true;
}

bool KvMfLineWeightRecord2d::writeTo(KvMfByteStream& stream) const { return kvMfWrite(stream, int32_t(lineWeight)); }

bool KvMfGsMarkerRecord2d::readFrom(KvMfByteStream& stream) {
  int64_t value = 0;
  if (!kvMfRead(stream, value))
    return false;
  marker = KvGsMarker(value);
  return true;
}

// Sets the marker for the geometry selected next and reports that the record itself is no
// geometry, so it cannot count as a hit.
int32_t KvMfAllTraitsRecord2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  selector.setCurrentMarker(marker);
  return KvMfGeoRecordSelectorOpt2d::kNotGeometry;
}

int32_t KvMfGsMarkerRecord2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  selector.setCurrentMarker(marker);
  return KvMfGeoRecordSelectorOpt2d::kNotGeometry;
}
// Written as 64 bits whatever the width of KvGsMarker, to match what readFrom() takes.
bool KvMfGsMarkerRecord2d::writeTo(KvMfByteStream& stream) const { return kvMfWrite(stream, int64_t(marker)); }
