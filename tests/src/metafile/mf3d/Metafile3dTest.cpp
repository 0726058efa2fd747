// Three-dimensional metafiles: an entity recorded once and played back reaches the output as it does when drawn
// directly (same pieces, points, colours, lineweights, fills and markers); trait records are written only for what
// changed; the processor's frame, marker and draw-operator rules; the playback shortcuts of dense shells.
//
// Sections: replaying a recorded entity against drawing it directly (Replay); trait records (TraitsRecording,
// Metafile3dTraits); the processor's frame, marker and draw-operator rules (ProcessorFixture, Metafile3dProcessor);
// the dense-shell shortcut (ShellShortcut); recording in a view (InView); owner draw, the player and the metafiler.
#include <gmock/gmock.h>

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif
#include <functional>
#include <optional>
#include <sstream>

#include "support/gi/KvGiRecordingGeometry.h"
#include "support/gs/KvGsRecordingView.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "metafile/mf3d/KvMfGeoContainer3d.h"
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/mf3d/KvMfGeometryProcessor3d.h"
#include "metafile/records3d/KvMfImageRecords3d.h"
#include "metafile/mf3d/KvMfMetafiler3d.h"
#include "metafile/records3d/KvMfShellRecords3d.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "metafile/base/KvMfViewAccess.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"

namespace {

using ::testing::ElementsAre;
using Save = KvSubEntityTraitsSave3d;

// The vectorizer, the processor and the recording outputs are given this one array, so that curves
// break into the same points whether an entity is recorded or drawn directly. Different values on
// one side could change the number of points and fail the comparison.
constexpr double kDeviations[5] = {0.01, 0.01, 0.01, 0.01, 0.01};

// The number becomes a pointer value with no object behind it. Tests may store and compare such an
// id, but nothing may open or dereference it.
KvGiObjectId fakeId(uintptr_t n) { return reinterpret_cast<KvGiObjectId>(n); }

// A drawable whose attributes and world draw are the test's functions.
class Drawable : public KvGiDrawable {
 public:
  // Both functions start with empty bodies rather than unset, because calling an unset
  // std::function throws std::bad_function_call.
  std::function<void(KvGiSubEntityTraits*)> attributes = [](KvGiSubEntityTraits*) {};
  std::function<void(KvGiWorldDraw*)> world = [](KvGiWorldDraw*) {};
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    attributes(traits);
    return 0;
  }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    world(draw);
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

KvSmartPtr<Drawable> drawable(std::function<void(KvGiWorldDraw*)> world,
                              std::function<void(KvGiSubEntityTraits*)> attributes = {}) {
  auto d = KvRxObjectImpl<Drawable>::createObject();
  d->world = std::move(world);
  // An unset function must not replace the do-nothing default, or subSetAttributes would throw
  // when it calls it.
  if (attributes)
    d->attributes = std::move(attributes);
  return d;
}

// The vectorizer a view would be: every traits change goes on to the processor that records (if any).
class Vectorizer : public KvGiBaseVectorizer {
 public:
  // Stays null while drawing directly and while playing back; record() points it to its processor
  // before the entity is drawn.
  KvMfGeometryProcessor* processor = nullptr;
  // Counts the notifications, not the traits that changed: several traits set together by one face
  // raise it by one.
  int notifications = 0;
  // The base class runs first, then the processor receives what changed together with the
  // effective and by-block traits. The processor takes them as pending and writes records for them
  // ahead of the next geometry.
  void onTraitsModified() override {
    KvGiBaseVectorizer::onTraitsModified();
    ++notifications;
    if (processor)
      processor->setPendingTraits(lastTraitsChange(), &effectiveTraits(), byBlockTraits(), nullptr, nullptr);
  }
};

// The deviations and the regeneration type are set in one place, so recording, direct drawing and
// playback run under the same conditions and differ just in where the geometry goes.
struct VectorizerSetup {
  KvStaticRxObject<Vectorizer> vectorizer;
  explicit VectorizerSetup(KvGiRegenType regen) {
    vectorizer.setDeviations(kDeviations);
    vectorizer.setRegenType(regen);
  }
};

// Draws the entity once with the processor in the place of the output, so geometry and traits
// changes end up as records in a new container. The vectorizer and the processor are gone when
// this returns; the container must stand on its own.
KvSmartPtr<KvMfGeoContainer3d> record(const KvGiDrawable& entity,
                                      KvGiRegenType regen = KvGiRegenType::kStandardDisplay) {
  VectorizerSetup setup(regen);
  KvMfGeometryProcessor3d processor;
  processor.setDeviation(kDeviations);
  processor.setDrawContext(&setup.vectorizer);
  // Geometry and traits reach the processor by two separate ways: traits through this pointer,
  // geometry through the destination set on the next line. Without this one, the records would
  // hold shapes but none of the traits changes.
  setup.vectorizer.processor = &processor;
  setup.vectorizer.output().setDestinationGeometry(processor);
  auto container = KvRxObjectImpl<KvMfGeoContainer3d>::createObject();
  // The container has to be open before the entity is drawn, since a processor without a container
  // writes nothing, and it is closed once the drawing is complete.
  processor.beginContainer(container.get());
  setup.vectorizer.draw(&entity);
  processor.endContainer();
  return container;
}

// The reference for the replay tests: the same drawing path as record(), but ending in a recording
// output instead of the processor.
std::vector<KvGiRecord> direct(const KvGiDrawable& entity, KvGiRegenType regen = KvGiRegenType::kStandardDisplay) {
  VectorizerSetup setup(regen);
  KvGiRecordingGeometry output;
  output.setDeviation(kDeviations);
  output.setDrawContext(&setup.vectorizer);
  setup.vectorizer.output().setDestinationGeometry(output);
  setup.vectorizer.draw(&entity);
  return output.records;
}

// Sends the records through a player into a fresh output. The vectorizer draws nothing here; it is
// the draw context that holds the traits while the records play.
std::vector<KvGiRecord> played(KvMfGeoContainer3d& container, KvGiRegenType regen = KvGiRegenType::kStandardDisplay,
                               KvGiRecordingGeometry::Mode mode = KvGiRecordingGeometry::Mode::kSimplified) {
  VectorizerSetup setup(regen);
  KvGiRecordingGeometry output(mode);
  output.setDeviation(kDeviations);
  output.setDrawContext(&setup.vectorizer);
  auto player = KvRxObjectImpl<KvMfGeoRecordPlayer3d>::createObject();
  player->setTarget(&output);
  // Connecting follows setTarget, because it links the player to the target it has been given. The
  // tests that change the target call both again.
  player->connectTarget();
  container.playThrough(player.get());
  return output.records;
}

// Turns each piece into one line of text, so that two lists can be compared as strings and a
// failure shows readable differences. Coordinates print with the stream's default six significant
// digits, so 1.0000001 and 1 read the same and smaller rounding noise does not fail a test.
std::string describe(const std::vector<KvGiRecord>& records) {
  std::ostringstream out;
  for (const KvGiRecord& r : records) {
    // Markers serve picking and are not compared: played records carry none of the traits' markers.
    // A filled triangle reaches the output as a triangle or as a three-point polygon: both are filled alike.
    const bool triangle = r.kind == KvGiRecord::Kind::kTriangle ||
                          (r.kind == KvGiRecord::Kind::kPolygon && r.filled && r.points.size() == 3);
    // The stream keeps its number base until told otherwise. Without std::dec after the colour,
    // the lineweight and all later integers would print in hexadecimal.
    out << (triangle ? "triangle" : std::to_string(int(r.kind))) << " c" << std::hex << r.color.getRGBM() << std::dec
        << " lw" << int(r.lineWeight) << (r.filled ? " filled" : "");
    for (const KvGePoint3d& p : r.points)
      out << " (" << p.x << "," << p.y << "," << p.z << ")";
    out << "\n";
  }
  return out.str();
}

template <class T>
size_t countOf(const KvMfGeoContainer3d& container) {
  // The cast also matches classes derived from T, so a count for a base class would include its
  // derived records.
  size_t n = 0;
  for (const auto& r : container.records())
    n += dynamic_cast<const T*>(r.get()) != nullptr;
  return n;
}

// The trait records of a container, by their place in the record list.
template <class T>
bool isA(const std::unique_ptr<KvMfGeoRecord3d>& record) {
  // A null record gives false, and a record of a class derived from T gives true.
  return dynamic_cast<const T*>(record.get()) != nullptr;
}

KvSmartPtr<KvDb3dSolid> box() {
  auto solid = KvRxObjectImpl<KvDb3dSolid>::createObject();
  solid->createBox(KvGePoint3d(-40, -40, 0), KvGeVector3d(80, 80, 50));
  // Two faces get colours of their own and the rest keep the entity's, so a shaded replay has to
  // switch colours between faces and back again.
  solid->setFaceColor(1, KvCmColor::fromRGB(255, 0, 0));
  solid->setFaceColor(3, KvCmColor::fromRGB(0, 0, 255));
  return solid;
}

struct ReplayCase {
  const char* name;
  // A function rather than a ready entity: the case tables are filled during static
  // initialization, while the entity is made when its test runs.
  std::function<KvSmartPtr<KvGiDrawable>()> make;
  KvGiRegenType regen = KvGiRegenType::kStandardDisplay;
};

class Replay : public ::testing::TestWithParam<ReplayCase> {};

// Draws the entity directly for the expected pieces, then records it and plays the container, and
// compares both as text. Any piece lost, added, moved or given other traits in the records shows
// up as a changed line.
TEST_P(Replay, PlaysBackWhatDirectDrawingSends) {
  const ReplayCase& c = GetParam();
  const KvSmartPtr<KvGiDrawable> entity = c.make();
  const std::vector<KvGiRecord> expected = direct(*entity, c.regen);
  // Two empty lists would compare equal, so an entity that draws nothing must fail here instead of
  // passing below.
  ASSERT_FALSE(expected.empty());
  const KvSmartPtr<KvMfGeoContainer3d> container = record(*entity, c.regen);
  EXPECT_TRUE(container->hasGeometry());
  EXPECT_EQ(describe(played(*container, c.regen)), describe(expected));
  // A second playback of the same container draws the same again.
  EXPECT_EQ(describe(played(*container, c.regen)), describe(expected));
}

// Each name becomes part of a GoogleTest test name, so it must be unique in the table and made of
// letters, digits and underscores. The box appears twice: the same solid takes a different drawing
// path in standard display and when shaded.
const ReplayCase kReplayCases[] = {
    {"BoxEdges", [] { return KvSmartPtr<KvGiDrawable>(box().get()); }},
    {"BoxFacesWithColours", [] { return KvSmartPtr<KvGiDrawable>(box().get()); }, KvGiRegenType::kHideOrShade},
    {"Text",
     [] {
       auto text = KvRxObjectImpl<KvDbText>::createObject();
       text->setPosition(KvGePoint3d(1, 2, 0));
       text->setHeight(5);
       text->setTextString(L"Kv 3d");
       return KvSmartPtr<KvGiDrawable>(text.get());
     }},
    {"WidePolyline",
     [] {
       auto pline = KvRxObjectImpl<KvDbPolyline>::createObject();
       pline->setVertices({{{0, 0}}, {{10, 0}, 0.5}, {{10, 10}}});
       // A width makes the polyline an area instead of a thin line, so this case covers other
       // output than the plain lines further down.
       pline->setConstantWidth(1.5);
       return KvSmartPtr<KvGiDrawable>(pline.get());
     }},
    {"TraitsChangeBetweenPieces",
     [] {
       return KvSmartPtr<KvGiDrawable>(drawable(
                                           [](KvGiWorldDraw* draw) {
                                             KvGiSubEntityTraits& traits = draw->subEntityTraits();
                                             const KvGePoint3d line[2] = {{0, 0, 0}, {5, 0, 0}};
                                             traits.setSelectionMarker(3);
                                             draw->geometry().polyline(2, line, nullptr, 7);
                                             // Two traits change before one piece. Both must be in
                                             // force when the circle is played, although they are
                                             // written as separate records.
                                             traits.setTrueColor(KvCmEntityColor(10, 200, 30));
                                             traits.setLineWeight(KvGiLineWeight::k050);
                                             draw->geometry().circle(KvGePoint3d(1, 1, 0), 2, KvGeVector3d::kZAxis);
                                             // An index colour follows a true colour here, so the
                                             // replay must drop the earlier kind of colour and not
                                             // just overwrite its value.
                                             traits.setColor(3);
                                             traits.setFillType(KvGiFillType::kFillAlways);
                                             const KvGePoint3d square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
                                             draw->geometry().polygon(4, square);
                                             // The text form leaves layers out, so this case shows
                                             // whether a layer change disturbs the colour,
                                             // lineweight or fill of the next piece; the layer
                                             // record itself is checked in TraitsRecording.
                                             traits.setLayer(fakeId(9));
                                             draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
                                           },
                                           [](KvGiSubEntityTraits* traits) { traits->setColor(1); })
                                           .get());
     }},
    {"ShellWithFaceColoursAndMarkers",
     [] {
       return KvSmartPtr<KvGiDrawable>(
           drawable(
               [](KvGiWorldDraw* draw) {
                 // The last vertex is lifted to z = 1, so the two triangles do not share a plane.
                 static const KvGePoint3d v[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 1}};
                 // Each face is a vertex count followed by that many indices: 3, 0 1 2 and 3, 0 2
                 // 3. That makes eight numbers in all, which is the length passed to shell().
                 static const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
                 // Colours and markers are given per face: the first triangle takes colour 1 and
                 // marker 11, the second colour 5 and marker 12.
                 static const uint16_t colors[2] = {1, 5};
                 static const KvGsMarker markers[2] = {11, 12};
                 KvGiFaceData faceData;
                 faceData.setColors(colors);
                 faceData.setSelectionMarkers(markers);
                 draw->subEntityTraits().setFillType(KvGiFillType::kFillAlways);
                 draw->geometry().shell(4, v, 8, faces, nullptr, &faceData, nullptr);
                 // The entity's colour after the shell, unchanged by its faces.
                 const KvGePoint3d line[2] = {{0, 0, 0}, {5, 5, 0}};
                 draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
               },
               [](KvGiSubEntityTraits* traits) { traits->setColor(2); })
               .get());
     }},
};

