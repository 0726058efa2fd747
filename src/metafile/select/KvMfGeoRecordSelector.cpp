/*
 * Tests the records of a played metafile against a selection shape and reports what it finds to a
 * select processor. The 2d selector maps the shape to device pixels and installs itself as the
 * player's output, so drawing calls turn into geometric tests whose answers recordAnswer weighs
 * and reports. The 3d selector tests nothing itself: it hooks a transform in front of the
 * processor's input and feeds geometry through it. Work runs between beginSelection and
 * endSelection, with beginRecords opening an entity. In 2d a trial may run before an entity's
 * select, which can then take over the trial's deciding answer instead of testing again.
 */
#include "metafile/select/KvMfGeoRecordSelector.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/KvGiXform.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbDatabaseServices.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/base/KvMfViewAccess.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvixSelectionReactor.h"

KVGS_DEFINE_MEMBERS(KvMfGeoRecordSelector)
KVGS_DEFINE_MEMBERS(KvMfGeoRecordSelectorOpt2d)
KVGS_DEFINE_MEMBERS(KvMfGeoRecordSelector3d)

KvRxObject* kvMfCreateGeoRecordSelectorOpt2d() { return new KvRxObjectImpl<KvMfGeoRecordSelectorOpt2d>(); }
KvRxObject* kvMfCreateGeoRecordSelector3d() { return new KvRxObjectImpl<KvMfGeoRecordSelector3d>(); }

namespace {

// Has the same value as kCrossingMode, so the mode alone does not tell an idle selector from a
// crossing selection; the null processor left by endSelection does.
constexpr uint32_t kIdleMode = 1;
constexpr uint32_t kWindowMode = 0;
constexpr uint32_t kCrossingMode = 1;
constexpr uint32_t kFenceMode = 2;
constexpr uint32_t kWindowPolygonMode = 3;
// Between two abort polls of the graphics context: the geometry records numbered 256-511, 768-1023, ... ask.
constexpr int32_t kAbortPollBit = 256;

// Does nothing without a processor or a current descriptor, so callers need not check for either.
void markTested(KvGsSelectProcessor* processor) {
  if (KvGiDrawableDesc* desc = processor ? processor->currentDesc() : nullptr) {
    desc->mark(KvGiSelectionState::kTested);
    desc->mark(KvGiSelectionState::kTestedInside);
  }
}

// Compares bit patterns, not values: 0.0 and -0.0 differ, and there is no tolerance. A kept answer
// is thus reused just for the very coordinates it was computed from.
bool sameBits(const KvGePoint3d& a, const KvGePoint3d& b) {
  return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
         std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y) &&
         std::bit_cast<uint64_t>(a.z) == std::bit_cast<uint64_t>(b.z);
}

}  // namespace

bool KvMfGeoRecordSelector::beginSelection(KvMfViewAccess* view, KvGsSelectProcessor* processor) {
  m_view = view;
  m_processor = processor;
  m_mode = processor ? processor->selectMode() : kIdleMode;
  // The two flags exclude each other: pickFlag1 turns the fence lists off, while stopping at the
  // first hit needs both pick flags clear.
  m_noFenceLists = processor && processor->pickFlag1();
  m_firstHitOnly = processor && !processor->pickFlag1() && !processor->pickFlag2();
  return processor != nullptr;
}

// The two pick flags keep their values here; the next beginSelection sets them anew.
void KvMfGeoRecordSelector::endSelection() {
  m_mode = kIdleMode;
  m_view = nullptr;
  m_processor = nullptr;
}

KvMfGeoRecordSelectorOpt2d::KvMfGeoRecordSelectorOpt2d() = default;
KvMfGeoRecordSelectorOpt2d::~KvMfGeoRecordSelectorOpt2d() = default;

