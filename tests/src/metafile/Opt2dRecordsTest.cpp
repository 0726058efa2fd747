// Records that decide at playback (frames, ellipses, highlighted fills) and the records' stream format.
#include <gtest/gtest.h>

#include <cstring>

#include "Metafile2dFixture.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "metafile/base/KvMfPlaySettings.h"
#include "metafile/record2d/KvMfCurveRecords2d.h"
#include "metafile/record2d/KvMfGeometryRecords2d.h"
#include "metafile/record2d/KvMfTraitRecords2d.h"
#include "metafile/record2d/KvMfWidePolylineRecord2d.h"

namespace {

using mftest::Opt2dBench;

// A container holding the given records in order.
KvMfGeoContainerOpt2d& holding(KvSmartPtr<KvMfGeometryContainer>& container,
                               std::initializer_list<KvMfGeoRecord2d*> records) {
  auto& opt2d = *static_cast<KvMfGeoContainerOpt2d*>(container.get());
  KvMfGeoRecord2d* previous = nullptr;
  for (KvMfGeoRecord2d* record : records) {
    if (previous)
      previous->next = record;
    else
      opt2d.setFirstRecord(record);
    previous = record;
  }
  return opt2d;
}

KvMfFrameRecord2d* frame(uint32_t flags) {
  auto* record = new KvMfFrameRecord2d();
  const KvGePoint3d square[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  record->setPoints(5, square);
  record->flags = flags;
  return record;
}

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
    bench.output.highlighted = c.highlighted;
    bench.output.style = 3;
    bench.play(holding(container, {frame(c.flags)}));
    const auto lines = bench.output.only("polyline");
    EXPECT_EQ(lines.size(), c.polylines) << c.flags;
    EXPECT_EQ(bench.output.highlighted, c.highlighted);
    EXPECT_EQ(bench.output.style, 3);
    if (c.flags & kKvMfFrameGrips) {
      // A grip is a closed 32-point circle of 0.8 grip sizes around its vertex (the default grip size is 5).
      ASSERT_EQ(lines[0].pixels.size(), 32u);
      EXPECT_EQ(lines[0].pixels.front(), lines[0].pixels.back());
      EXPECT_EQ(lines[0].pixels.front(), (KvddPoint{204, 150}));
    }
    if (c.flags & kKvMfFrameHighlight)
      EXPECT_EQ(bench.output.only("highlight-on").size(), 1u);
  }
}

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
  EXPECT_EQ(colors, (std::vector<uint32_t>{settings.gripColor.color(), settings.highlightFrameColor.color()}));
  // The grip around (0, 0) has 0.8 grip sizes of radius.
  EXPECT_EQ(bench.output.only("polyline").front().pixels.front(), (KvddPoint{208, 150}));

  auto* fill = new KvMfPolygonRecordSI2d();
  const KvGePoint3d square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  fill->setPoints(4, square);
  auto fills = bench.metafiler->newContainer();
  bench.output.highlighted = true;
  bench.play(holding(fills, {fill}));
  EXPECT_TRUE(bench.output.only("highlight-off").empty()) << "a host that highlights while filling keeps the highlight";
  EXPECT_EQ(bench.output.only("polygon").size(), 1u);
}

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

TEST(Opt2dRecords, SolidFillsPlayUnhighlightedWithTheirTraitsAndRestoreTheHighlight) {
  Opt2dBench bench;
  auto* traits = new KvMfAllTraitsRecord2d();
  traits->color = KvCmEntityColor(9, 8, 7);
  auto* fill = new KvMfPolygonRecordSI2d();
  const KvGePoint3d square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  fill->setPoints(4, square);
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
  bool draw(void*, void*, const int32_t[4]) const override { return false; }
};

TEST(Opt2dRecords, OwnerDrawnObjectsReachTheDeviceWithTheirFirstLevelBlockTransform) {
  const NoDrawing object;
  for (bool refuse : {false, true}) {
    Opt2dBench bench;
    auto container = bench.record([&](auto& p) {
      p.ownerDrawRecord({1, 2, 0}, {3, 0, 0}, {0, 2, 0}, &object, true, false);
      p.ownerDrawRecord2({1, 2, 0}, {3, 0, 0}, {0, 2, 0}, &object, false, false);
      p.ownerDrawRecord({1, 2, 0}, {3, 0, 0}, {0, 2, 0}, nullptr, false, false);  // no object: no record
    });
    EXPECT_EQ(Opt2dBench::types(*container), (std::vector<int32_t>{1, 1032, 1032}));
    KvGeMatrix3d block;
    block(0, 3) = 10.0;
    bench.output.refuseRaster = refuse;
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
    EXPECT_DOUBLE_EQ(drawn[1].doubles[0].x, 11.0);
    EXPECT_DOUBLE_EQ(drawn[1].doubles[1].x, 3.0);  // edges are vectors: not moved
  }
}

// A byte stream in memory.
class MemoryStream : public KvMfByteStream {
 public:
  std::vector<uint8_t> bytes;
  size_t position = 0;
  void readBytes(void* buffer, uint32_t count) override {
    std::memcpy(buffer, bytes.data() + position, count);
    position += count;
  }
  void writeBytes(const void* buffer, uint32_t count) override {
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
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
  EXPECT_EQ(stream.bytes.size(), 16u);
  KvMfAllTraitsRecord2d back;
  ASSERT_TRUE(back.readFrom(stream));
  EXPECT_EQ(back.color, traits.color);
  EXPECT_EQ(back.lineWeight, traits.lineWeight);
  EXPECT_EQ(back.marker, 77);
  EXPECT_EQ(back.transparency, KvCmTransparency());  // not carried

  KvMfCWPLineRecord2d wide;
  wide.filled = true;
  wide.closed = true;
  wide.halfWidth = {0.5, 0, 0};
  wide.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  MemoryStream wideStream;
  wide.writeTo(wideStream);
  uint32_t flags = 0;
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
  delete framed;

  KvMfTransparencyRecord2d refused;
  MemoryStream empty;
  EXPECT_FALSE(refused.writeTo(empty));
  EXPECT_TRUE(empty.bytes.empty());
}

}  // namespace