INSTANTIATE_TEST_SUITE_P(Metafile3d, Replay, ::testing::ValuesIn(kReplayCases),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

// What one traits change between two polylines records.
struct TraitsCase {
  const char* name;
  std::function<void(KvGiSubEntityTraits&)> change;
  // Looks at the records from index `from` up to but not including `to`, which are those written
  // between the two polylines.
  std::function<bool(const KvMfGeoContainer3d&, size_t from, size_t to)> expect;
};

class TraitsRecording : public ::testing::TestWithParam<TraitsCase> {};

// Builds a check that a range holds exactly the listed record types in the listed order. An empty
// list accepts just an empty range, which is how the case without a change is written.
template <class... Records>
std::function<bool(const KvMfGeoContainer3d&, size_t, size_t)> recordsAre() {
  return [](const KvMfGeoContainer3d& container, size_t from, size_t to) {
    const auto records = container.records();
    // The length is compared first, so a surplus record fails the case and the indexing below
    // stays inside the range.
    if (to - from != sizeof...(Records))
      return false;
    size_t i = from;
    // A fold over && runs from left to right and stops at the first mismatch, so i advances in
    // step with the type list. For an empty list the fold is true.
    return (isA<Records>(records[i++]) && ...);
  };
}

// Draws the same line twice with one change of traits in between. Since the lines are equal,
// whatever stands between their two records was written for the change alone.
TEST_P(TraitsRecording, WritesOnlyWhatChanged) {
  const TraitsCase& c = GetParam();
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  const auto entity = drawable(
      [&](KvGiWorldDraw* draw) {
        draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
        c.change(draw->subEntityTraits());
        draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
      },
      [](KvGiSubEntityTraits* traits) { traits->setColor(1); });
  const auto container = record(*entity);
  const auto records = container->records();
  // The first recording writes the whole traits; then the first polyline.
  ASSERT_TRUE(isA<KvMfTraitsRecord3d>(records[0]));
  size_t first = 0;
  while (!isA<KvMfPolylineRecord3d>(records[first]))
    ++first;
  // The search goes on until the next polyline. If there is none, second ends at records.size()
  // and the assertion below stops the test before the range is used.
  size_t second = first + 1;
  while (second < records.size() && !isA<KvMfPolylineRecord3d>(records[second]))
    ++second;
  ASSERT_LT(second, records.size());
  // The block recorder writes its whole record once, before the first polyline.
  EXPECT_EQ(countOf<KvByBlockTraitsSave3d::RecByLayerTraits3d>(*container), 1u);
  // The range starts just after the first polyline and ends before the second. With polylines at 2
  // and 4 it is [3, 4), one record; with polylines at 2 and 3 it is [3, 3), no record at all.
  EXPECT_TRUE(c.expect(*container, first + 1, second)) << c.name;
}

// Sets nine traits to values that differ from those the entity starts with. The count matters:
// nine changes are expected as nine separate records, while one more makes a single full record,
// so adding or removing a trait here breaks the two cases that use it.
void setNineTraits(KvGiSubEntityTraits& t) {
  t.setColor(5);
  t.setFillType(KvGiFillType::kFillAlways);
  t.setLineType(fakeId(2));
  t.setLineWeight(KvGiLineWeight::k030);
  t.setPlotStyleName(1, fakeId(3));
  t.setMaterial(fakeId(4));
  t.setVisualStyle(fakeId(5));
  t.setTransparency(KvCmTransparency(uint8_t{100}));
  t.setDrawFlags(0x10);
}

// The expectations fix the order as well as the types. Where separate records follow a notified
// change, the last of them is a TM type and those before it are the plain ones, as in colour,
// lineweight and then material.
const TraitsCase kTraitsCases[] = {
    {"ColourOnly", [](KvGiSubEntityTraits& t) { t.setColor(4); }, recordsAre<Save::RecTraitsSubTrueColorTM>()},
    {"LayerCarriesColour",
     [](KvGiSubEntityTraits& t) {
       // Two traits change but one record is expected: when the layer changes, its record brings
       // the new colour along, so no colour record may appear beside it.
       t.setColor(4);
       t.setLayer(fakeId(7));
     },
     recordsAre<Save::RecTraitsSubLayerTM>()},
    {"ColourLineweightMaterial",
     [](KvGiSubEntityTraits& t) {
       t.setColor(4);
       t.setLineWeight(KvGiLineWeight::k020);
       t.setMaterial(fakeId(3));
     },
     recordsAre<Save::RecTraitsSubTrueColor, Save::RecTraitsSubLineWeight, Save::RecTraitsSubMaterialTM>()},
    {"NineChanges", setNineTraits,
     recordsAre<Save::RecTraitsSubTrueColor, Save::RecTraitsSubFillType, Save::RecTraitsSubLineType,
                Save::RecTraitsSubLineWeight, Save::RecTraitsSubPlotStyle, Save::RecTraitsSubMaterial,
                Save::RecTraitsSubVisualStyle, Save::RecTraitsSubTransparency, Save::RecTraitsSubDrawFlagsTM>()},
    {"TenChangesMakeOneFullRecord",
     [](KvGiSubEntityTraits& t) {
       // Nine changes and the shadow flags make ten, one past the number that is still written as
       // separate records.
       setNineTraits(t);
       t.setShadowFlags(2);
     },
     recordsAre<KvMfTraitsRecord3d>()},
    {"FillPlaneAloneIsNotNotified",
     [](KvGiSubEntityTraits& t) {
       const KvGeVector3d normal(0, 1, 0);
       KvGiSubEntityTraitsEx::safeCast(&t)->setFillPlane(&normal);
       // The same colour again: the traits are handed over, and only the fill plane differs.
       t.setColor(1);
     },
     recordsAre<Save::RecTraitsSubFillPlane>()},
    {"NoChangeNoRecord", [](KvGiSubEntityTraits& t) { t.setColor(1); }, recordsAre<>()},
};

INSTANTIATE_TEST_SUITE_P(Metafile3d, TraitsRecording, ::testing::ValuesIn(kTraitsCases),
                         [](const ::testing::TestParamInfo<TraitsCase>& info) { return std::string(info.param.name); });

// The shell draws its face in colour 5 while the entity's own colour stays 2. No trait is set
// between the shell and the line, yet a colour record must stand between them, or playback could
// draw the line in the last face's colour.
TEST(Metafile3dTraits, FaceColoursForceTheColourAgainAfterTheShell) {
  const auto entity = drawable(
      [](KvGiWorldDraw* draw) {
        static const KvGePoint3d v[3] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
        static const int32_t faces[] = {3, 0, 1, 2};
        static const uint16_t colors[1] = {5};
        KvGiFaceData faceData;
        faceData.setColors(colors);
        draw->geometry().shell(3, v, 4, faces, nullptr, &faceData, nullptr);
        const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
        draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
      },
      [](KvGiSubEntityTraits* traits) { traits->setColor(2); });
  const auto container = record(*entity);
  const auto records = container->records();
  size_t shell = 0;
  while (!isA<KvMfShellRecord3d>(records[shell]))
    ++shell;
  // Both records that follow the shell are read below, so the list must reach at least two places
  // past it.
  ASSERT_LT(shell + 2, records.size());
  ASSERT_TRUE(isA<Save::RecTraitsSubTrueColorTM>(records[shell + 1]));
  EXPECT_EQ(static_cast<const Save::RecTraitsSubTrueColorTM&>(*records[shell + 1]).value(),
            KvCmEntityColor::fromIndex(2));
  EXPECT_TRUE(isA<KvMfPolylineRecord3d>(records[shell + 2]));
}

// Drives the processor by hand, without a vectorizer, so that by-block traits can be changed on
// their own. The second half plays the records and looks at what the draw context holds during and
// after playback.
TEST(Metafile3dTraits, BlockTraitsAreRecordedApartAndLentToTheVectorizerOnlyWhilePlaying) {
  KvMfGeometryProcessor3d processor;
  auto container = KvRxObjectImpl<KvMfGeoContainer3d>::createObject();
  processor.beginContainer(container.get());
  KvGiSubEntityTraitsData traits;
  KvGiSubEntityTraitsData block;
  block.setTrueColor(KvCmEntityColor(9, 9, 9));
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  // The first hand-over after beginContainer writes both full records, one for the traits and one
  // for the by-block traits, before the first polyline.
  processor.setPendingTraits(0, &traits, &block, nullptr, nullptr);
  processor.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  // The same structure is changed in place and handed over again, with 0 still given as the change
  // flags. The processor must find the new colour by comparing with what it last recorded, not by
  // looking at the pointer or the flags.
  block.setTrueColor(KvCmEntityColor(7, 7, 7));
  processor.setPendingTraits(0, &traits, &block, nullptr, nullptr);
  processor.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  processor.endContainer();

  using Block = KvByBlockTraitsSave3d;
  const auto records = container->records();
  // The five are the full traits, the full by-block traits, a polyline, the by-block colour and
  // the second polyline. The effective traits did not change, so they add nothing the second time.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_TRUE(isA<KvMfTraitsRecord3d>(records[0]));
  EXPECT_TRUE(isA<Block::RecByLayerTraits3d>(records[1]));
  EXPECT_TRUE(isA<Block::RecTraitsSubTrueColorTM>(records[3]));

  VectorizerSetup setup(KvGiRegenType::kStandardDisplay);
  KvGiRecordingGeometry output;
  output.setDrawContext(&setup.vectorizer);
  auto player = KvRxObjectImpl<KvMfGeoRecordPlayer3d>::createObject();
  player->setTarget(&output);
  player->connectTarget();
  const KvGiSubEntityTraitsData* lent = nullptr;
  // Reads the draw context from inside the playback, the one moment at which the by-block traits
  // are lent. Appended last, it sees the state left by all the records before it.
  struct Spy : KvMfGeoRecord3d {
    const KvGiBaseVectorizer* vectorizer;
    const KvGiSubEntityTraitsData** seen;
    bool isGeometry() const override { return false; }
    bool play(KvGiConveyorGeometry&, KvGiConveyorContext*) override {
      *seen = vectorizer->byBlockTraits();
      return false;
    }
  };
  auto spy = std::make_unique<Spy>();
  spy->vectorizer = &setup.vectorizer;
  spy->seen = &lent;
  container->appendRecord(std::move(spy));
  container->playThrough(player.get());
  ASSERT_TRUE(lent);
  // The second colour, 7, 7, 7, shows that the partial record was applied on top of the full one.
  EXPECT_EQ(lent->trueColor(), KvCmEntityColor(7, 7, 7));
  // The vectorizer must not keep the pointer once the playback is over, since what it points to is
  // not the vectorizer's own.
  EXPECT_EQ(setup.vectorizer.byBlockTraits(), nullptr);
}

// The processor's own rules, seen in the records it writes.
struct ProcessorFixture : ::testing::Test {
  KvMfGeometryProcessor3d processor;
  KvSmartPtr<KvMfGeoContainer3d> container = KvRxObjectImpl<KvMfGeoContainer3d>::createObject();
  const KvGePoint3d points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  // GoogleTest builds a new fixture for each test, so every test starts with an empty container
  // that is already open for recording.
  ProcessorFixture() { processor.beginContainer(container.get()); }
  // Needs at least one record. A dynamic_cast of the result to the wrong record type throws
  // std::bad_cast, which fails the test.
  const KvMfGeoRecord3d& last() const { return *container->records().back(); }
};

TEST_F(ProcessorFixture, MarkersOfOneAndAboveAreKeptWithThePolyline) {
  // A marker of 0 counts as none and comes back as kKvGiNoMarker; 4 and 6 below are kept as given.
  processor.polylineProc(2, points, nullptr, nullptr, 0);
  EXPECT_EQ(last().marker(), kKvGiNoMarker);
  processor.polylineProc(2, points, nullptr, nullptr, 4);
  EXPECT_EQ(last().marker(), 4);
  processor.polyPointsProc(3, points, 6);
  EXPECT_EQ(last().marker(), 6);
  EXPECT_EQ(container->records().size(), 3u);
}

// There are two ways to a frame record: a piece drawn between the frame operators, which gets flag
// 1, or polylineExProc with frame flags of its own, which are kept. Everything else stays an
// ordinary polyline.
TEST_F(ProcessorFixture, TwoPointPiecesBetweenFrameOperatorsAreFrames) {
  processor.drawOperatorProc(KvGiDrawOperator::kFrameBegin, nullptr);
  processor.polylineProc(2, points, nullptr, nullptr, kKvGiNoMarker);
  processor.polygonProc(2, points, nullptr, nullptr);
  processor.drawOperatorProc(KvGiDrawOperator::kFrameEnd, nullptr);
  processor.polylineProc(2, points, nullptr, nullptr, kKvGiNoMarker);
  // Flags 1, 4 and 8 each make a frame, and so does their sum, 13. Flag 2, used after the loop,
  // does not.
  for (uint32_t flags : {1u, 4u, 8u, 13u})
    processor.polylineExProc(2, points, nullptr, nullptr, kKvGiNoMarker, flags);
  processor.polylineExProc(2, points, nullptr, nullptr, kKvGiNoMarker, 2);
  std::vector<uint32_t> frames;
  size_t polylines = 0;
  for (const auto& r : container->records()) {
    if (auto* frame = dynamic_cast<const KvMfFrameRecord3d*>(r.get()))
      frames.push_back(frame->flags());
    polylines += isA<KvMfPolylineRecord3d>(r);
  }
  // The first two entries come from the polyline and the polygon inside the bracket, the other
  // four from the loop. The two polylines left over are the one after kFrameEnd and the one with
  // flag 2.
  EXPECT_THAT(frames, ElementsAre(1u, 1u, 1u, 4u, 8u, 13u));
  EXPECT_EQ(polylines, 2u);
}

// Queries are answered at once through the data word and leave no record, since an answer is of no
// use later. Operators that change how the following pieces are drawn have to be recorded.
TEST_F(ProcessorFixture, DrawOperatorsAnswerOrAreRecorded) {
  int32_t word = 0;
  EXPECT_TRUE(processor.drawOperatorProc(KvGiDrawOperator::kQuerySupported, &word));
  EXPECT_EQ(word, 1);
  processor.drawOperatorProc(KvGiDrawOperator::kQueryEdges, &word);
  // A query may come without a data word, so the pointer must be checked before an answer is
  // written to it.
  processor.drawOperatorProc(KvGiDrawOperator::kQueryDepth, nullptr);
  EXPECT_TRUE(container->isEmpty());
  processor.drawOperatorProc(KvGiDrawOperator::kSegmentsBegin, nullptr);
  ASSERT_EQ(container->records().size(), 1u);
  EXPECT_EQ(dynamic_cast<const KvMfDrawOperator3d&>(last()).operation(), 17);
  // An operator draws nothing by itself, so a container that holds just operators is not empty and
  // still has no geometry.
  EXPECT_FALSE(container->hasGeometry());
}

TEST_F(ProcessorFixture, NothingIsWrittenWithoutAContainerOrPoints) {
  // Three kinds of missing input in turn: no points, a null point array and a null image. Each
  // must return before a record or any pending traits are written.
  processor.polylineProc(0, points, nullptr, nullptr, kKvGiNoMarker);
  processor.polygonProc(3, nullptr, nullptr, nullptr);
  processor.rasterImageProc(points[0], KvGeVector3d::kXAxis, KvGeVector3d::kYAxis, nullptr, nullptr, 0, false, 50, 50,
                            0);
  EXPECT_TRUE(container->isEmpty());
  // From here on the processor has no container. Geometry is dropped and setPendingTraits answers
  // false, and the closed container must not receive anything more.
  processor.endContainer();
  processor.polylineProc(2, points, nullptr, nullptr, kKvGiNoMarker);
  EXPECT_FALSE(processor.setPendingTraits(0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(container->isEmpty());
}

// The image is a view of the local pixel array. A record can be played long after the drawing
// call, when such memory is gone, so it must keep an image with pixels of its own.
TEST_F(ProcessorFixture, ImagesOverCallerMemoryAreCopied) {
  uint32_t pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  const auto image = KvRxObjectImpl<KvGiRasterImageBGRA32>::createObject(pixels, 2u, 2u);
  processor.rasterImageProc(points[0], KvGeVector3d::kXAxis, KvGeVector3d::kYAxis, image.get(), nullptr, 0, false, 50,
                            50, 0);
  const auto& kept = dynamic_cast<const KvMfRasterImageRecord3d&>(last());
  ASSERT_NE(kept.image(), nullptr);
  EXPECT_NE(kept.image(), image.get());
  EXPECT_EQ(kept.image()->imageSource(), KvGiRasterImage::ImageSource::kFromPixelBuffer);
  // Without a boundary the image's own rectangle, outset by half a pixel.
  EXPECT_THAT(kept.boundary(), ElementsAre(KvGePoint2d(-0.5, -0.5), KvGePoint2d(-0.5, 1.5), KvGePoint2d(1.5, 1.5),
                                           KvGePoint2d(1.5, -0.5)));
}

// applyFaceTraits and applyEdgeTraits put the traits of one face or edge on the draw context and
// return whether it is to be drawn. The notification count shows when the vectorizer was told,
// which is where new trait records would come from.
TEST(Metafile3dProcessor, FacesAndEdgesSetTheirOwnTraitsAndInvisibleOnesAreSkipped) {
  VectorizerSetup setup(KvGiRegenType::kStandardDisplay);
  Vectorizer& traits = setup.vectorizer;
  KvMfGeometryProcessor3d processor;
  // With neither face data nor a draw context the answer is still true: a face without data of its
  // own is drawn with the traits already in force.
  EXPECT_TRUE(processor.applyFaceTraits(nullptr, 0));
  processor.setDrawContext(&traits);

  const uint16_t colors[2] = {3, 5};
  const KvGsMarker markers[2] = {21, 22};
  const uint8_t visibility[2] = {1, 0};
  const KvCmTransparency transparencies[2] = {KvCmTransparency(uint8_t{100}), KvCmTransparency(uint8_t{50})};
  KvGiFaceData faces;
  faces.setColors(colors);
  faces.setSelectionMarkers(markers);
  faces.setVisibility(visibility);
  faces.setTransparency(transparencies);
  EXPECT_TRUE(processor.applyFaceTraits(&faces, 0));
  EXPECT_EQ(traits.color(), 3);
  EXPECT_EQ(traits.selectionMarker(), 21);
  EXPECT_EQ(traits.transparency(), KvCmTransparency(uint8_t{100}));
  // Colour, marker and transparency are set together and make one notification, not three.
  EXPECT_EQ(traits.notifications, 1);
  // An invisible face takes its marker and nothing else, and is not drawn.
  EXPECT_FALSE(processor.applyFaceTraits(&faces, 1));
  EXPECT_EQ(traits.selectionMarker(), 22);
  EXPECT_EQ(traits.color(), 3);
  // The marker went from 21 to 22 without a notification, so a change of marker alone does not
  // hand the traits over.
  EXPECT_EQ(traits.notifications, 1);
  // Face data with only normals changes nothing.
  const KvGeVector3d normals[1] = {KvGeVector3d::kZAxis};
  KvGiFaceData normalsOnly;
  normalsOnly.setNormals(normals);
  EXPECT_TRUE(processor.applyFaceTraits(&normalsOnly, 0));
  EXPECT_EQ(traits.notifications, 1);

  const KvGiObjectId linetypes[1] = {fakeId(8)};
  KvGiEdgeData edges;
  edges.setLinetypes(linetypes);
  EXPECT_TRUE(processor.applyEdgeTraits(&edges, 0));
  EXPECT_EQ(traits.lineType(), fakeId(8));
  EXPECT_EQ(traits.notifications, 2);
  const uint8_t hidden[1] = {0};
  KvGiEdgeData hiddenEdges;
  hiddenEdges.setVisibility(hidden);
  // A hidden edge is refused without touching the traits, so the count stays at 2.
  EXPECT_FALSE(processor.applyEdgeTraits(&hiddenEdges, 0));
  EXPECT_EQ(traits.notifications, 2);
}

// A player whose target is in real-time display, and whose model-to-device matrix maps a unit to a pixel.
class RealtimePlayer : public KvMfGeoRecordPlayer3d {
 public:
  // The flag stands in for the display state a real target would report, so a test can switch
  // between both sets of rules.
  bool realtime = true;
  bool isRealtimeDisplay() const override { return realtime; }
};

struct ShellCase {
  const char* name;
  uint32_t vertices;
  double side;  // the shell spans side x side units, one pixel each
  bool realtime;
  std::vector<std::string> expected;
};

class ShellShortcut : public ::testing::TestWithParam<ShellCase> {};

// Plays one shell through a player and logs the calls that arrive, which shows the form that was
// chosen: nothing, points, a diagonal line, the shell itself or the shell between two operators.
TEST_P(ShellShortcut, FastDisplayDrawsCheaperForms) {
  const ShellCase& c = GetParam();
  std::vector<KvGePoint3d> vertices;
  // The vertices cycle through the four corners (0,0), (side,0), (0,side) and (side,side), so
  // their number can grow while the area they cover stays at side x side.
  for (uint32_t i = 0; i < c.vertices; ++i)
    vertices.emplace_back(c.side * (i % 2), c.side * ((i / 2) % 2), 0.0);
  // Puts the last vertex on the far corner whatever the count is. With 19 vertices the loop would
  // have ended on (0, side).
  vertices.back() = KvGePoint3d(c.side, c.side, 0.0);
  // One triangle is enough, because the cases vary the number of vertices and the area, not the
  // faces.
  const int32_t faces[] = {3, 0, 1, 2};
  KvMfShellRecord3d shell(c.vertices, vertices.data(), 4, faces, nullptr, nullptr, nullptr, 0);

  VectorizerSetup setup(KvGiRegenType::kStandardDisplay);
  KvGiRecordingGeometry output(KvGiRecordingGeometry::Mode::kPrimitives);
  output.setDrawContext(&setup.vectorizer);
  struct OperatorLog : KvGiRecordingGeometry {
    using KvGiRecordingGeometry::KvGiRecordingGeometry;
    std::vector<std::string>* log = nullptr;
    bool drawOperatorProc(KvGiDrawOperator op, int32_t* data) override {
      // Writes the operator's number and, if there is one, its data word: operator 23 with the
      // word 8 becomes "op23:8", and one without data just "op24".
      log->push_back("op" + std::to_string(int(op)) + (data ? ":" + std::to_string(*data) : ""));
      return true;
    }
    void polypointProc(uint32_t n, const KvGePoint3d*, const KvCmEntityColor*, const KvCmTransparency*,
                       const KvGeVector3d*, const KvGeVector3d*, const KvGsMarker*, int32_t size) override {
      log->push_back("points" + std::to_string(n));
    }
    void shellProc(uint32_t n, const KvGePoint3d*, uint32_t, const int32_t*, const KvGiEdgeData*, const KvGiFaceData*,
                   const KvGiVertexData*) override {
      log->push_back("shell");
    }
    void polylineProc(uint32_t n, const KvGePoint3d*, const KvGeVector3d*, const KvGeVector3d*, KvGsMarker) override {
      log->push_back("line" + std::to_string(n));
    }
  } log(KvGiRecordingGeometry::Mode::kPrimitives);
  std::vector<std::string> drawn;
  log.log = &drawn;
  log.setDrawContext(&setup.vectorizer);
  auto player = KvRxObjectImpl<RealtimePlayer>::createObject();
  player->realtime = c.realtime;
  player->setTarget(&log);
  player->connectTarget();
  // playThrough gets the player itself, whose real-time answer and matrix decide the form. play()
  // would receive just a geometry and a context.
  shell.playThrough(*player);
  EXPECT_EQ(drawn, c.expected) << c.name;
}

// The cases sit on both sides of each limit. In fast display, 20 vertices on 4 x 4 = 16 pixels go
// out as points but on 5 x 5 = 25 pixels as a bracketed shell, 19 vertices are drawn as they are,
// and 3 x 3 = 9 pixels draw nothing. Outside fast display, 2 x 2 pixels shrink to a diagonal while
// 3 x 3 pixels are drawn in full, even with 400 vertices.
const ShellCase kShellCases[] = {
    {"NineteenVerticesDrawnNormally", 19, 4, true, {"shell"}},
    {"TwentyVerticesOnFewPixelsAsPoints", 20, 4, true, {"points20"}},
    {"TwentyVerticesOnManyPixelsBracketed", 20, 5, true, {"op23:8", "shell", "op24"}},
    {"UnderTenPixelsNotDrawn", 40, 3, true, {}},
    {"TinyOutsideFastDisplayIsItsDiagonal", 40, 2, false, {"op3", "line2", "op4"}},
    {"LargerOutsideFastDisplayDrawnNormally", 400, 3, false, {"shell"}},
};

INSTANTIATE_TEST_SUITE_P(Metafile3d, ShellShortcut, ::testing::ValuesIn(kShellCases),
                         [](const ::testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.name); });

// Records played in a view's vectorization: the draw context is a view's vectorizer, and one unit is one pixel.
struct InView : ::testing::Test {
  KvSmartPtr<kvtest::RecordingView> view = KvRxObjectImpl<kvtest::RecordingView>::createObject();
  KvGsBaseVectorizer vectorizer;
  KvGiRecordingGeometry output{KvGiRecordingGeometry::Mode::kPrimitives};
  KvSmartPtr<RealtimePlayer> player = KvRxObjectImpl<RealtimePlayer>::createObject();
  InView() {
    // The vectorizer is bound to the view first; the camera set on the next line is then the one
    // the player's pixel sizes are measured with.
    vectorizer.setUp(*view, *view);
    view->setView(KvGePoint3d(0, 0, 10), KvGePoint3d(0, 0, 0), KvGeVector3d::kYAxis, 100, 100);
    output.setDrawContext(&vectorizer);
    player->setTarget(&output);
    player->connectTarget();
    // Real-time display is off for a start, so a test that wants its shortcuts has to turn it on.
    player->realtime = false;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const KvGiRecord& r : output.records)
      out.push_back(r.name.empty() ? "piece" + std::to_string(r.points.size()) : r.name);
    return out;
  }
};

TEST_F(InView, GlyphOutlinesOfTwoByTwoPixelsBecomeTheirDiagonal) {
  const KvGePoint3d square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  // This outline covers 3 x 1 = 3 pixels, less than the 4 of the square, and must still be drawn
  // in full. What counts is the extent in each direction, not the area.
  const KvGePoint3d wide[4] = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  KvMfTtfRecord3d tiny(4, square, 5, faces, nullptr, nullptr);
  KvMfTtfRecord3d normal(4, wide, 5, faces, nullptr, nullptr);
  tiny.playThrough(*player);
  ASSERT_EQ(output.records.size(), 1u);
  EXPECT_THAT(output.records[0].points, ElementsAre(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0)));
  // Without clearing, the two-point diagonal of the first glyph would still be in the list and
  // fail the loop below.
  output.clear();
  normal.playThrough(*player);
  // Glyph outlines are not recorded by name: they arrive as the simplifier's pieces.
  EXPECT_FALSE(output.records.empty());
  // A two-point piece would mean that the glyph had been reduced to its diagonal.
  for (const KvGiRecord& r : output.records)
    EXPECT_NE(r.points.size(), 2u);
}