bool KvMfGeoRecordSelectorOpt2d::beginSelection(KvMfViewAccess* view, KvGsSelectProcessor* processor) {
  // Answers kept from a trial were measured against the previous shape and must not decide
  // anything for the new one.
  dropTrial();
  // The view is checked before the base is called, so a null view leaves the base state untouched.
  if (!view || !KvMfGeoRecordSelector::beginSelection(view, processor))
    return false;
  // The selection shape in device pixels: the space into which the player maps the stored record points.
  const KvGeMatrix3d eyeToScreen = view->metafileView().eyeToScreenMatrix();
  std::vector<KvddPointD> pixels;
  for (const KvGePoint2d& p : processor->selectionPoints()) {
    const KvGePoint3d s = eyeToScreen * KvGePoint3d(p.x, p.y, 0.0);
    pixels.push_back({s.x, s.y});
  }
  // A crossing box whose four corners coincide has no extent, so it is widened by one pixel to
  // each side. With every corner at (100, 50) the shape becomes (99, 49), (99, 51), (101, 51),
  // (101, 49).
  if (mode() == kCrossingMode && pixels.size() == 4) {
    const double t = KvGeContext::gTol.equalPoint();
    const bool allEqual = std::all_of(pixels.begin(), pixels.end(), [&](const KvddPointD& p) {
      return std::fabs(p.x - pixels[0].x) <= t && std::fabs(p.y - pixels[0].y) <= t;
    });
    if (allEqual) {
      const KvddPointD c = pixels[0];
      pixels = {{c.x - 1, c.y - 1}, {c.x - 1, c.y + 1}, {c.x + 1, c.y + 1}, {c.x + 1, c.y - 1}};
    }
  }
  m_selector = kvMfCreateGeometrySelector(this, mode(), pixels);
  m_hit = false;
  // The base has already stored view and processor; they are taken back so that a failed begin
  // leaves the selector idle. The player's output has not been touched yet.
  if (!m_selector) {
    KvMfGeoRecordSelector::endSelection();
    return false;
  }
  // From here the player's drawing calls arrive at this object. A successful begin needs its
  // endSelection before the next begin: a second one in a row would save this selector itself as
  // the output to restore.
  if (m_player) {
    m_savedOutput = m_player->output();
    m_player->setOutput(this);
    m_player->setContext(view);
  }
  return true;
}

// Read once per selection: -1 means not looked up yet, and endSelection sets it back to that.
int32_t KvMfGeoRecordSelectorOpt2d::oleFrame() {
  if (m_oleFrame >= 0)
    return m_oleFrame;
  // Stored before the lookup, so a missing database or variable is remembered as 0 and not
  // searched for again.
  m_oleFrame = 0;
  KvGiConveyorContext* context = processor() ? processor()->drawContext() : nullptr;
  const auto* database =
      context && context->giContext() ? static_cast<const KvDbDatabase*>(context->giContext()->database()) : nullptr;
  if (database) {
    int value = 0;
    if (KvSmartPtr<KvDbDictionaryVar> variable = kvDbGetDictionaryVar(database, L"OLEFRAME"))
      if (variable->valueAs(value))
        m_oleFrame = value;
  }
  return m_oleFrame;
}

// The kept trial answers go together with the geometry selector that produced them, and the player
// gets its former output back before the saved pointer is cleared.
void KvMfGeoRecordSelectorOpt2d::endSelection() {
  m_oleFrame = -1;
  m_trialDecider.record = nullptr;
  m_lineDecider.entity = nullptr;
  m_trialFirst = nullptr;
  m_selector.reset();
  if (m_player)
    m_player->setOutput(m_savedOutput);
  m_savedOutput = nullptr;
  KvMfGeoRecordSelector::endSelection();
}

// Decides how an answer is read. In the window modes a negative answer (a record outside) settles
// the entity; in the other modes an answer of 0 or more (a hit, given as an index) does.
bool KvMfGeoRecordSelectorOpt2d::isWindowMode() const { return mode() == kWindowMode || mode() == kWindowPolygonMode; }

// An installed reactor takes precedence over the processor's own.
uint32_t KvMfGeoRecordSelectorOpt2d::selectionOptions() const {
  if (!processor())
    return 0;
  KvGsSelectionReactor* reactor = processor()->installedReactor();
  return kvgsSelectionOptions(reactor ? reactor : processor()->reactor());
}

