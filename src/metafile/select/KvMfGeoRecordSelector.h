// Record selectors hit-test the cached records of one entity during a pick, so that an entity whose geometry is
// recorded does not have to be vectorized again. Each metafiler owns one, made by class name: the Opt2d metafiler a
// KvMfGeoRecordSelectorOpt2d, the three-dimensional metafiler a KvMfGeoRecordSelector3d. The metafiler begins the
// selector against the view and the select processor, hands it each entity's records, and ends it afterwards.
//
// The Opt2d selector is one more implementation of the device-pixel face: while it selects, the metafiler's record
// player draws into it, so that a record's select plays the record exactly as it plays into a device, and each
// geometric call is answered by a pixel-space selector (KvMfGeometrySelector) over the selection shape in device
// pixels. The 3d selector replays the records through a transform node into the select processor, which tests them
// as vectorized geometry. Either way a hit goes through the processor's hit report, which consults the reactor.
//
// A container hands its record list to selectRecords, which asks each record's select in list order. The walk is a
// template over the record class, since the records sit above this folder.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxObject.h"
#include "metafile/select/KvMfGeometrySelector.h"
#include "pixels/render/KvddPixelOutput2d.h"
#include "registration/KvGsClassCache.h"
#include "util/KvVector.h"

class KvGiXform;
class KvGiConveyorContext;
class KvGiConveyorGeometry;
class KvGsSelectProcessor;
class KvMfGeoRecord2d;
class KvMfGeoRecordPlayerOpt2d;
class KvMfViewAccess;

class KvMfGeoRecordSelector : public KvRxObject {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoRecordSelector);

  // True when ready to select; the view is the metafiler's view access of the view being picked.
  virtual bool beginSelection(KvMfViewAccess* view, KvGsSelectProcessor* processor);
  virtual void endSelection();
  virtual void setHit(bool hit) = 0;
  virtual bool isHit() const = 0;
  virtual void setStop(bool stop) = 0;
  virtual bool isStop() const = 0;

  // The select mode (KvGiSelectMode numbers), kCrossing while idle.
  uint32_t mode() const { return m_mode; }
  KvMfViewAccess* view() const { return m_view; }
  KvGsSelectProcessor* processor() const { return m_processor; }
  // Only the first hit of an entity matters (neither sub-entities nor every hit are asked for).
  bool firstHitOnly() const { return m_firstHitOnly; }
  // The fence crossings are not collected (every hit is reported on its own).
  bool noFenceLists() const { return m_noFenceLists; }

 private:
  uint32_t m_mode = 1;
  KvMfViewAccess* m_view = nullptr;
  KvGsSelectProcessor* m_processor = nullptr;
  bool m_firstHitOnly = false;
  bool m_noFenceLists = false;
};