TEST_F(InView, DuringRealTimeDisplayMeshesAreSkippedOrDrawnAsPoints) {
  player->realtime = true;
  // Spreads rows x columns vertices evenly over the given size. Both counts must be at least 2,
  // because the steps are divided by count - 1: 5 rows and 6 columns on 4 x 3 units give steps of
  // 4 / 5 = 0.8 and 3 / 4 = 0.75.
  auto grid = [](uint32_t rows, uint32_t columns, double width, double height) {
    std::vector<KvGePoint3d> v;
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < columns; ++c)
        v.emplace_back(width * c / (columns - 1), height * r / (rows - 1), 0.0);
    return v;
  };
  const struct {
    uint32_t rows, columns;
    double width, height;
    std::vector<std::string> expected;
  } cases[] = {
      {2, 2, 3, 3, {}},          // 9 pixels: not drawn
      {2, 2, 4, 3, {"mesh"}},    // 12 pixels, 4 vertices: drawn normally
      {5, 6, 4, 3, {"points"}},  // 30 vertices on 12 pixels: its vertices
      {5, 6, 10, 10, {"mesh"}},  // 30 vertices on 100 pixels: drawn normally
  };
  struct MeshLog : KvGiRecordingGeometry {
    using KvGiRecordingGeometry::KvGiRecordingGeometry;
    void meshProc(uint32_t, uint32_t, const KvGePoint3d*, const KvGiEdgeData*, const KvGiFaceData*,
                  const KvGiVertexData*) override {
      // The inherited record list is used as the log: an empty record with a name is enough, since
      // the test compares names alone.
      records.push_back({});
      records.back().name = "mesh";
    }
    void polypointProc(uint32_t, const KvGePoint3d*, const KvCmEntityColor*, const KvCmTransparency*,
                       const KvGeVector3d*, const KvGeVector3d*, const KvGsMarker*, int32_t) override {
      records.push_back({});
      records.back().name = "points";
    }
  } log(KvGiRecordingGeometry::Mode::kPrimitives);
  log.setDrawContext(&vectorizer);
  // Moves the player from the fixture's output to the log. The new target takes effect with
  // connectTarget, so both calls are repeated.
  player->setTarget(&log);
  player->connectTarget();
  for (const auto& c : cases) {
    log.clear();
    const std::vector<KvGePoint3d> vertices = grid(c.rows, c.columns, c.width, c.height);
    KvMfMeshRecord3d mesh(c.rows, c.columns, vertices.data(), nullptr, nullptr, nullptr);
    mesh.playThrough(*player);
    std::vector<std::string> drawn;
    for (const KvGiRecord& r : log.records)
      drawn.push_back(r.name);
    EXPECT_EQ(drawn, c.expected) << c.rows << "x" << c.columns << " on " << c.width << "x" << c.height;
  }
}