bool KvMfGeoRecordSelectorOpt2d::kvMfIsAreaSelectableEntity() const {
  return processor() && kvgsIsAreaSelectable(processor()->currentDesc());
}

void KvMfGeoRecordSelectorOpt2d::addFenceCrossing(int32_t segment, KvddPoint pixel) {
  if (noFenceLists())
    return;
  // With a marker per index the segment number selects the marker: base 5 and segment 2 give
  // marker 7. Otherwise the crossing carries the current marker. Marker and pixel are appended
  // together, so both lists stay parallel.
  const KvGsMarker marker = m_markerPerIndex && m_markerBase > 0 ? segment + m_markerBase : m_currentMarker;
  m_fenceMarkers.append(marker);
  m_fencePoints.append(pixel);
  // The stop takes effect after the report: recordAnswer first hands over the lists and then looks
  // at m_stop.
  if (firstHitOnly())
    setStop(true);
}

// Every entity starts undecided: a hit of the previous entity must not end this one before its first record.
void KvMfGeoRecordSelectorOpt2d::beginRecords() {
  resetEntity();
  markTested(processor());
}

void KvMfGeoRecordSelectorOpt2d::resetEntity() {
  m_hit = false;
  m_stop = false;
  m_currentMarker = -1;
  m_markerBase = -1;
  m_markerPerIndex = false;
  // Counting starts at 1, so the 256th geometry record is the first to meet kAbortPollBit.
  m_geometryCount = 1;
}

// A trial marks nothing: the entity's descriptor is marked tested by the select that follows a hit.
void KvMfGeoRecordSelectorOpt2d::beginTrial(const void* first) {
  resetEntity();
  m_trialDecider.record = nullptr;
  m_lineDecider.entity = nullptr;
  m_trialFirst = first;
  m_trial = true;
  // The result that stands if no record decides: a window entity is in until a record outside
  // turns up, any other is missed until a record is hit.
  m_trialHit = isWindowMode();
}

KvMfGeoRecordSelectorOpt2d::TrialScope::TrialScope(KvMfGeoRecordSelectorOpt2d& selector, const void* first)
    : m_selector(selector) {
  m_selector.beginTrial(first);
}

// Marks the scope as ended, so the destructor leaves the kept answer in place for the select that
// follows.
bool KvMfGeoRecordSelectorOpt2d::TrialScope::end() {
  m_ended = true;
  return m_selector.endTrial();
}

// Leaving the scope without end(), by an early return or an exception, closes the trial and
// discards its answer, so a trial that ran halfway is never reused.
KvMfGeoRecordSelectorOpt2d::TrialScope::~TrialScope() {
  if (m_ended)
    return;
  m_selector.endTrial();
  m_selector.dropTrial();
}

// An identity used for comparison: the persistent id if there is one, else the transient drawable.
// Null means there is no current descriptor.
const void* KvMfGeoRecordSelectorOpt2d::currentEntity() const {
  const KvGiDrawableDesc* desc = processor() ? processor()->currentDesc() : nullptr;
  if (!desc)
    return nullptr;
  return desc->persistId ? static_cast<const void*>(desc->persistId)
                         : static_cast<const void*>(desc->transientDrawable);
}

bool KvMfGeoRecordSelectorOpt2d::trialLine(const KvGePoint3d (&ends)[2]) {
  // A lone line has no record list, hence the null first record; its answer goes to m_lineDecider
  // and not to m_trialDecider.
  TrialScope scope(*this, nullptr);
  if (beforeRecord()) {
    const int32_t answer = selectLinePoints(ends);
    // Just hits are kept. The entity doubles as the "is set" mark, so without a current entity
    // nothing is held.
    if (answer >= 0 && keepsDeciders())
      m_lineDecider = {currentEntity(), {ends[0], ends[1]}, answer};
    recordAnswer(answer);
  }
  return scope.end();
}