class KvMfGeoRecordSelectorOpt2d : public KvMfGeoRecordSelector,
                                   public KvddPixelOutput2d,
                                   public KvMfGeometrySelectorOwner {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoRecordSelectorOpt2d);
  KvMfGeoRecordSelectorOpt2d();
  ~KvMfGeoRecordSelectorOpt2d() override;

  // Maps the processor's selection (eye coordinates) into device pixels and makes the pixel-space selector; false
  // for a select mode without one.
  bool beginSelection(KvMfViewAccess* view, KvGsSelectProcessor* processor) override;
  void endSelection() override;
  void setHit(bool hit) override { m_hit = hit; }
  bool isHit() const override { return m_hit; }
  void setStop(bool stop) override { m_stop = stop; }
  bool isStop() const override { return m_stop; }

  // The player and transform set of the owning metafiler, through which the records map their points to pixels.
  void setPlayer(KvMfGeoRecordPlayerOpt2d* player) { m_player = player; }
  KvMfGeoRecordPlayerOpt2d* player() const { return m_player; }

  // One entity's records, a list linked through each record's next: asks each record's select in list order until
  // the entity is decided (a hit, a stop, an abort), reporting through the processor. True when the entity was hit.
  template <class Record>
  bool selectRecords(const Record* first) {
    beginRecords();
    // The trial just before this select decided the entity on these same records in this same state: what it
    // found is reported as the walk would report it, without testing the records again.
    if (takeTrialDecider(first))
      recordAnswer(takeTrialAnswer());
    else
      walkRecords(first);
    return isHit();
  }
  // A trial of one entity's records: they are tested as selectRecords tests them, but the answer that decides the
  // entity only ends the trial and nothing reaches the processor. True when selecting the entity may report it: in
  // the crossing-type modes when a record hits (an entity none of whose records hits is not reported at all), in the
  // window modes unless a record lies outside (such an entity is not reported either, but selecting it marks its
  // ancestors as having a part outside: the caller tries only entities whose ancestors' marks nobody reads); also
  // when the trial stopped undecided where a select asks whether to abort (the select then decides, and asks).
  bool hasTrials() const { return m_selector != nullptr; }
  template <class Record>
  bool trialRecords(const Record* first) {
    TrialScope scope(*this, first);
    walkRecords(first);
    return scope.end();
  }
  // The trial of an entity whose records are trait records and one line between the two ends (as
  // KvMfGeoContainerOpt2d::isOneLine finds them): what trialRecords answers for those records, without reading them.
  // Trait records only set the marker that a hit reports. A hit is kept as a record's is: the select that follows
  // answers the entity's line with it.
  bool trialLine(const KvGePoint3d (&ends)[2]);
  // Whether the last line trial hit those ends (bit for bit) in the entity now selected, so that the select of its
  // records would answer its line from the trial, and no record trial has kept an answer since.
  bool holdsLineHit(const KvGePoint3d (&ends)[2]) const;
  // After holdsLineHit: what selectRecords does for records that are trait records naming `marker` for the line
  // (the current marker their selects leave) and that line, whose select takes the trial's answer. The walk asks no
  // record after the hit, and a single geometry record is never polled for an abort.
  void selectDecidedLine(KvGsMarker marker);
  // Whether a trial's hit is kept for the select that follows (in this mode, with this setting).
  bool keepsDeciders() const;
  // Whether the select that follows a trial takes what the trial found (the default) or tests the records again,
  // the plain way that the kept answer is compared with.
  void setKeepsTrials(bool keeps) {
    m_keepsTrials = keeps;
    dropTrial();
  }
  bool keepsTrials() const { return m_keepsTrials; }
  // Forgets what the last trial found: its entity has been selected, or whatever the records are tested against
  // has changed (the transform that maps them to pixels, the selection).
  void dropTrial() {
    m_trialDecider.record = nullptr;
    m_lineDecider.entity = nullptr;
  }
  // Answers of a record's select that are no geometry answer.
  static constexpr int32_t kNotGeometry = -100;
  static constexpr int32_t kAlreadyHit = -101;
  // A record's select that plays the record into this face: beginPlayedRecord, the record's play through player(),
  // then endPlayedRecord answers for its geometry (kNotGeometry when it drew nothing).
  void beginPlayedRecord();
  int32_t endPlayedRecord() const { return m_answered ? m_result : kNotGeometry; }
  // Records that test their own geometry: the answer of one test of pixel doubles, or of stored world points mapped
  // by the player's active transform.
  int32_t selectPixelPolyline(std::span<const KvddPointD> points);
  int32_t selectPixelArea(std::span<const KvddPointD> points);
  int32_t selectPolylinePoints(int32_t count, const KvGePoint3d* points);
  // A line record's two ends: the answer of selectPolylinePoints (2, points), tested as one segment.
  int32_t selectLinePoints(const KvGePoint3d (&points)[2]);
  int32_t selectPolygonPoints(int32_t count, const KvGePoint3d* points);
  int32_t selectSegmentPoints(int32_t pairCount, const KvGePoint3d* points);
  // Geometry the metafiler holds in pixels (polylines drawn without a record).
  void selectPixelPoints(std::span<const KvddPoint> points);

  // What the records' select operations use: the marker of the geometry that follows and per-index markers.
  void setCurrentMarker(KvGsMarker marker) {
    m_currentMarker = marker;
    m_markerPerIndex = false;
  }
  KvGsMarker currentMarker() const { return m_currentMarker; }
  // The hit index of the following geometry names its marker: base + index.
  void setMarkerPerIndex(KvGsMarker base) {
    m_markerPerIndex = true;
    m_markerBase = base;
  }

  // KvddPixelOutput2d: the records' geometry, answered by the pixel-space selector.
  bool keepsFractions() const override { return true; }
  bool drawsDeviceText() const override { return false; }
  void setColor(const KvCmEntityColor&) override {}
  void setLineWeight(KvGiLineWeight) override {}
  void setTransparency(const KvCmTransparency&) override {}
  void polyline(std::span<const KvddPoint> points) override;
  void polyline(std::span<const KvddPointD> points) override;
  void polygon(std::span<const KvddPoint> points) override;
  void polygon(std::span<const KvddPointD> points) override;
  void points(std::span<const KvddPoint> points) override;
  void points(std::span<const KvddPointD> points) override;
  void segments(std::span<const KvddPoint> points) override;
  void segments(std::span<const KvddPointD> points) override;
  void polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) override;
  void gradientFill(std::span<const KvddGradientVertex> vertices,
                    std::span<const KvddGradientTriangle> triangles) override;
  void drawRasterImage(const KvGiRasterImage* image, const KvddRasterPlacement& placement) override;
  // An owner-drawn object picks by its frame, its world corners mapped to device pixels.
  void drawOwnerDraw(const KvGiSelfGdiDrawable* object, const KvGePoint3d& origin, const KvGeVector3d& widthEdge,
                     const KvGeVector3d& heightEdge, bool axisAlignedOnly) override;
  void directPolyline(std::span<const KvddPoint> points, const KvCmEntityColor& color,
                      KvGiLineWeight lineWeight) override;

  // KvMfGeometrySelectorOwner
  uint32_t selectionOptions() const override;
  bool kvMfIsAreaSelectableEntity() const override;
  void addFenceCrossing(int32_t segment, KvddPoint pixel) override;

  KvMfGeometrySelector* geometrySelector() const { return m_selector.get(); }
  // The drawing's OLEFRAME, read once per selection from the database of the view's context (0 without one).
  int32_t oleFrame();

 private:
  template <class Record>
  void walkRecords(const Record* first) {
    for (const Record* record = first; record; record = record->next) {
      if (!beforeRecord() || !recordAnswer(answerOf(*record)))
        break;
    }
  }
  // A record's select; in a trial the record whose hit decides it is kept with its answer.
  template <class Record>
  int32_t answerOf(const Record& record) {
    const int32_t answer = record.select(*this);
    if (m_trial && answer >= 0)
      keepTrialAnswer(&record, answer);
    return answer;
  }
  void keepTrialAnswer(const void* record, int32_t answer);
  // The deciding answer of the last trial, with the marker state its select left.
  int32_t takeTrialAnswer();
  // True when the last trial walked from `first` in the entity now selected and was decided by a record; any
  // other walk drops what it found.
  bool takeTrialDecider(const void* first);
  // A trial in progress: ended by end(), or, when a record's select throws, left with nothing kept.
  class TrialScope {
   public:
    TrialScope(KvMfGeoRecordSelectorOpt2d& selector, const void* first);
    TrialScope(const TrialScope&) = delete;
    TrialScope& operator=(const TrialScope&) = delete;
    ~TrialScope();
    bool end();

   private:
    KvMfGeoRecordSelectorOpt2d& m_selector;
    bool m_ended = false;
  };
  // The descriptor of the entity being tested (its id, else its drawable), which a kept answer belongs to.
  const void* currentEntity() const;
  // Clears the entity's state and marks its descriptor as tested.
  void beginRecords();
  // False when the entity is decided (a hit, a stop) and no further record is to be asked.
  bool beforeRecord();
  // The answer of a record's select (<= kNotGeometry: a trait record); false ends the entity.
  bool recordAnswer(int32_t answer);
  void beginTrial(const void* first);
  bool endTrial();
  // Stored record points (world) mapped by the player's active transform to pixel doubles; null without a player.
  const KvddPointD* mappedPoints(int32_t count, const KvGePoint3d* points);
  // Keeps a geometric answer: the first hit of the record (or, in window modes, its first miss) wins.
  void answer(int32_t result);
  bool isWindowMode() const;
  std::span<const KvddPointD> toDoubles(std::span<const KvddPoint> points);

  void resetEntity();
  bool trialAnswer(int32_t answer);

  bool m_hit = false;
  bool m_stop = false;
  bool m_trial = false;
  bool m_trialHit = false;
  KvVector<KvGsMarker> m_fenceMarkers{8};
  KvVector<KvddPoint> m_fencePoints{8};
  KvGsMarker m_currentMarker = -1;
  KvGsMarker m_markerBase = -1;
  bool m_markerPerIndex = false;
  std::unique_ptr<KvMfGeometrySelector> m_selector;
  KvMfGeoRecordPlayerOpt2d* m_player = nullptr;
  int32_t m_result = -1;
  bool m_answered = false;
  int32_t m_geometryCount = 1;
  KvddPixelOutput2d* m_savedOutput = nullptr;
  int32_t m_oleFrame = -1;
  KvVector<KvddPointD, KvVectorSlots::kZeroFilled> m_doubles{8};
  // The geometry record whose hit decided the last trial, its answer and the marker state that its select left,
  // with the first record of the trial's walk and the entity tested. The pick selects an entity right after a
  // trial that may hit, and that select takes the decider; any other walk drops it. Kept only where a record's
  // select has no other effect and the first hit ends the entity: in the crossing-type modes but the fence, whose
  // records collect their crossings. The records before the decider missed and left only the marker state, and the
  // decider comes before the first abort poll (a trial stops undecided there), so the select that takes it reports
  // exactly what its walk would.
  struct TrialDecider {
    const void* first = nullptr;
    const void* entity = nullptr;
    const void* record = nullptr;
    int32_t answer = -1;
    KvGsMarker currentMarker = -1;
    KvGsMarker markerBase = -1;
    bool markerPerIndex = false;
  };
  TrialDecider m_trialDecider;
  // The hit of the last line trial (trialLine), with the entity tested and the line's ends: the select that
  // follows answers that line of that entity with it, and any other select or trial drops it. The line's trait
  // records only set the marker state, which the select's own walk sets again.
  struct LineDecider {
    const void* entity = nullptr;
    KvGePoint3d ends[2];
    int32_t answer = -1;
  };
  LineDecider m_lineDecider;
  bool m_keepsTrials = true;
  // The first record of the trial in progress.
  const void* m_trialFirst = nullptr;
};