// A fill plane record does not draw; it changes the fill type of the draw context. It compares its
// normal with the view direction, so the same record can act differently from one view or render
// mode to the next.
TEST_F(InView, FillPlanesUnfillWhatIsNotSeenFaceOnInWireframe) {
  view->setMode(KvGsView::kWireframe);
  vectorizer.setFillType(KvGiFillType::kFillAlways);
  // The camera looks along the z axis. This normal points away from it and has length 3, and still
  // counts as face-on, so neither sign nor length matters.
  KvMfFillPlaneRecord3d faceOn(KvGeVector3d(0, 0, -3));
  faceOn.play(output, &vectorizer);
  EXPECT_EQ(vectorizer.fillType(), KvGiFillType::kFillAlways);
  // This normal leans 45 degrees away from the view direction, so in wireframe the fill is
  // switched off.
  KvMfFillPlaneRecord3d tilted(KvGeVector3d(0, 1, 1));
  tilted.play(output, &vectorizer);
  EXPECT_EQ(vectorizer.fillType(), KvGiFillType::kFillNever);

  // Other render modes keep the fill.
  view->setMode(KvGsView::kFlatShaded);
  // The tilted plane left kFillNever behind, so the fill must be set again before the second mode
  // is tried.
  vectorizer.setFillType(KvGiFillType::kFillAlways);
  tilted.play(output, &vectorizer);
  EXPECT_EQ(vectorizer.fillType(), KvGiFillType::kFillAlways);
}