// Tells whether selectDecidedLine may replace the full select. It only looks: the kept answer is
// not used up here.
bool KvMfGeoRecordSelectorOpt2d::holdsLineHit(const KvGePoint3d (&ends)[2]) const {
  return m_lineDecider.entity && !m_trial && !m_trialDecider.record && m_selector &&
         m_lineDecider.entity == currentEntity() && sameBits(m_lineDecider.ends[0], ends[0]) &&
         sameBits(m_lineDecider.ends[1], ends[1]);
}

// selectRecords step by step: beginRecords; takeTrialDecider finds no record kept; the walk's beforeRecord before
// each record (the same each time), the trait records' selects (kNotGeometry, leaving the marker), the line's select
// (selectLinePoints, which takes the trial's answer), recordAnswer.
void KvMfGeoRecordSelectorOpt2d::selectDecidedLine(KvGsMarker marker) {
  // The caller must have checked holdsLineHit, because the kept answer is taken below without
  // comparing entity or end points again.
  beginRecords();
  m_trialFirst = nullptr;
  if (!beforeRecord())
    return;
  // Has to follow beginRecords, which resets the marker to -1; recordAnswer passes the marker on
  // if it is above 0.
  setCurrentMarker(marker);
  const int32_t answer = m_lineDecider.answer;
  m_lineDecider.entity = nullptr;
  recordAnswer(answer);
}

// A window's walk goes on past a record inside, so only the crossing-type modes have a deciding record to keep.
bool KvMfGeoRecordSelectorOpt2d::keepsDeciders() const {
  // Fence mode is left out because its reports need the marker and pixel lists, and a decider
  // holds just the answer and the marker state.
  return m_keepsTrials && mode() != kFenceMode && !isWindowMode();
}

void KvMfGeoRecordSelectorOpt2d::keepTrialAnswer(const void* record, int32_t answer) {
  if (!keepsDeciders())
    return;
  // The marker state is saved with the answer because recordAnswer derives the reported marker
  // from it, and a select that skips to this record would not have built it up.
  m_trialDecider = {m_trialFirst, currentEntity(), record, answer, m_currentMarker, m_markerBase, m_markerPerIndex};
}

bool KvMfGeoRecordSelectorOpt2d::takeTrialDecider(const void* first) {
  m_trialFirst = nullptr;
  if (!m_trialDecider.record)
    return false;
  // The answer holds only for the same first record and the same entity while a selector exists.
  // On a mismatch it is discarded, so it cannot turn up later for another entity.
  if (m_trialDecider.first != first || m_trialDecider.entity != currentEntity() || !m_selector) {
    m_trialDecider.record = nullptr;
    return false;
  }
  return true;
}

// Uses up the kept answer and restores the marker state of its record. Call it after beginRecords,
// which would otherwise reset that state.
int32_t KvMfGeoRecordSelectorOpt2d::takeTrialAnswer() {
  const TrialDecider decider = m_trialDecider;
  m_trialDecider.record = nullptr;
  m_currentMarker = decider.currentMarker;
  m_markerBase = decider.markerBase;
  m_markerPerIndex = decider.markerPerIndex;
  return decider.answer;
}

bool KvMfGeoRecordSelectorOpt2d::endTrial() {
  m_trial = false;
  m_stop = false;
  return m_trialHit;
}

// recordAnswer's decisions without its reports: the first hit (in the window modes the first record outside)
// decides; so does a stop; the abort poll is left to the select that follows.
bool KvMfGeoRecordSelectorOpt2d::trialAnswer(int32_t answer) {
  // A record without geometry neither decides nor counts towards the abort poll.
  if (answer <= kNotGeometry)
    return true;
  const bool window = isWindowMode();
  if (window ? answer < 0 : answer >= 0) {
    m_trialHit = !window;
    return false;
  }
  if (m_stop)
    return false;
  // The trial gives up undecided at the 256th geometry record. Answering "hit" sends the entity on
  // to the real select, which can poll for an abort.
  if (m_geometryCount & kAbortPollBit) {
    m_trialHit = true;
    return false;
  }
  ++m_geometryCount;
  return true;
}