class KvMfGeoRecordSelector3d : public KvMfGeoRecordSelector {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoRecordSelector3d);
  KvMfGeoRecordSelector3d();
  ~KvMfGeoRecordSelector3d() override;

  // Connects a transform node (world to the pick's eye coordinates) to the processor's input.
  bool beginSelection(KvMfViewAccess* view, KvGsSelectProcessor* processor) override;
  void endSelection() override;
  void setHit(bool hit) override { m_hit = hit; }
  bool isHit() const override;
  void setStop(bool stop) override { m_stop = stop; }
  bool isStop() const override;

  // One entity's records (a range of record pointers): each record replays itself into the processor through the
  // transform node; after each record that played, a hit or a stop ends the entity. True when the entity was hit.
  template <class Records>
  bool selectRecords(const Records& records) {
    beginRecords();
    for (const auto& record : records) {
      if (record->selectThrough(*this) && (isHit() || isStop()))
        break;
    }
    return isHit();
  }
  // Clears stop and marks the descriptor as tested, for geometry that reaches the processor without records.
  void beginRecords();
  // The geometry that records replay into while a selection runs (the transform node), null when idle, and the
  // draw context they replay with.
  KvGiConveyorGeometry* entryGeometry() const;
  KvGiConveyorContext* drawContext() const;
  // A block transform in select mode: the node maps by the view's world-to-eye times the given matrix.
  void setModelTransform(const KvGeMatrix3d& matrix);
  // World (times the block transform in force) to the pick's selection coordinates.
  const KvGeMatrix3d& worldToSelection() const;

 private:
  bool m_hit = false;
  bool m_stop = false;
  KvGeMatrix3d m_modelMatrix;
  KvGeMatrix3d m_eyeToScreen;
  std::unique_ptr<KvGiXform> m_transform;
  bool m_connected = false;
};

KvRxObject* kvMfCreateGeoRecordSelectorOpt2d();
KvRxObject* kvMfCreateGeoRecordSelector3d();