// Plays two frames over the same points, one with flag 1 and one with flag 4. The first takes the
// colour in force; the second sets the frame colour and highlighting for its outline and must undo
// both before it returns.
TEST_F(InView, HighlightedFramesDrawAnOutlineInTheFrameColourAndPutTheTraitsBack) {
  const KvGePoint3d frame[3] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
  vectorizer.setTrueColor(KvCmEntityColor(1, 2, 3));
  KvMfFrameRecord3d plain(3, frame, 1);
  KvMfFrameRecord3d outline(3, frame, 4);
  KvGiRecordingGeometry simplified;
  simplified.setDrawContext(&vectorizer);
  plain.play(simplified, &vectorizer);
  outline.play(simplified, &vectorizer);
  ASSERT_EQ(simplified.records.size(), 2u);
  EXPECT_EQ(simplified.records[0].color, KvCmEntityColor(1, 2, 3));
  EXPECT_EQ(simplified.records[1].color, KvCmEntityColor::fromIndex(34));
  // The frame colour must not leak into the records that follow, so the colour and the
  // highlighting are both checked after the playback.
  EXPECT_EQ(vectorizer.trueColor(), KvCmEntityColor(1, 2, 3));
  EXPECT_FALSE(vectorizer.highlightFlags(nullptr));
  // Without a draw context a highlighted frame draws nothing.
  EXPECT_FALSE(outline.play(simplified, nullptr));
}