bool KvMfGeoRecordSelectorOpt2d::beforeRecord() {
  // False ends the walk over the records: the entity is already hit, or there is nothing to test
  // with.
  if (m_hit || !m_selector)
    return false;
  // Emptied before each record, so a fence report carries the crossings of its own record and none
  // of an earlier one.
  m_fenceMarkers.clear();
  m_fencePoints.clear();
  return true;
}

// Returns whether the walk should go on to the next record. During a trial nothing is reported.
bool KvMfGeoRecordSelectorOpt2d::recordAnswer(int32_t answer) {
  if (m_trial)
    return trialAnswer(answer);
  if (answer <= kNotGeometry)
    return true;
  KvGsSelectProcessor* proc = processor();
  if (!proc)
    return false;
  if (isWindowMode()) {
    // One record outside settles a window selection, so it is reported and the walk stops; records
    // inside pass silently.
    if (answer < 0) {
      proc->reportHit();
      setStop(true);
    }
  } else if (answer >= 0) {
    const KvGsMarker saved = m_currentMarker;
    // The answer is the index of the part that was hit: answer 3 with base 10 reports marker 13.
    if (m_markerPerIndex)
      m_currentMarker = answer + m_markerBase;
    // A fence collects crossings from all records, so m_hit stays false and the walk goes on,
    // unless addFenceCrossing has raised the stop.
    if (mode() == kFenceMode) {
      proc->setFenceHits(m_fenceMarkers.span(), m_fencePoints.span());
      proc->reportHit();
    } else {
      // The marker must be in the traits before reportHit. A value of 0 or less, such as the -1
      // after a reset, leaves the context's marker alone.
      if (m_currentMarker > 0)
        if (KvGiConveyorContext* context = proc->drawContext())
          context->subEntityTraits().setSelectionMarker(m_currentMarker);
      proc->reportHit();
      m_hit = true;
      setStop(true);
    }
    // Undoes the marker derived from the index, so the next record starts from the marker set by
    // the records.
    m_currentMarker = saved;
  }
  if (m_stop)
    return false;
  // The bit stays set for 256 records in a row, so each of them asks, and then none of the next
  // 256 does.
  if (m_geometryCount & kAbortPollBit) {
    KvGiConveyorContext* context = proc->drawContext();
    if (context && context->giContext() && context->giContext()->regenAbort())
      return false;
  }
  ++m_geometryCount;
  return true;
}

void KvMfGeoRecordSelectorOpt2d::beginPlayedRecord() {
  m_answered = false;
  // The neutral result for a record that draws nothing: 0 counts as inside in the window modes, -1
  // as a miss in the others.
  m_result = isWindowMode() ? 0 : -1;
}

// Merges the answers of several drawing calls within one record. The first is taken as it is, and
// a later one replaces it only if it decides and the held one does not. Crossing: -1, 2, 5 gives
// 2. Window: 0, -1, 0 gives -1.
void KvMfGeoRecordSelectorOpt2d::answer(int32_t result) {
  if (!m_answered) {
    m_answered = true;
    m_result = result;
    return;
  }
  if (isWindowMode() ? (result < 0 && m_result >= 0) : (result >= 0 && m_result < 0))
    m_result = result;
}

// The span points into the shared buffer m_doubles, so the next call overwrites it; use it up
// before converting other points.
std::span<const KvddPointD> KvMfGeoRecordSelectorOpt2d::toDoubles(std::span<const KvddPoint> points) {
  m_doubles.resize(int64_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i)
    m_doubles[int32_t(i)] = {double(points[i].x), double(points[i].y)};
  return m_doubles.span();
}

void KvMfGeoRecordSelectorOpt2d::polyline(std::span<const KvddPoint> points) { polyline(toDoubles(points)); }

