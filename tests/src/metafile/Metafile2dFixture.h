// Shared pieces of the two-dimensional metafile tests: a view that a metafiler can attach to (a plan view of a
// 400 x 300 pixel viewport over a 40 x 30 field), an output that writes down every pixel call, and helpers that
// record primitives through the Opt2d metafiler and play them back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pixels/render/KvddPixelOutput2d.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "metafile/base/KvMfViewAccess.h"
#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"
#include "metafile/opt2d/KvMfGeometryProcessorOpt2d.h"
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

namespace mftest {

// Lets a test record primitives into a container, play the container back and read the pixel calls
// that came out. The bench at the end ties three parts together: a plan view that supplies the
// matrices and state flags, an output that logs calls instead of drawing, and the metafiler
// between them. Recording runs a callback between the begin and end of a container, with traits
// pending from the start. Playback empties the log, makes the view the play target and returns a
// copy of the log. Tests steer a play by changing the public fields of the view and the output
// beforehand.
class PlanView final : public KvGsBaseVectorizeView, public KvMfViewAccess {
 public:
  // The rectangle runs from y = 300 to y = 0, so device y grows downwards. At 10 pixels a unit the
  // world origin lands on pixel (200, 150) and the point (-9, -5) on (110, 200).
  PlanView() {
    setViewport(KvGsDCRect(0, 400, 300, 0));
    setView({0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 40.0, 30.0);
  }
  bool vectorizeDrawable(const KvGiDrawable*) override { return false; }

  KvGsBaseVectorizeView& metafileView() override { return *this; }
  KvGiConveyorContext* conveyorDrawContext() override { return nullptr; }
  uint32_t vectorizationState() const override { return state; }
  KvGeMatrix3d cachedWorldToEye() const override { return worldToEyeMatrix(); }
  // The rectangle is in eye units and centred on the view axis: a 40 x 30 field gives (-20, -15)
  // to (20, 15).
  void cachedViewRect(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const override {
    lowerLeft = {-fieldWidth() / 2, -fieldHeight() / 2};
    upperRight = {fieldWidth() / 2, fieldHeight() / 2};
  }
  // Null until a test fills in a valid transform.
  const KvMfFastTransform* fastTransform() const override { return fast.valid ? &fast : nullptr; }
  KvGiConveyorGeometry* outputGeometry() override { return nullptr; }
  // The answer is false for an invalid box, though the box is copied out either way. The default
  // of 10 units each way is only 100 pixels from the origin; tests that widen it attach the view
  // again afterwards.
  bool sceneExtents(KvGeExtents3d& extents) override {
    extents = scene;
    return extents.isValidExtents();
  }

  uint32_t state = 0;
  KvMfFastTransform fast;
  KvGeExtents3d scene{{-10, -10, 0}, {10, 10, 0}};
};

// One call that reached the output, with its integer pixels (double pixels rounded are kept apart by the flag).
struct OutputCall {
  std::string what;  // "polyline", "polygon", "points", "segments", "color", "lineweight", "gradient", ...
  // Also carries values that are no pixels: a text call stores its position first, then one (step,
  // character code) pair for each character.
  std::vector<KvddPoint> pixels;
  std::vector<KvddPointD> doubles;
  // Set by addDoubles alone. Owner-draw and image calls fill the doubles too but leave this false.
  bool viaDoubles = false;
  // Its meaning follows the kind of call: a colour, a line weight, a font height, a flag or a
  // number of triangles.
  uint32_t value = 0;
};

class RecordingOutput : public KvddPixelOutput2d {
 public:
  std::vector<OutputCall> calls;
  bool highlighted = false;
  int32_t style = 0;
  bool refuseRaster = false;
  // Runs after the polyline has been logged, while the playback that sent it is still under way,
  // so a test can try to re-enter the metafiler from here.
  std::function<void()> onPolyline;

  // Compares the whole name and keeps the order of arrival, so "polypolygon" does not find
  // "polypolygon even-odd".
  std::vector<OutputCall> only(const std::string& what) const {
    std::vector<OutputCall> result;
    for (const OutputCall& call : calls)
      if (call.what == what)
        result.push_back(call);
    return result;
  }

  bool isHighlighted() const override { return highlighted; }
  int32_t highlightStyle() const override { return style; }
  void setHighlight(bool on, int32_t s) override {
    calls.push_back({on ? "highlight-on" : "highlight-off"});
    highlighted = on;
    style = s;
  }
  void setLineWeight(KvGiLineWeight w) override { calls.push_back({"lineweight", {}, {}, false, uint32_t(w)}); }
  void setColor(const KvCmEntityColor& c) override { calls.push_back({"color", {}, {}, false, c.color()}); }
  void setTransparency(const KvCmTransparency& t) override {
    calls.push_back({"transparency", {}, {}, false, t.serializeOut()});
  }
  void setPlotStyle(const KvPsPlotStyleData&) override { calls.push_back({"plotstyle"}); }
  void setTraits(const KvGiSubEntityTraitsData&) override { calls.push_back({"traits"}); }
  void polyline(std::span<const KvddPointD> p) override {
    addDoubles("polyline", p);
    if (onPolyline)
      onPolyline();
  }
  void polyline(std::span<const KvddPoint> p) override {
    add("polyline", p);
    if (onPolyline)
      onPolyline();
  }
  void polygon(std::span<const KvddPointD> p) override { addDoubles("polygon", p); }
  void polygon(std::span<const KvddPoint> p) override { add("polygon", p); }
  void points(std::span<const KvddPoint> p) override { add("points", p); }
  void segments(std::span<const KvddPoint> p) override { add("segments", p); }
  // The counts give the vertices of each polygon, and their sum says how many points belong to the
  // call: {4, 3} logs the first 7. The span must hold at least that many. Where one polygon ends
  // and the next begins is not logged.
  void polyPolygon(std::span<const KvddPoint> p, std::span<const int32_t> counts) override {
    int32_t total = 0;
    for (const int32_t count : counts)
      total += count;
    add("polypolygon", p.first(size_t(total)));
  }
  void polyPolygonByRule(std::span<const KvddPointD> p, std::span<const int32_t>, KvddFillRule rule) override {
    addDoubles(rule == KvddFillRule::kEvenOdd ? "polypolygon even-odd" : "polypolygon nonzero", p);
  }
  void directPolyline(std::span<const KvddPoint> p, const KvCmEntityColor& c, KvGiLineWeight) override {
    add("direct", p);
    // The colour goes into the entry that add() has just appended, so this line has to come
    // second.
    calls.back().value = c.color();
  }
  bool refusesRaster() const override { return refuseRaster; }
  void drawOwnerDraw(const KvGiSelfGdiDrawable*, const KvGePoint3d& origin, const KvGeVector3d& width,
                     const KvGeVector3d& height, bool axisAlignedOnly) override {
    OutputCall call{"ownerdraw"};
    call.doubles = {{origin.x, origin.y}, {width.x, width.y}, {height.x, height.y}};
    call.value = axisAlignedOnly;
    calls.push_back(call);
  }
  void drawText(int32_t x, int32_t y, std::span<const char16_t> characters, std::span<const int32_t> steps,
                KvddLogFont& font) override {
    OutputCall call{"text"};
    call.pixels.push_back({x, y});
    // The loop reads one step per character, so steps must be at least as long as characters. "AB"
    // at (5, 7) with steps 6 and 6 is logged as (5, 7), (6, 65), (6, 66).
    for (size_t i = 0; i < characters.size(); ++i)
      call.pixels.push_back({steps[i], int32_t(characters[i])});
    call.value = uint32_t(font.height);
    lastFont = font;
    calls.push_back(call);
  }
  void drawRasterImage(const KvGiRasterImage* image, const KvddRasterPlacement& placement) override {
    OutputCall call{"image"};
    call.pixels = {placement.upperLeft, placement.upperRight, placement.lowerLeft};
    // The outline follows the three corners, so boundary points start at index 3.
    call.pixels.insert(call.pixels.end(), placement.boundary.begin(), placement.boundary.end());
    call.doubles = {{placement.values[0], placement.values[1]}, {placement.values[2], 0.0}};
    call.value = placement.transparent;
    lastImage = image;
    calls.push_back(call);
  }
  const KvGiRasterImage* lastImage = nullptr;
  // Kept for penWidth() to answer, but not logged.
  void setPenWidth(int32_t pixels) override { penPixels = pixels; }
  int32_t penWidth() const override { return penPixels; }
  KvddLogFont lastFont{};
  int32_t penPixels = 3;
  // Logs the vertex positions and the number of triangles; colours and triangle indices are
  // dropped.
  void gradientFill(std::span<const KvddGradientVertex> vertices,
                    std::span<const KvddGradientTriangle> triangles) override {
    OutputCall call{"gradient"};
    for (const KvddGradientVertex& v : vertices)
      call.pixels.push_back({v.x, v.y});
    call.value = uint32_t(triangles.size());
    calls.push_back(call);
  }

 private:
  void add(const char* what, std::span<const KvddPoint> p) { calls.push_back({what, {p.begin(), p.end()}}); }
  // Stores the exact doubles and their rounded pixels, so a test can compare pixels without caring
  // which overload was called.
  void addDoubles(const char* what, std::span<const KvddPointD> p) {
    OutputCall call{what};
    call.viaDoubles = true;
    call.doubles.assign(p.begin(), p.end());
    for (const KvddPointD& point : p)
      call.pixels.push_back({kvMfRoundPixel(point.x), kvMfRoundPixel(point.y)});
    calls.push_back(call);
  }
};

// A metafiler attached to a plan view and playing into a recording output.
struct Opt2dBench {
  // The metafiler is given pointers to the view and the output. Members are destroyed in reverse
  // order, so both outlive the reference held below them.
  PlanView view;
  RecordingOutput output;
  KvSmartPtr<KvMfMetafilerOpt2d> metafiler = KvRxObjectImpl<KvMfMetafilerOpt2d>::createObject();

  Opt2dBench() {
    metafiler->attachView(&view);
    metafiler->setFixedOutput(&output);
  }
  KvMfGeometryProcessorOpt2d& processor() { return *metafiler->opt2dProcessor(); }
  KvMfGeoRecordPlayerOpt2d& player() { return *metafiler->player(); }

  // Records what the callback draws into the processor, starting with all traits changed.
  KvSmartPtr<KvMfGeoContainerOpt2d> record(const std::function<void(KvMfGeometryProcessorOpt2d&)>& draw,
                                           const KvGiSubEntityTraitsData& traits = {}) {
    KvSmartPtr<KvMfGeometryContainer> created = metafiler->newContainer();
    // The reference given up by detach() is adopted as it is, so the count is not raised a second
    // time.
    KvSmartPtr<KvMfGeoContainerOpt2d> container(static_cast<KvMfGeoContainerOpt2d*>(created.detach()), kKvRxObjAttach);
    metafiler->beginRecording(container.get());
    // Set after recording has begun and before the first primitive, so that the traits belong to
    // this container.
    metafiler->setPendingTraits(kKvMfAllTraitsChanged, &traits, nullptr, nullptr);
    // Without a draw context the simplifier takes its fill mode from here.
    processor().forceFill(traits.fillType() == KvGiFillType::kFillAlways);
    draw(processor());
    processor().unforceFill();
    metafiler->endRecording(container.get());
    return container;
  }
  // The types of the container's records in chain order.
  static std::vector<int32_t> types(const KvMfGeoContainerOpt2d& container) {
    std::vector<int32_t> result;
    for (const KvMfGeoRecord2d* r = container.firstRecord(); r; r = r->next)
      result.push_back(int32_t(r->type()));
    return result;
  }
  // Plays the container for the view and answers what reached the output.
  std::vector<OutputCall> play(KvMfGeoContainerOpt2d& container) {
    // Only the log is emptied; pen width, highlight and last font carry over. A test that wants
    // several plays in one log calls playCached on the metafiler itself.
    output.calls.clear();
    metafiler->setPlayTarget(&view);
    metafiler->playCached(&container, &view);
    return output.calls;
  }
};

}  // namespace mftest