// An owner-drawn object that paints its rectangle red.
class RedObject : public KvGiSelfGdiDrawable {
 public:
  // Counts the calls to draw(), which is const, hence mutable.
  mutable int draws = 0;
  bool draw(void*, void* deviceContext, const int32_t rect[4]) const override {
    ++draws;
#ifdef _WIN32
    const RECT area{rect[0], rect[1], rect[2], rect[3]};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(static_cast<HDC>(deviceContext), &area, red);
    // A GDI brush belongs to whoever created it and would leak if it were not deleted after the
    // fill.
    DeleteObject(red);
#endif
    return true;
  }
};

TEST(Metafile3dOwnerDraw, RendersOnceIntoAnImageSpanningItsParallelogram) {
  // Sides of 200 and 100 units become 1000 and 500 pixels, which is 5 pixels to a unit and keeps
  // the proportions. A side of zero length, as in the third check, gives a width of 0.
  const KvMfOwnerDrawBitmapSize size = kvmfOwnerDrawBitmapSize(KvGeVector3d(200, 0, 0), KvGeVector3d(0, 100, 0));
  EXPECT_EQ(size.width, 1000u);
  EXPECT_EQ(size.height, 500u);
  EXPECT_EQ(kvmfOwnerDrawBitmapSize(KvGeVector3d(), KvGeVector3d(0, 1, 0)).width, 0u);

  struct ImageLog : KvGiConveyorGeometry {
    std::vector<std::pair<KvGePoint3d, KvGeVector3d>> placements;
    // A bare pointer to the image last drawn. It is read further down while the record is still
    // alive.
    const KvGiRasterImage* image = nullptr;
    void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                         const KvGiRasterImage* drawn, const KvGePoint2d*, uint32_t, bool, double, double,
                         double) override {
      placements.emplace_back(origin, v);
      image = drawn;
      // The vectors sent with the image are the steps for one pixel: 200 units over 1000 pixels
      // make 0.2.
      EXPECT_EQ(u, KvGeVector3d(0.2, 0, 0));
    }
  } log;
  VectorizerSetup setup(KvGiRegenType::kStandardDisplay);
  auto object = KvRxObjectImpl<RedObject>::createObject();
  KvMfeOwnerDrawRecord3d record(KvGePoint3d(10, 20, 0), KvGeVector3d(200, 0, 0), KvGeVector3d(0, 100, 0), object.get());
  record.play(log, &setup.vectorizer);
  // The second playback has to reuse the image rendered by the first: two placements are expected
  // from a single call to draw().
  record.play(log, &setup.vectorizer);