void KvMfGeoRecordSelectorOpt2d::polyline(std::span<const KvddPointD> points) {
  if (!m_selector || points.empty())
    return;
  answer(points.size() == 1 ? m_selector->selectPoints(points) : m_selector->selectPolyline(points));
}

void KvMfGeoRecordSelectorOpt2d::polygon(std::span<const KvddPoint> points) { polygon(toDoubles(points)); }

void KvMfGeoRecordSelectorOpt2d::polygon(std::span<const KvddPointD> points) {
  if (!m_selector || points.empty())
    return;
  answer(points.size() < 3 ? m_selector->selectPolyline(points) : m_selector->selectPolygon(points));
}

// The explicit this-> is needed because the parameter hides the method of the same name.
void KvMfGeoRecordSelectorOpt2d::points(std::span<const KvddPoint> points) { this->points(toDoubles(points)); }

void KvMfGeoRecordSelectorOpt2d::points(std::span<const KvddPointD> points) {
  if (m_selector && !points.empty())
    answer(m_selector->selectPoints(points));
}

void KvMfGeoRecordSelectorOpt2d::segments(std::span<const KvddPoint> points) { segments(toDoubles(points)); }

void KvMfGeoRecordSelectorOpt2d::segments(std::span<const KvddPointD> points) {
  if (m_selector && points.size() >= 2)
    answer(m_selector->selectSegments(points));
}

void KvMfGeoRecordSelectorOpt2d::polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  size_t at = 0;
  for (int32_t count : counts) {
    // The sign of a count is ignored. Counts {4, -3} over 7 points give the outlines 0-3 and 4-6.
    // A count that reaches past the points ends the loop, while the outlines before it have
    // already been answered.
    const size_t n = size_t(std::abs(count));
    if (at + n > points.size())
      break;
    polygon(points.subspan(at, n));
    at += n;
  }
}

void KvMfGeoRecordSelectorOpt2d::gradientFill(std::span<const KvddGradientVertex> vertices,
                                              std::span<const KvddGradientTriangle> triangles) {
  for (const KvddGradientTriangle& triangle : triangles) {
    KvddPoint corners[3];
    bool valid = true;
    for (int i = 0; i < 3; ++i) {
      // A triangle naming a missing vertex is skipped as a whole; the other triangles are still
      // tested.
      if (triangle.vertex[i] >= vertices.size()) {
        valid = false;
        break;
      }
      corners[i] = {vertices[triangle.vertex[i]].x, vertices[triangle.vertex[i]].y};
    }
    if (valid)
      polygon(std::span<const KvddPoint>(corners, 3));
  }
}

// A raster image picks by its frame: the parallelogram of its three corners, or its clip boundary.
void KvMfGeoRecordSelectorOpt2d::drawRasterImage(const KvGiRasterImage*, const KvddRasterPlacement& placement) {
  if (!placement.boundary.empty()) {
    polygon(placement.boundary);
    return;
  }
  // The fourth corner completes the parallelogram: upper left (0, 0), upper right (10, 0) and
  // lower left (0, 5) give (10, 5).
  const KvddPoint lowerRight{placement.upperRight.x + placement.lowerLeft.x - placement.upperLeft.x,
                             placement.upperRight.y + placement.lowerLeft.y - placement.upperLeft.y};
  const KvddPoint frame[4] = {placement.upperLeft, placement.upperRight, lowerRight, placement.lowerLeft};
  polygon(std::span<const KvddPoint>(frame, 4));
}

void KvMfGeoRecordSelectorOpt2d::drawOwnerDraw(const KvGiSelfGdiDrawable*, const KvGePoint3d& origin,
                                               const KvGeVector3d& widthEdge, const KvGeVector3d& heightEdge, bool) {
  if (!view())
    return;
  // The corners come in world coordinates and are mapped here; the depth is dropped because the
  // test runs in pixels.
  const KvGeMatrix3d toDevice = view()->metafileView().worldToDeviceMatrix();
  const KvGePoint3d corners[4] = {origin, origin + widthEdge, origin + widthEdge + heightEdge, origin + heightEdge};
  KvddPointD pixels[4];
  for (int i = 0; i < 4; ++i) {
    const KvGePoint3d p = toDevice * corners[i];
    pixels[i] = {p.x, p.y};
  }
  polygon(std::span<const KvddPointD>(pixels, 4));
}

