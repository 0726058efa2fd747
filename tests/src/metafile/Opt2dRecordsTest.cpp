// Records that decide at playback (frames, ellipses, highlighted fills) and the records' stream format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "Metafile2dFixture.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "metafile/base/KvMfPlaySettings.h"
#include "metafile/record2d/KvMfCurveRecords2d.h"
#include "metafile/record2d/KvMfGradientRecord2d.h"
#include "metafile/record2d/KvMfGeometryRecords2d.h"
#include "metafile/record2d/KvMfTraitRecords2d.h"
#include "metafile/record2d/KvMfWidePolylineRecord2d.h"

namespace {

using mftest::Opt2dBench;
using mftest::OutputCall;

// A container holding the given records in order.
KvMfGeoContainerOpt2d& holding(KvSmartPtr<KvMfGeometryContainer>& container,
                               std::initializer_list<KvMfGeoRecord2d*> records) {
  // The cast holds for containers made by the bench's metafiler. The returned reference is to the
  // object in the smart pointer, which the caller has to keep alive.
  auto& opt2d = *static_cast<KvMfGeoContainerOpt2d*>(container.get());
  KvMfGeoRecord2d* previous = nullptr;
  // Links the records by hand, without a processor: the first becomes the head and each later one
  // hangs on the one before. No traits record is added, so a test that needs one has to pass it.
  for (KvMfGeoRecord2d* record : records) {
    if (previous)
      previous->next = record;
    else
      opt2d.setFirstRecord(record);
    previous = record;
  }
  return opt2d;
}

// The square is closed by repeating its first corner, so it has five vertices. The caller gets a
// bare pointer and has to give it to a container or delete it.
KvMfFrameRecord2d* frame(uint32_t flags) {
  auto* record = new KvMfFrameRecord2d();
  const KvGePoint3d square[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  record->setPoints(5, square);
  record->flags = flags;
  return record;
}

// A plain frame shows only when the output is highlighted. The highlight flag draws the outline in
// any case, and the grips flag adds one circle for each of the five points, the repeated one
// included: 5 alone, 6 with the outline.
TEST(Opt2dRecords, FramesDrawByTheirFlagsAndPutTheHighlightBack) {
  const struct {
    uint32_t flags;
    bool highlighted;
    size_t polylines;
  } cases[] = {{kKvMfFramePlain, false, 0},
               {kKvMfFramePlain, true, 1},
               {kKvMfFrameHighlight, false, 1},
               {kKvMfFrameGrips, false, 5},
               {kKvMfFrameGrips | kKvMfFrameHighlight, false, 6}};
  for (const auto& c : cases) {
    Opt2dBench bench;
    auto container = bench.metafiler->newContainer();
    // Highlight and style are set before playing and compared afterwards: a frame may change both
    // while it draws but has to leave them as they were.
    bench.output.highlighted = c.highlighted;
    bench.output.style = 3;
    bench.play(holding(container, {frame(c.flags)}));
    const auto lines = bench.output.only("polyline");
    EXPECT_EQ(lines.size(), c.polylines) << c.flags;
    EXPECT_EQ(bench.output.highlighted, c.highlighted);
    EXPECT_EQ(bench.output.style, 3);
    // The grips come before the outline, so the first polyline is the grip at (0, 0), which lies
    // at pixel (200, 150). Its radius is 0.8 * 5 = 4, hence the start at (204, 150).
    if (c.flags & kKvMfFrameGrips) {
      // A grip is a closed 32-point circle of 0.8 grip sizes around its vertex (the default grip size is 5).
      ASSERT_EQ(lines[0].pixels.size(), 32u);
      EXPECT_EQ(lines[0].pixels.front(), lines[0].pixels.back());
      EXPECT_EQ(lines[0].pixels.front(), (KvddPoint{204, 150}));
    }
    if (c.flags & kKvMfFrameHighlight) {
      EXPECT_EQ(bench.output.only("highlight-on").size(), 1u);
    }
  }
}

// The settings travel from the host through the view to the records at playback, so they have to
// be set on the view before the container is played.
TEST(Opt2dRecords, RecordsReadTheHostSettingsTheirViewHandedOver) {
  Opt2dBench bench;
  KvMfPlaySettings settings;
  settings.gripColor = KvCmEntityColor::fromIndex(3);
  settings.highlightFrameColor = KvCmEntityColor::fromIndex(5);
  settings.gripSize = 10;
  settings.highlightWhileFilling = true;
  bench.view.setPlaySettings(settings);

  auto frames = bench.metafiler->newContainer();
  bench.play(holding(frames, {frame(kKvMfFrameGrips | kKvMfFrameHighlight)}));
  std::vector<uint32_t> colors;
  for (const auto& call : bench.output.only("color"))
    colors.push_back(call.value);
  // The container has no traits record, so both colour calls come from the frame itself: one for
  // all grips together, then one for the outline.
  EXPECT_EQ(colors, (std::vector<uint32_t>{settings.gripColor.color(), settings.highlightFrameColor.color()}));
  // The grip around (0, 0) has 0.8 grip sizes of radius.
  EXPECT_EQ(bench.output.only("polyline").front().pixels.front(), (KvddPoint{208, 150}));

  auto* fill = new KvMfPolygonRecordSI2d();
  const KvGePoint3d square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  fill->setPoints(4, square);
  auto fills = bench.metafiler->newContainer();
  // A solid fill normally switches the highlight off while it plays. With the setting from above
  // it must not, and the polygon must still be drawn.
  bench.output.highlighted = true;
  bench.play(holding(fills, {fill}));
  EXPECT_TRUE(bench.output.only("highlight-off").empty()) << "a host that highlights while filling keeps the highlight";
  EXPECT_EQ(bench.output.only("polygon").size(), 1u);
}

// Both ellipses are recorded in the same way and the choice falls at playback, when the scale is
// known. At 10 pixels a unit the first has radii of 0.2 and 0.1 pixels, so four points are enough;
// the second has 80 and 30 and gets a full, closed outline.
TEST(Opt2dRecords, ATinyEllipsePlaysAsItsFourKeyPoints) {
  Opt2dBench bench;
  auto container = bench.record([](auto& p) {
    p.ellipArcProc(KvGeEllipArc3d({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 0.02, 0.01));
    p.ellipArcProc(KvGeEllipArc3d({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 8.0, 3.0));
  });
  bench.play(*container);
  const auto lines = bench.output.only("polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pixels.size(), 4u);
  EXPECT_GT(lines[1].pixels.size(), 32u);
  EXPECT_EQ(lines[1].pixels.front(), lines[1].pixels.back());
}

// The traits play twice. Once they take their turn in the chain, and once more after the highlight
// is off, because the fill has to be drawn with its own traits in the unhighlighted state.
TEST(Opt2dRecords, SolidFillsPlayUnhighlightedWithTheirTraitsAndRestoreTheHighlight) {
  Opt2dBench bench;
  auto* traits = new KvMfAllTraitsRecord2d();
  traits->color = KvCmEntityColor(9, 8, 7);
  auto* fill = new KvMfPolygonRecordSI2d();
  const KvGePoint3d square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  fill->setPoints(4, square);
  // The processor sets this link while recording; in a chain made by hand it has to be set here.
  // The traits record also stands in the chain itself, before the fill.
  fill->traits = traits;
  auto container = bench.metafiler->newContainer();
  bench.output.highlighted = true;
  bench.output.style = 2;
  const auto calls = bench.play(holding(container, {traits, fill}));
  std::vector<std::string> order;
  for (const auto& call : calls)
    order.push_back(call.what);
  EXPECT_EQ(order, (std::vector<std::string>{"color", "lineweight", "transparency", "highlight-off", "color",
                                             "lineweight", "transparency", "polygon", "highlight-on"}));
  EXPECT_EQ(bench.output.style, 2);
}

// An owner-drawn object that is never asked to draw here: the output stands in for the device.
class NoDrawing : public KvGiSelfGdiDrawable {
 public:
  // The result does not matter, since the output notes the call without asking the object to draw.
  bool draw(void*, void*, const int32_t[4]) const override { return false; }
};

// The two calls make records of the same type, 1032, that differ in their position: the first
// keeps it as given, the second has the block transform applied.
TEST(Opt2dRecords, OwnerDrawnObjectsReachTheDeviceWithTheirFirstLevelBlockTransform) {
  const NoDrawing object;
  // Recording is the same in both rounds. A device that refuses raster drawing also refuses these
  // objects, but only when they are played.
  for (bool refuse : {false, true}) {
    Opt2dBench bench;
    auto container = bench.record([&](auto& p) {
      p.ownerDrawRecord({1, 2, 0}, {3, 0, 0}, {0, 2, 0}, &object, true, false);
      p.ownerDrawRecord2({1, 2, 0}, {3, 0, 0}, {0, 2, 0}, &object, false, false);
      p.ownerDrawRecord({1, 2, 0}, {3, 0, 0}, {0, 2, 0}, nullptr, false, false);  // no object: no record
    });
    EXPECT_EQ(Opt2dBench::types(*container), (std::vector<int32_t>{1, 1032, 1032}));
    KvGeMatrix3d block;
    // Row 0, column 3 is the translation in x, so the block moves points by 10.
    block(0, 3) = 10.0;
    bench.output.refuseRaster = refuse;
    // Played by hand here: the target and the model transform have to be in place before the
    // cached container is played.
    bench.metafiler->setPlayTarget(&bench.view);
    bench.metafiler->setModelTransform(block, 1, 1);
    bench.output.calls.clear();
    bench.metafiler->playCached(container.get(), &bench.view);
    const auto drawn = bench.output.only("ownerdraw");
    ASSERT_EQ(drawn.size(), refuse ? 0u : 2u);
    if (refuse)
      continue;
    EXPECT_DOUBLE_EQ(drawn[0].doubles[0].x, 1.0);
    EXPECT_EQ(drawn[0].value, 1u);
    // The origin of the second record moves from 1 to 1 + 10 = 11, while the first one stayed at
    // 1.
    EXPECT_DOUBLE_EQ(drawn[1].doubles[0].x, 11.0);
    EXPECT_DOUBLE_EQ(drawn[1].doubles[1].x, 3.0);  // edges are vectors: not moved
  }
}

// A byte stream in memory: reading past its end and writing past its capacity come up short.
class MemoryStream : public KvMfByteStream {
 public:
  std::vector<uint8_t> bytes;
  // Reading has its own position and writing appends at the end, so a record can be written and
  // then read back from the same stream.
  size_t position = 0;
  size_t capacity = SIZE_MAX;
  bool readBytes(void* buffer, uint32_t count) override {
    // All or nothing: a read that does not fit copies nothing and leaves the position alone. The
    // position does not pass the size, so the subtraction cannot wrap.
    if (count > bytes.size() - position)
      return false;
    std::memcpy(buffer, bytes.data() + position, count);
    position += count;
    return true;
  }
  bool writeBytes(const void* buffer, uint32_t count) override {
    // The same rule for writing. The capacity must not be set below what the stream already holds,
    // or the unsigned difference would wrap to a huge number.
    if (count > capacity - bytes.size())
      return false;
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
    return true;
  }
};

TEST(Opt2dRecords, StreamsCarryThePayloadsTheyDefine) {
  KvMfAllTraitsRecord2d traits;
  traits.color = KvCmEntityColor(1, 2, 3);
  traits.lineWeight = KvGiLineWeight::k050;
  traits.marker = 77;
  traits.transparency = KvCmTransparency(uint8_t(100));
  MemoryStream stream;
  ASSERT_TRUE(traits.writeTo(stream));
  // The size is fixed at 16 bytes, which hold the colour, the line weight and the marker. A field
  // added to the payload changes the format and shows up here.
  EXPECT_EQ(stream.bytes.size(), 16u);
  KvMfAllTraitsRecord2d back;
  ASSERT_TRUE(back.readFrom(stream));
  EXPECT_EQ(back.color, traits.color);
  EXPECT_EQ(back.lineWeight, traits.lineWeight);
  EXPECT_EQ(back.marker, 77);
  // The written record had a transparency of its own, but the one read back keeps its default.
  EXPECT_EQ(back.transparency, KvCmTransparency());  // not carried

  KvMfCWPLineRecord2d wide;
  wide.filled = true;
  wide.closed = true;
  wide.halfWidth = {0.5, 0, 0};
  wide.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  MemoryStream wideStream;
  wide.writeTo(wideStream);
  uint32_t flags = 0;
  // The flags are the first four bytes. Filled and closed take one bit each, so both together read
  // as 3.
  std::memcpy(&flags, wideStream.bytes.data(), 4);
  EXPECT_EQ(flags, 3u);
  KvMfCWPLineRecord2d wideBack;
  wideBack.readFrom(wideStream);
  EXPECT_TRUE(wideBack.filled && wideBack.closed);
  ASSERT_EQ(wideBack.vertices.size(), 3u);
  EXPECT_TRUE(wideBack.vertices[2].isEqualTo(wide.vertices[2]));

  KvMfFrameRecord2d* framed = frame(kKvMfFrameHighlight);
  MemoryStream frameStream;
  framed->writeTo(frameStream);
  KvMfFrameRecord2d frameBack;
  frameBack.readFrom(frameStream);
  EXPECT_EQ(frameBack.numPoints(), 5);
  EXPECT_EQ(frameBack.flags, 0u);  // the flags are not streamed
  // No container took this record, so the test has to delete it.
  delete framed;

  KvMfTransparencyRecord2d refused;
  MemoryStream empty;
  // A record kind without a stream format reports failure and must not leave a partial payload
  // behind.
  EXPECT_FALSE(refused.writeTo(empty));
  EXPECT_TRUE(empty.bytes.empty());
}

// Every record kind that streams, filled with a payload of its own. blank makes an empty record of the same class,
// fill a filled one; seed varies the payload.
struct StreamedKind {
  const char* name;
  // Both factories return a bare pointer to a new record, which the caller owns.
  std::function<KvMfGeoRecord2d*()> blank;
  std::function<KvMfGeoRecord2d*(int seed)> fill;
};

// The points start at x = -8 and stop short of 8: a count of 4 gives -8, -4, 0 and 4. The seed
// lifts them all, so two seeds give different bytes and different pixels. All z are +0.0, which a
// flat line requires.
std::vector<KvGePoint3d> zigzag(int count, int seed) {
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < count; ++i)
    points.push_back({-8.0 + 16.0 * i / count, (i % 2 ? 3.0 : -3.0) + seed, 0.0});
  return points;
}

template <class Record>
std::function<KvMfGeoRecord2d*(int)> withPoints(int count) {
  // One builder for several classes. The extents are brought up to date after the points are set,
  // and a marker is set only on the classes that have one, which the compiler decides for each
  // class.
  return [count](int seed) {
    auto* record = new Record();
    const std::vector<KvGePoint3d> points = zigzag(count, seed);
    record->setPoints(int32_t(points.size()), points.data());
    if constexpr (std::is_base_of_v<KvMfPolylineRecord2d, Record>)
      record->updateExtents();
    if constexpr (requires { record->marker; })
      record->marker = KvGsMarker(40 + seed);
    return record;
  };
}

template <class Record, int kCount>
std::function<KvMfGeoRecord2d*(int)> inlinePoints() {
  // For records with a fixed array instead of a setter. The count has to match the size of that
  // array, since the copy does not check it.
  return [](int seed) {
    auto* record = new Record();
    const std::vector<KvGePoint3d> points = zigzag(kCount, seed);
    std::copy(points.begin(), points.end(), record->points);
    return record;
  };
}

template <class Record>
std::function<KvMfGeoRecord2d*()> blankOf() {
  return [] { return new Record(); };
}

template <class Record>
KvMfGeoRecord2d* gradient(int seed) {
  auto* record = new Record();
  const KvGePoint3d vertices[3] = {{-5, -5, 0}, {5.0 + seed, -5, 0}, {0, 5, 0}};
  const KvMfGradientColor colors[3] = {{0xFF00, 0, 0, 0}, {0, 0xFF00, 0, 0}, {0, 0, 0xFF00, 0}};
  // The indices 0 to 2 name the three vertices above; the last of them is the one that the test of
  // corrupted counts overwrites.
  const KvddGradientTriangle triangle{{0, 1, 2}};
  record->set(3, vertices, colors, 1, &triangle);
  // Only one of the two classes has extents, so the branch has to be dropped at compile time for
  // the other one to build.
  if constexpr (std::is_same_v<Record, KvMfGradientRecordOpt2d>)
    kvMfExtentsOfPoints(record->extents, 3, vertices);
  return record;
}

// The round trip and the truncation test both run over this list, so a new kind that streams is
// covered by both once it is added here. Seeds 0 and 1 must give different payloads, otherwise
// leftovers of an old payload would go unnoticed.
const std::vector<StreamedKind>& streamedKinds() {
  static const std::vector<StreamedKind> kinds = {
      {"all traits", blankOf<KvMfAllTraitsRecord2d>(),
       [](int seed) {
         auto* record = new KvMfAllTraitsRecord2d();
         record->color = KvCmEntityColor(uint8_t(10 + seed), 20, 30);
         record->lineWeight = seed ? KvGiLineWeight::k100 : KvGiLineWeight::k050;
         record->marker = KvGsMarker(7 + seed);
         return record;
       }},
      {"colour", blankOf<KvMfColorRecord2d>(),
       [](int seed) {
         auto* record = new KvMfColorRecord2d();
         record->color = KvCmEntityColor(200, uint8_t(seed), 10);
         return record;
       }},
      {"line weight", blankOf<KvMfLineWeightRecord2d>(),
       [](int seed) {
         auto* record = new KvMfLineWeightRecord2d();
         record->lineWeight = seed ? KvGiLineWeight::k035 : KvGiLineWeight::k200;
         return record;
       }},
      {"marker", blankOf<KvMfGsMarkerRecord2d>(),
       [](int seed) {
         auto* record = new KvMfGsMarkerRecord2d();
         record->marker = KvGsMarker(90 + seed);
         return record;
       }},
      {"polyline", blankOf<KvMfPolylineRecord2d>(), withPoints<KvMfPolylineRecord2d>(6)},
      {"polyline with extents", blankOf<KvMfPolylineRecordOpt2d>(), withPoints<KvMfPolylineRecordOpt2d>(40)},
      {"frame", blankOf<KvMfFrameRecord2d>(), withPoints<KvMfFrameRecord2d>(5)},
      {"polygon", blankOf<KvMfPolygonRecord2d>(), withPoints<KvMfPolygonRecord2d>(7)},
      {"line", blankOf<KvMfLineRecord2d>(), inlinePoints<KvMfLineRecord2d, 2>()},
      {"flat line", blankOf<KvMfFlatLineRecord2d>(),
       [](int seed) {
         auto* record = new KvMfFlatLineRecord2d();
         const std::vector<KvGePoint3d> points = zigzag(2, seed);
         record->setPoints(points[0], points[1]);
         return record;
       }},
      {"three-point polyline", blankOf<KvMfTriPolylineRecord2d>(), inlinePoints<KvMfTriPolylineRecord2d, 3>()},
      {"triangle", blankOf<KvMfTriPolygonRecord2d>(), inlinePoints<KvMfTriPolygonRecord2d, 3>()},
      {"wide polyline", blankOf<KvMfCWPLineRecord2d>(),
       [](int seed) {
         auto* record = new KvMfCWPLineRecord2d();
         // Seed 0 is filled and open, seed 1 closed and unfilled. Reading one over the other has
         // to clear one flag and set the other.
         record->filled = seed == 0;
         record->closed = seed != 0;
         record->halfWidth = {0.5 + seed, 0, 0};
         record->vertices = zigzag(4, seed);
         return record;
       }},
      {"gradient", blankOf<KvMfGradientRecord2d>(), gradient<KvMfGradientRecord2d>},
      {"gradient with extents", blankOf<KvMfGradientRecordOpt2d>(), gradient<KvMfGradientRecordOpt2d>},
      {"marker polyline", blankOf<KvMfBaseGsMaker<KvMfPolylineRecord2d>>(),
       withPoints<KvMfBaseGsMaker<KvMfPolylineRecord2d>>(5)},
      {"marker polyline with extents", blankOf<KvMfBaseGsMaker<KvMfPolylineRecordOpt2d>>(),
       withPoints<KvMfBaseGsMaker<KvMfPolylineRecordOpt2d>>(30)},
      {"marker points", blankOf<KvMfBaseGsMaker<KvMfPolyPointsRecord2d>>(),
       withPoints<KvMfBaseGsMaker<KvMfPolyPointsRecord2d>>(4)},
  };
  return kinds;
}

// Serves as a snapshot for comparing two records, so it sees only what the stream carries; fields
// that are not streamed can differ unnoticed.
std::vector<uint8_t> bytesOf(const KvMfGeoRecord2d& record) {
  MemoryStream stream;
  EXPECT_TRUE(record.writeTo(stream));
  return stream.bytes;
}

// What a record draws, followed by a polyline that shows the traits it left.
std::vector<OutputCall> picture(KvMfGeoRecord2d* record) {
  // The record goes into a container that ends with this function, so a caller must be done with
  // it before the call.
  Opt2dBench bench;
  auto container = bench.metafiler->newContainer();
  // A traits record draws nothing by itself. The polyline behind it makes sure that the traits are
  // applied to something.
  return bench.play(holding(container, {record, withPoints<KvMfPolylineRecord2d>(3)(0)}));
}

void expectSamePicture(const std::vector<OutputCall>& a, const std::vector<OutputCall>& b) {
  // Stops here when the lengths differ, because the loop indexes both lists by the first one's
  // size.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].what, b[i].what) << i;
    EXPECT_EQ(a[i].pixels, b[i].pixels) << i;
    EXPECT_EQ(a[i].value, b[i].value) << i;
  }
}

TEST(Opt2dRecords, EveryStreamedKindReadsBackToTheSamePicture) {
  for (const StreamedKind& kind : streamedKinds()) {
    SCOPED_TRACE(kind.name);
    // Held by a smart pointer until the picture is taken, where release hands it over.
    std::unique_ptr<KvMfGeoRecord2d> original(kind.fill(0));
    MemoryStream stream;
    ASSERT_TRUE(original->writeTo(stream));
    // Read into a record that held another payload: nothing of the old one may survive.
    KvMfGeoRecord2d* back = kind.fill(1);
    ASSERT_TRUE(back->readFrom(stream));
    EXPECT_EQ(stream.position, stream.bytes.size()) << "the whole payload and nothing more is read";
    // Compared before the pictures, which take the records away.
    EXPECT_EQ(bytesOf(*back), stream.bytes);
    expectSamePicture(picture(back), picture(original.release()));
  }
}

// Reading has to check the whole payload before it changes the record. Each length from 0 to one
// byte short is tried on the same target, so a single refused read that altered it shows at once.
TEST(Opt2dRecords, ATruncatedStreamIsRefusedAndLeavesTheRecordAsItWas) {
  for (const StreamedKind& kind : streamedKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<KvMfGeoRecord2d> original(kind.fill(0));
    const std::vector<uint8_t> full = bytesOf(*original);
    std::unique_ptr<KvMfGeoRecord2d> target(kind.fill(1));
    const std::vector<uint8_t> before = bytesOf(*target);
    for (size_t length = 0; length < full.size(); ++length) {
      MemoryStream cut;
      cut.bytes.assign(full.begin(), full.begin() + std::ptrdiff_t(length));
      ASSERT_FALSE(target->readFrom(cut)) << length << " of " << full.size() << " bytes";
      ASSERT_EQ(bytesOf(*target), before) << length;
    }
    // A stream that takes fewer bytes than the payload makes the write fail.
    MemoryStream small;
    // One byte less than the payload needs, the tightest case in which the write must report
    // failure.
    small.capacity = full.size() - 1;
    EXPECT_FALSE(original->writeTo(small));
    // The counterpart to the cuts: the complete bytes are accepted by an empty record, so the
    // refusals above are due to the missing bytes.
    std::unique_ptr<KvMfGeoRecord2d> fresh(kind.blank());
    MemoryStream whole;
    whole.bytes = full;
    EXPECT_TRUE(fresh->readFrom(whole));
  }
}

// The processor keeps a line whose ends are both at z = +0.0 as a flat line, which must draw, stream and read back
// as the full line record of the same points; any other z keeps the full record.
TEST(Opt2dRecords, AFlatLineAnswersAsTheLineOfTheSamePoints) {
  struct Case {
    const char* name;
    KvGePoint3d from, to;
    bool flat;
  };
  // Compares equal to +0.0 but differs in its sign bit. A flat line would stream it as +0.0 and no
  // longer match the full record byte for byte, so it has to be recorded in full.
  const double negativeZero = -0.0;
  const Case cases[] = {
      {"across the view", {-8, -3, 0}, {8, 3, 0}, true},
      {"one point", {2, 2, 0}, {2, 2, 0}, true},
      {"far beyond the pixel range", {-1e12, 5, 0}, {1e12, -5, 0}, true},
      {"raised end", {0, 0, 0}, {4, 4, 1e-300}, false},
      {"negative zero", {0, 0, negativeZero}, {4, 4, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KvGePoint3d ends[2] = {c.from, c.to};
    Opt2dBench bench;
    auto recorded = bench.record([&](KvMfGeometryProcessorOpt2d& p) { p.polylineProc(2, ends); });
    const KvMfGeoRecord2d* line = recorded->firstRecord()->next;
    ASSERT_NE(line, nullptr);
    // Both classes report the same type, so code that goes by the type number cannot tell them
    // apart; only the class does.
    EXPECT_EQ(line->type(), KvMfRecordType2d::kLine);
    EXPECT_EQ(dynamic_cast<const KvMfFlatLineRecord2d*>(line) != nullptr, c.flat);

    auto* full = new KvMfLineRecord2d();
    std::copy(ends, ends + 2, full->points);
    const std::vector<uint8_t> fullBytes = bytesOf(*full);
    // Holds for both kinds of line: the stream does not reveal which class wrote it.
    EXPECT_EQ(bytesOf(*line), fullBytes);

    // Read from the full record's stream, a flat line takes flat points and refuses the others untouched.
    auto* flat = new KvMfFlatLineRecord2d();
    // Starts with other points than the cases use, so that a refused read which still changed
    // something would show in the bytes.
    flat->setPoints({1, 1, 0}, {2, 2, 0});
    const std::vector<uint8_t> before = bytesOf(*flat);
    MemoryStream stream;
    stream.bytes = fullBytes;
    EXPECT_EQ(flat->readFrom(stream), c.flat);
    EXPECT_EQ(bytesOf(*flat), c.flat ? fullBytes : before);
    // The pictures take both records over; in the other branch nobody does, so they are deleted
    // there.
    if (c.flat)
      expectSamePicture(picture(flat), picture(full));
    else {
      delete flat;
      delete full;
    }
  }
}

// Appends a plain value to a hand-made stream.
template <class T>
void put(MemoryStream& stream, const T& value) {
  // Writes the value's bytes as they lie in memory, so it suits plain types without pointers.
  stream.writeBytes(&value, sizeof value);
}

TEST(Opt2dRecords, CorruptedCountsAreRefused) {
  // Builds a byte count followed by that many zero bytes as asked, whether or not the two agree.
  const auto block = [](int32_t byteCount, size_t bytesBehind) {
    MemoryStream stream;
    put(stream, byteCount);
    stream.bytes.resize(stream.bytes.size() + bytesBehind);
    return stream;
  };
  KvMfPolylineRecord2d polyline;
  // A point is three doubles, 24 bytes. Here -24 is a multiple of that and 48 bytes are there to
  // read, so the sign is the only thing wrong.
  auto negative = block(-24, 48);
  EXPECT_FALSE(polyline.readFrom(negative));
  auto partPoint = block(25, 25);
  EXPECT_FALSE(polyline.readFrom(partPoint)) << "no whole number of points";
  // 2147483640 is 24 * 89478485, a whole number of points, so the check for part points lets it
  // through. It has to be held against the 96 bytes left in the stream before memory is taken for
  // it.
  auto huge = block(INT32_MAX - 7, 96);
  EXPECT_FALSE(polyline.readFrom(huge)) << "more than the stream holds";
  EXPECT_EQ(polyline.numPoints(), 0);

  KvMfCWPLineRecord2d wide;
  for (const int32_t count : {-1, INT32_MAX}) {
    MemoryStream stream;
    // The payload in its order: flags, two vectors, then the vertex count that is being tested.
    // The 240 bytes behind it would be enough for ten vertices.
    put(stream, uint32_t{1});
    put(stream, KvGeVector3d(1, 0, 0));
    put(stream, KvGeVector3d(0, 0, 1));
    put(stream, count);
    stream.bytes.resize(stream.bytes.size() + 240);
    EXPECT_FALSE(wide.readFrom(stream)) << count;
    EXPECT_TRUE(wide.vertices.empty());
  }

  // A gradient block whose counts do not match its size, or whose triangle names a vertex it does not have.
  std::unique_ptr<KvMfGeoRecord2d> good(gradient<KvMfGradientRecord2d>(0));
  const std::vector<uint8_t> bytes = bytesOf(*good);
  // The block ends with the last index of its only triangle. Changing it from 2 to 3 names the
  // first vertex that does not exist.
  const size_t triangleIndex = bytes.size() - 4;
  // The vertex count lies at byte 4. Raised from 3 to 4 it no longer fits the size of the block,
  // and -1 tests the sign.
  const size_t vertexCount = 4;
  for (const auto& [at, value] : {std::pair{triangleIndex, uint32_t{3}}, std::pair{vertexCount, uint32_t{4}},
                                  std::pair{vertexCount, uint32_t(-1)}}) {
    MemoryStream stream;
    stream.bytes = bytes;
    std::memcpy(stream.bytes.data() + at, &value, 4);
    KvMfGradientRecord2d record;
    EXPECT_FALSE(record.readFrom(stream)) << at << " " << value;
    // A refused block must leave the new record empty, with no counts taken over from the bad
    // data.
    EXPECT_EQ(record.vertexCount(), 0);
  }
}

}  // namespace