#ifdef _WIN32
  EXPECT_EQ(object->draws, 1);
  ASSERT_EQ(log.placements.size(), 2u);
  // The first row is at the top: the image starts at origin + v and steps down.
  EXPECT_EQ(log.placements[0].first, KvGePoint3d(10, 120, 0));
  EXPECT_EQ(log.placements[0].second, KvGeVector3d(0, -0.2, 0));
  ASSERT_TRUE(log.image);
  EXPECT_EQ(log.image->pixelWidth(), 1000u);
  EXPECT_EQ(log.image->pixelHeight(), 500u);
  const uint8_t* pixel = log.image->scanLines();
  ASSERT_TRUE(pixel);
  EXPECT_EQ(pixel[2], 255);  // red, in B, G, R, A order
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[3], 255);
#else
  // Without a device context nothing is rendered, and the record draws nothing.
  EXPECT_TRUE(log.placements.empty());
#endif
}

// Without a block transform the player hands geometry straight to its target. With one, a
// transform stage stands in front, and it must be gone again when the transform is cleared.
TEST(Metafile3dPlayer, BlockTransformsLeadThroughTheTransformNode) {
  auto player = KvRxObjectImpl<KvMfGeoRecordPlayer3d>::createObject();
  EXPECT_EQ(player->entryGeometry(), nullptr);
  EXPECT_FALSE(player->targetHighlighted());
  KvGiRecordingGeometry output(KvGiRecordingGeometry::Mode::kPrimitives);
  player->setTarget(&output);
  player->connectTarget();
  EXPECT_EQ(player->entryGeometry(), &output);

  KvGeMatrix3d shift;
  shift.setToTranslation(KvGeVector3d(10, 0, 0));
  player->setBlockTransform(shift, true);
  // Setting a block transform has to be followed by recomputeTransform, which works out the route
  // again. The same pair of calls appears where the transform is switched off.
  player->recomputeTransform();
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  KvMfPolylineRecord3d record(2, line);
  record.playThrough(*player);
  ASSERT_EQ(output.records.size(), 1u);
  // The recorded point (0, 0, 0) arrives moved by the block's shift of 10 in x; the record itself
  // keeps its own coordinates.
  EXPECT_EQ(output.records[0].points[0], KvGePoint3d(10, 0, 0));

  player->setBlockTransform(KvGeMatrix3d(), false);
  player->recomputeTransform();
  EXPECT_EQ(player->entryGeometry(), &output);
}

// The traits the draw context holds when a record plays: a record appended last reads them.
struct TraitsSpy : KvMfGeoRecord3d {
  uint32_t lockFlags = 0;
  KvCmEntityColor secondary;
  // Stays empty when the draw context has no line style modifiers, so a missing value cannot be
  // mistaken for a default one.
  std::optional<KvGiLineStyleModifiers> modifiers;
  bool hasFill = false;
  bool isGeometry() const override { return false; }
  // Copies the values out while the record plays, because the context's traits may be different or
  // gone by the time the test looks.
  bool play(KvGiConveyorGeometry&, KvGiConveyorContext* context) override {
    KvGiSubEntityTraits& traits = context->subEntityTraits();
    secondary = traits.secondaryTrueColor();
    hasFill = traits.fill() != nullptr;
    // The cast gives null if the context's traits lack the extended set. The lock flags and the
    // modifiers then keep their initial values and the test fails on them.
    const KvGiSubEntityTraitsEx* ex = KvGiSubEntityTraitsEx::safeCast(&traits);
    if (!ex)
      return false;
    lockFlags = ex->lockFlags();
    if (ex->lineStyleModifiers())
      modifiers = *ex->lineStyleModifiers();
    return false;
  }
};

// An entity whose attributes set every trait of the extended set, drawn as two polylines with an unchanged traits
// hand-over between them.
KvSmartPtr<Drawable> extendedTraitsEntity() {
  // Static because the lambda below runs after this function has returned, when an ordinary local
  // array would no longer exist.
  static const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  return drawable(
      [](KvGiWorldDraw* draw) {
        draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
        // Sets the colour the entity already has: the traits are handed over once more with
        // nothing new in them.
        draw->subEntityTraits().setColor(1);
        draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
      },
      [](KvGiSubEntityTraits* base) {
        KvGiSubEntityTraitsEx* traits = KvGiSubEntityTraitsEx::safeCast(base);
        traits->setColor(1);
        traits->setLockFlags(5);
        traits->setSecondaryTrueColor(KvCmEntityColor(1, 2, 3));
        KvGiLineStyleModifiers modifiers;
        modifiers.width = 2.5;
        modifiers.cap = KvGiLineStyleModifiers::Cap::kSquare;
        traits->setLineStyleModifiers(&modifiers);
        auto fill = KvRxObjectImpl<KvGiHatchPattern>::createObject();
        traits->setFill(fill.get());
      });
}

TEST(Metafile3dTraits, TheFullRecordCarriesTheExtendedTraits) {
  const auto container = record(*extendedTraitsEntity());
  ASSERT_TRUE(isA<KvMfTraitsRecord3d>(container->records()[0]));
  auto spy = std::make_unique<TraitsSpy>();
  // The container takes over the spy on the next line. This pointer remains valid as long as the
  // container lives and is the test's way to the values.
  TraitsSpy* seen = spy.get();
  container->appendRecord(std::move(spy));
  // The returned pieces are dropped; the playback is run for what the spy reads.
  played(*container);
  EXPECT_EQ(seen->lockFlags, 5u);
  EXPECT_EQ(seen->secondary, KvCmEntityColor(1, 2, 3));
  ASSERT_TRUE(seen->modifiers);
  EXPECT_EQ(seen->modifiers->width, 2.5);
  EXPECT_EQ(seen->modifiers->cap, KvGiLineStyleModifiers::Cap::kSquare);
  EXPECT_TRUE(seen->hasFill);
}

TEST(Metafile3dTraits, AnUnchangedFillIsNotRecordedAgain) {
  const auto container = record(*extendedTraitsEntity());
  // Makes sure that both polylines were recorded, so the missing fill record below is not just the
  // result of nothing having been drawn.
  EXPECT_EQ(countOf<KvMfPolylineRecord3d>(*container), 2u);
  // Both forms of the record are counted, since a fill written between other changes or at their
  // end would take a different type.
  EXPECT_EQ(countOf<Save::RecTraitsSubFill>(*container) + countOf<Save::RecTraitsSubFillTM>(*container), 0u);
  // Another fill object is a change.
  static const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  const auto refilled = drawable([](KvGiWorldDraw* draw) {
    draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
    auto fill = KvRxObjectImpl<KvGiHatchPattern>::createObject();
    draw->subEntityTraits().setFill(fill.get());
    draw->geometry().polyline(2, line, nullptr, kKvGiNoMarker);
  });
  // The new pattern has the same content as any other fresh one, but it is a different object, and
  // that alone calls for a record.
  EXPECT_EQ(countOf<Save::RecTraitsSubFillTM>(*record(*refilled)), 1u);
}