void KvMfGeoRecordSelectorOpt2d::directPolyline(std::span<const KvddPoint> points, const KvCmEntityColor&,
                                                KvGiLineWeight) {
  polyline(points);
}

// Returns its answer instead of merging it through answer(), so the caller has to pass it to
// recordAnswer. The same goes for the other methods here that return an answer.
int32_t KvMfGeoRecordSelectorOpt2d::selectPixelPolyline(std::span<const KvddPointD> points) {
  if (!m_selector || points.empty())
    return -1;
  return points.size() == 1 ? m_selector->selectPoints(points) : m_selector->selectPolyline(points);
}

int32_t KvMfGeoRecordSelectorOpt2d::selectPixelArea(std::span<const KvddPointD> points) {
  return m_selector ? m_selector->selectArea(points) : -1;
}

// Maps record points with the player's active transform, using the player's own buffer of doubles
// as the target, so a later mapping may overwrite them. Null means nothing could be mapped, which
// the callers turn into -1.
const KvddPointD* KvMfGeoRecordSelectorOpt2d::mappedPoints(int32_t count, const KvGePoint3d* points) {
  if (!m_player || !m_player->transforms() || count < 1 || !points)
    return nullptr;
  return m_player->transforms()->active().toPixels(count, points, m_player->doublePoints(count));
}

int32_t KvMfGeoRecordSelectorOpt2d::selectPolylinePoints(int32_t count, const KvGePoint3d* points) {
  const KvddPointD* pixels = mappedPoints(count, points);
  return pixels ? selectPixelPolyline(std::span<const KvddPointD>(pixels, size_t(count))) : -1;
}

// The pixels come from the active transform's toPixels as mappedPoints has them, on the stack instead of the
// player's buffer.
int32_t KvMfGeoRecordSelectorOpt2d::selectLinePoints(const KvGePoint3d (&points)[2]) {
  // The kept answer is good for one line: it is cleared whether or not this line matches, and a
  // mismatch falls through to a real test. A running trial passes it by.
  if (m_lineDecider.entity && !m_trial) {
    const LineDecider decider = m_lineDecider;
    m_lineDecider.entity = nullptr;
    if (decider.entity == currentEntity() && sameBits(decider.ends[0], points[0]) &&
        sameBits(decider.ends[1], points[1]))
      return decider.answer;
  }
  if (!m_selector || !m_player || !m_player->transforms())
    return -1;
  KvddPointD pixels[2];
  m_player->transforms()->active().toPixels(2, points, pixels);
  return m_selector->selectSegment(pixels[0], pixels[1]);
}

// A polygon of fewer than three points has no inside: it is tested as the polyline of its points.
int32_t KvMfGeoRecordSelectorOpt2d::selectPolygonPoints(int32_t count, const KvGePoint3d* points) {
  const KvddPointD* pixels = mappedPoints(count, points);
  if (!pixels || !m_selector)
    return -1;
  const std::span<const KvddPointD> mapped(pixels, size_t(count));
  return count < 3 ? m_selector->selectPolyline(mapped) : m_selector->selectPolygon(mapped);
}

int32_t KvMfGeoRecordSelectorOpt2d::selectSegmentPoints(int32_t pairCount, const KvGePoint3d* points) {
  // Two points make a segment, so 3 pairs read 6 points. A count of zero or less is not mapped at
  // all.
  const KvddPointD* pixels = pairCount > 0 ? mappedPoints(2 * pairCount, points) : nullptr;
  if (!pixels || !m_selector)
    return -1;
  return m_selector->selectSegments(std::span<const KvddPointD>(pixels, size_t(2 * pairCount)));
}

