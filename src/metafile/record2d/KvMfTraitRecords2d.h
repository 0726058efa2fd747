// The trait records of the two-dimensional metafile: they set output traits for the geometry that follows them.
// The all-traits record sets colour, lineweight and transparency at once and carries the selection marker; the
// others each set one trait. Markers are not played: they name the sub-entity of the geometry that follows.
#pragma once

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gi/traits/KvPsPlotStyleData.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

class KvMfAllTraitsRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kAllTraits; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // The marker names the sub-entity of the geometry that follows.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;
  bool namesMarker(KvGsMarker& named) const override {
    named = marker;
    return true;
  }
  // Colour, lineweight and marker; the transparency is not streamed.
  bool readFrom(KvMfByteStream& stream) override;
  bool writeTo(KvMfByteStream& stream) const override;

  KvCmEntityColor color;
  KvCmTransparency transparency;
  KvGsMarker marker = kKvGiNullMarker;
  KvGiLineWeight lineWeight = KvGiLineWeight::k000;
};

class KvMfColorRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kColor; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  bool readFrom(KvMfByteStream& stream) override;
  bool writeTo(KvMfByteStream& stream) const override;

  KvCmEntityColor color;
};

class KvMfTransparencyRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kTransparency; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;

  KvCmTransparency transparency;
};

class KvMfPlotStyleRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kPlotStyle; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;

  KvPsPlotStyleData plotStyle;
};

class KvMfLineWeightRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kLineWeight; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  bool readFrom(KvMfByteStream& stream) override;
  bool writeTo(KvMfByteStream& stream) const override;

  KvGiLineWeight lineWeight = KvGiLineWeight::k000;
};

class KvMfGsMarkerRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kGsMarker; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override {}
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;
  bool namesMarker(KvGsMarker& named) const override {
    named = marker;
    return true;
  }
  bool readFrom(KvMfByteStream& stream) override;
  bool writeTo(KvMfByteStream& stream) const override;

  KvGsMarker marker = kKvGiNullMarker;
};