TEST_F(ProcessorFixture, NegativeCountsAreRefused) {
  // As an unsigned number, -3 is 4294967293. The array holds three points, so such a count must be
  // refused before a single point is read.
  const uint32_t negative = static_cast<uint32_t>(-3);
  processor.polylineProc(negative, points, nullptr, nullptr, kKvGiNoMarker);
  processor.polygonProc(negative, points, nullptr, nullptr);
  processor.polylineExProc(negative, points, nullptr, nullptr, kKvGiNoMarker, 1);
  processor.polyPointsProc(negative, points, kKvGiNoMarker);
  processor.polypointProc(negative, points, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
  const int32_t faces[] = {3, 0, 1, 2};
  processor.shellProc(negative, points, 4, faces, nullptr, nullptr, nullptr);
  // The length of the face list needs the same check as the number of vertices, so the shell is
  // tried with each of them negative in turn.
  processor.shellProc(3, points, negative, faces, nullptr, nullptr, nullptr);
  processor.meshProc(negative, 2, points, nullptr, nullptr, nullptr);
  EXPECT_FALSE(container->hasGeometry());
}

// The frame bracket is left open on purpose: endContainer has to close it, or the first polyline
// of the next container would wrongly become a frame.
TEST_F(ProcessorFixture, FrameModeEndsWithItsContainer) {
  processor.drawOperatorProc(KvGiDrawOperator::kFrameBegin, nullptr);
  processor.polylineProc(2, points, nullptr, nullptr, kKvGiNoMarker);
  EXPECT_TRUE(isA<KvMfFrameRecord3d>(container->records().back()));
  processor.endContainer();
  auto next = KvRxObjectImpl<KvMfGeoContainer3d>::createObject();
  processor.beginContainer(next.get());
  processor.polylineProc(2, points, nullptr, nullptr, kKvGiNoMarker);
  ASSERT_FALSE(next->records().empty());
  EXPECT_TRUE(isA<KvMfPolylineRecord3d>(next->records().back()));
  EXPECT_EQ(countOf<KvMfFrameRecord3d>(*next), 0u);
}

// Done and stop are requests to end one playback. playThrough has to clear both before it starts,
// otherwise flags left by an earlier run would end the next one before its first record.
TEST(Metafile3dPlayer, AStopOrEndOfOnePlaybackDoesNotCutTheNext) {
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  auto container = KvRxObjectImpl<KvMfGeoContainer3d>::createObject();
  container->appendRecord(std::make_unique<KvMfPolylineRecord3d>(2, line));
  container->appendRecord(std::make_unique<KvMfPolylineRecord3d>(2, line));
  KvGiRecordingGeometry output(KvGiRecordingGeometry::Mode::kPrimitives);
  auto player = KvRxObjectImpl<KvMfGeoRecordPlayer3d>::createObject();
  player->setTarget(&output);
  player->connectTarget();
  // A record of an earlier playback ended it.
  player->setDone(true);
  player->requestStop();
  container->playThrough(player.get());
  EXPECT_EQ(output.records.size(), 2u);
  EXPECT_FALSE(player->stopRequested());
}

// The view's extra transform is applied to model points before the view's own matrix: scaled by
// 10, the point (1, 1, 0) must land where the view alone puts (10, 10, 0).
TEST(Metafile3dPlayer, SizesOnScreenGoThroughTheViewsExtraTransform) {
  auto view = KvRxObjectImpl<kvtest::RecordingView>::createObject();
  view->setView(KvGePoint3d(0, 0, 10), KvGePoint3d(0, 0, 0), KvGeVector3d::kYAxis, 100, 100);
  auto player = KvRxObjectImpl<KvMfGeoRecordPlayer3d>::createObject();
  player->setView(view.get());
  KvGeMatrix3d scale;
  scale.setToScaling(10.0);
  player->setViewTransform(scale, true);
  // modelToDevice() follows a changed view or transform after this call, so it has to come before
  // the point is mapped.
  player->recomputeTransform();
  const KvGePoint3d p = player->modelToDevice() * KvGePoint3d(1, 1, 0);
  const KvGePoint3d expected = view->worldToDeviceMatrix() * KvGePoint3d(10, 10, 0);
  EXPECT_NEAR(p.x, expected.x, 1e-9);
  EXPECT_NEAR(p.y, expected.y, 1e-9);
}

TEST_F(InView, ALargeBoxSeenAlongItsDiagonalIsNotTiny) {
  // Device x = x - z, y = y - z: the box's minimum and maximum corners land on one pixel, its other corners do not.
  KvGeMatrix3d alongDiagonal;
  alongDiagonal(0, 2) = -1;
  alongDiagonal(1, 2) = -1;
  // With this matrix (0, 0, 0) and (100, 100, 100) both map to (0, 0), while (100, 0, 0) goes to
  // (100, 0) and (0, 100, 100) to (-100, 0). Measuring just the two extreme corners would give a
  // size of zero; the glyph really spans 200 pixels.
  player->setModelToDevice(alongDiagonal);
  const KvGePoint3d outline[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 100}, {0, 100, 100}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  KvMfTtfRecord3d glyph(4, outline, 5, faces, nullptr, nullptr);
  glyph.playThrough(*player);
  ASSERT_FALSE(output.records.empty());
  for (const KvGiRecord& r : output.records)
    EXPECT_NE(r.points.size(), 2u) << "drawn as its diagonal";
}

}  // namespace

// The metafiler made by class name, as the metafile front makes it, with a view that only plays.
class PlayingView : public KvMfViewAccess {
 public:
  KvGiRecordingGeometry output{KvGiRecordingGeometry::Mode::kPrimitives};
  // Only attachView asks for the view itself, and the test never attaches this one.
  KvGsBaseVectorizeView& metafileView() override { std::abort(); }
  // No draw context is supplied, so the records played in this test have to manage without one.
  KvGiConveyorContext* conveyorDrawContext() override { return nullptr; }
  uint32_t vectorizationState() const override { return 0; }
  KvGeMatrix3d cachedWorldToEye() const override { return {}; }
  void cachedViewRect(KvGePoint2d&, KvGePoint2d&) const override {}
  const KvMfFastTransform* fastTransform() const override { return nullptr; }
  // The geometry the metafiler's player sends its records to once this object is set as the play
  // target.
  KvGiConveyorGeometry* outputGeometry() override { return &output; }
};

struct Metafiler3d : ::testing::Test {
  // The metafiler is created through its class descriptor, so its classes must be registered
  // before the first test of the suite and may be removed just after the last.
  static void SetUpTestSuite() { kvgsRegisterClasses(kvgsMetafileClasses()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(kvgsMetafileClasses()); }
};

// Records one line, then plays the same container under a pushed block transform, after an
// unrelated transform and after the pop. The container is not recorded again, so any difference
// between the three results comes from the player's transform.
TEST_F(Metafiler3d, PlaysThroughPushedBlockTransformsUntilTheyArePopped) {
  KvRxObjectPtr object(KvMfMetafiler3d::desc()->create(), kKvRxObjAttach);
  auto* metafiler = kvrxCast<KvMfMetafiler3d>(object.get());
  ASSERT_TRUE(metafiler && metafiler->player());
  EXPECT_EQ(metafiler->metafilerKind(), KvMfMetafilerBase::k3d);
  KvSmartPtr<KvMfGeometryContainer> container = metafiler->newContainer();
  ASSERT_TRUE(kvrxCast<KvMfGeoContainer3d>(container.get()));

  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  metafiler->beginRecording(container.get());
  EXPECT_TRUE(metafiler->isRecording());
  // The processor is used directly, as a view's output would use it, and has the container just
  // between beginRecording and endRecording.
  metafiler->processor3d()->polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  metafiler->endRecording(container.get());

  PlayingView view;
  metafiler->setPlayTarget(&view);
  KvGeMatrix3d shift;
  shift.setToTranslation(KvGeVector3d(0, 5, 0));
  // Pushes the shift at depth 1. It stays in force over any number of playbacks until it is
  // popped.
  metafiler->setModelTransform(shift, KvMfMetafiler3d::kBlockTransform, 1);
  metafiler->playCached(container.get(), nullptr);
  // Another kind of transform changes nothing; the pop to the bottom (the complement of depth 0) ends the block.
  metafiler->setModelTransform(KvGeMatrix3d(), 2, 2);
  metafiler->playCached(container.get(), nullptr);
  metafiler->setModelTransform(KvGeMatrix3d(), KvMfMetafiler3d::kBlockTransform, -1);
  metafiler->playCached(container.get(), nullptr);
  // One piece for each playback: the first two move (1, 0, 0) by the shift to (1, 5, 0), and the
  // last one leaves it where it was recorded.
  ASSERT_EQ(view.output.records.size(), 3u);
  EXPECT_EQ(view.output.records[0].points[1], KvGePoint3d(1, 5, 0));
  EXPECT_EQ(view.output.records[1].points[1], KvGePoint3d(1, 5, 0));
  EXPECT_EQ(view.output.records[2].points[1], KvGePoint3d(1, 0, 0));

  // Detached, the player leads nowhere.
  metafiler->detachView();
  // Playing without a target has to be harmless: nothing arrives at the old view, so its count
  // stays at 3.
  metafiler->playCached(container.get(), nullptr);
  EXPECT_EQ(view.output.records.size(), 3u);
  EXPECT_EQ(metafiler->player()->entryGeometry(), nullptr);
}