void KvMfGeoRecordSelectorOpt2d::selectPixelPoints(std::span<const KvddPoint> points) {
  if (!m_selector || points.empty())
    return;
  // Runs a whole entity in one call, without a walk over records. Answers kept from a trial are
  // dropped, since these pixels were not what the trial tested.
  beginRecords();
  m_trialDecider.record = nullptr;
  m_lineDecider.entity = nullptr;
  m_trialFirst = nullptr;
  // Stands in for beforeRecord, which is not called on this path; crossings of the previous entity
  // would otherwise be reported again.
  if (mode() == kFenceMode) {
    m_fenceMarkers.clear();
    m_fencePoints.clear();
  }
  const int32_t result =
      points.size() == 1 ? m_selector->selectPoints(toDoubles(points)) : kvMfSelectPixelPolyline(*m_selector, points);
  recordAnswer(result);
}

KvMfGeoRecordSelector3d::KvMfGeoRecordSelector3d() : m_transform(std::make_unique<KvGiXform>()) {}
KvMfGeoRecordSelector3d::~KvMfGeoRecordSelector3d() {
  // Covers a selector destroyed in the middle of a selection: its output must leave the
  // processor's input before m_transform is destroyed.
  if (m_connected && processor())
    processor()->input().removeSourceNode(m_transform->output());
}

bool KvMfGeoRecordSelector3d::beginSelection(KvMfViewAccess* view, KvGsSelectProcessor* processor) {
  if (!view || !KvMfGeoRecordSelector::beginSelection(view, processor))
    return false;
  KvGsBaseVectorizeView& metafileView = view->metafileView();
  m_modelMatrix = metafileView.viewingMatrix();
  m_eyeToScreen = metafileView.eyeToScreenMatrix();
  // The view's matrix is also kept in m_modelMatrix as the base that setModelTransform builds on.
  m_transform->setTransform(m_modelMatrix);
  m_transform->output().setDrawContext(view->conveyorDrawContext());
  processor->input().addSourceNode(m_transform->output());
  // Remembers that the output is hooked in, so that it is removed once, by endSelection or by the
  // destructor.
  m_connected = true;
  m_hit = false;
  return true;
}

void KvMfGeoRecordSelector3d::endSelection() {
  // Must come before the base call, which clears the processor needed here.
  if (m_connected && processor())
    processor()->input().removeSourceNode(m_transform->output());
  m_connected = false;
  KvMfGeoRecordSelector::endSelection();
}

// The hit test happens downstream of m_transform, so the selection state of the current descriptor
// counts as well as the selector's own flag.
bool KvMfGeoRecordSelector3d::isHit() const {
  const KvGiDrawableDesc* desc = processor() ? processor()->currentDesc() : nullptr;
  return m_hit || (desc && desc->has(KvGiSelectionState::kStopSelection));
}

bool KvMfGeoRecordSelector3d::isStop() const {
  const KvGiDrawableDesc* desc = processor() ? processor()->currentDesc() : nullptr;
  return m_stop || (desc && desc->has(KvGiSelectionState::kDone));
}

void KvMfGeoRecordSelector3d::beginRecords() {
  m_stop = false;
  markTested(processor());
}

// Null outside a selection, when geometry fed to the transform would have no processor behind it.
KvGiConveyorGeometry* KvMfGeoRecordSelector3d::entryGeometry() const {
  return m_connected ? m_transform.get() : nullptr;
}

KvGiConveyorContext* KvMfGeoRecordSelector3d::drawContext() const {
  return processor() ? processor()->drawContext() : nullptr;
}

const KvGeMatrix3d& KvMfGeoRecordSelector3d::worldToSelection() const { return m_transform->transform(); }

void KvMfGeoRecordSelector3d::setModelTransform(const KvGeMatrix3d& matrix) {
  // Composes with the saved view matrix and not with the transform in force, so calls replace one
  // another: after A and then B the result is view * B. The given matrix acts on the points first,
  // and identity restores the plain view.
  m_transform->setTransform(m_modelMatrix * matrix);
}
