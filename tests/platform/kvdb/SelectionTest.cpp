// The selection framework: visual selections made by class name, the collecting sink, and solid faces under a pick.
#include <gmock/gmock.h>

#include "KvDbTestSupport.h"
#include "kvdb/KvDbSelection.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"

using namespace kvdbtest;
using ::testing::ElementsAre;

namespace {

// A unit cube from (0,0,0) to (1,1,1) whose six faces are its sub-entities 1..6: bottom, top, then the sides
// y = 0, x = 1, y = 1, x = 0.
class TestCube : public KvDbEntity {
 public:
  // Adds its outlines behind whatever the vector already holds, in index order. The expected lists
  // in the tests rest on this numbering, so moving or renumbering a face changes them. A boundary
  // is an open list of four corners in world coordinates: the first corner is not repeated at the
  // end.
  void faceOutlines(std::vector<KvDbFaceOutline>& faces) const override {
    const auto face = [&](int64_t index, std::vector<KvGePoint3d> boundary) {
      faces.push_back({KvDbSubentId(KvDb::SubentType::kFace, index), std::move(boundary)});
    };
    face(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    face(2, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    face(3, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    face(4, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}});
    face(5, {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}});
    face(6, {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}});
  }
};

// Each test gets a new fixture object, and with it a new database whose model space holds one
// cube.
class SolidFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
    // The append fills in the id that the picks below pass on. The record is closed afterwards
    // because the cylinder test opens the same model space for writing again.
    space->appendKvDbEntity(cube, KvRxObjectImpl<TestCube>::createObject().get());
    space->close();
  }
  // The face indices a pick finds, looking down the given direction.
  std::vector<int64_t> pick(KvDb::FacePickMode mode, std::vector<KvGePoint3d> points,
                            KvGeVector3d direction = KvGeVector3d(0, 0, 1)) {
    std::vector<KvDbFullSubentPath> faces;
    // The result goes into the fixture instead of being checked here, so a test that wants the
    // status must look at it after the pick. Flags stay 0, since a pick with flags is refused.
    status = kvdbSelectSolidFaces({cube}, static_cast<int32_t>(mode), points, direction, faces, 0, KvGeTol(1e-9));
    std::vector<int64_t> indices;
    for (const KvDbFullSubentPath& face : faces) {
      // The cube lies directly in model space, so a path consists of its id alone, with no block
      // reference before it.
      EXPECT_THAT(face.objectIds(), ElementsAre(cube));
      indices.push_back(face.subentId().index());
    }
    return indices;
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvDbObjectId cube;
  // Overwritten by each call of pick, so a check after several picks speaks for the last one.
  Kvix::ErrorStatus status = Kvix::eOk;
};

TEST_F(SolidFaces, PicksFindTheFacesTheyTouch) {
  using Mode = KvDb::FacePickMode;
  // Seen from above the sides are edges: a point inside hits the top and the bottom only.
  EXPECT_THAT(pick(Mode::kPoint, {{0.5, 0.5, 5}}), ElementsAre(1, 2));
  // Side 4 is seen as the segment x = 1 from y = 0 to y = 1, and the point (1, 0.5) lies on it.
  // The same point is on the border of the top and the bottom, which counts as a touch. The other
  // three sides are at least half a unit away.
  EXPECT_THAT(pick(Mode::kPoint, {{1.0, 0.5, 5}}), ElementsAre(1, 2, 4)) << "on the edge x = 1";
  EXPECT_THAT(pick(Mode::kPoint, {{2, 2, 0}}), ElementsAre());
  // Seen from the front (looking along -y from y < 0, direction toward the eye is -y) the y = 0 side faces us.
  EXPECT_THAT(pick(Mode::kPoint, {{0.5, -3, 0.5}}, KvGeVector3d(0, -1, 0)), ElementsAre(3, 5));

  // Seen from above the sides shrink to segments, and they still count as faces that lie inside
  // the window.
  EXPECT_THAT(pick(Mode::kWindow, {{-1, -1, 0}, {2, 2, 0}}), ElementsAre(1, 2, 3, 4, 5, 6));
  // Side 6 is seen as the segment x = 0, which fits. The top, the bottom and the sides 3 and 5 run
  // on to x = 1, beyond the window's edge at 0.5.
  EXPECT_THAT(pick(Mode::kWindow, {{-1, -1, 0}, {0.5, 2, 0}}), ElementsAre(6)) << "only the side x = 0 fits";
  // The box covers x from 0.9 to 3 and y from 0.2 to 0.4. It overlaps the top and the bottom and
  // cuts the side x = 1, but stays clear of y = 0, y = 1 and x = 0.
  EXPECT_THAT(pick(Mode::kCrossing, {{0.9, 0.2, 0}, {3, 0.4, 0}}), ElementsAre(1, 2, 4));
  // The fence enters through the side x = 0 and stops in the middle of the top and bottom, so it
  // does not reach side 4.
  EXPECT_THAT(pick(Mode::kFence, {{-1, 0.5, 0}, {0.5, 0.5, 0}}), ElementsAre(1, 2, 6));
  EXPECT_THAT(pick(Mode::kCrossingPolygon, {{0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.3, 0.4, 0}}), ElementsAre(1, 2))
      << "a polygon inside the faces";
  EXPECT_EQ(status, Kvix::eOk);
}

TEST_F(SolidFaces, BadPicksAreRefused) {
  using Mode = KvDb::FacePickMode;
  // The mode is a plain integer so that the table can hold a value that is no enumerator. The last
  // case has a good point and a good direction, which leaves its flags as the one reason to refuse
  // it.
  const struct {
    const char* what;
    int32_t mode;
    std::vector<KvGePoint3d> points;
    KvGeVector3d direction;
    uint32_t flags;
  } cases[] = {
      {"no point", 0, {}, {0, 0, 1}, 0},
      {"a window of one corner", static_cast<int32_t>(Mode::kWindow), {{0, 0, 0}}, {0, 0, 1}, 0},
      {"a polygon of two points", static_cast<int32_t>(Mode::kCrossingPolygon), {{0, 0, 0}, {1, 1, 0}}, {0, 0, 1}, 0},
      {"an unknown mode", 2, {{0, 0, 0}, {1, 1, 0}}, {0, 0, 1}, 0},
      {"a non-finite point", 0, {{NAN, 0, 0}}, {0, 0, 1}, 0},
      {"no view direction", 0, {{0, 0, 0}}, {0, 0, 0}, 0},
      {"flags", 0, {{0.5, 0.5, 0}}, {0, 0, 1}, 1},
  };
  for (const auto& c : cases) {
    // Starts with one element, so that the check for emptiness proves that a refused call also
    // clears the caller's list.
    std::vector<KvDbFullSubentPath> faces(1);
    EXPECT_EQ(kvdbSelectSolidFaces({cube}, c.mode, c.points, c.direction, faces, c.flags, KvGeTol()),
              Kvix::eInvalidInput)
        << c.what;
    EXPECT_TRUE(faces.empty()) << c.what;
  }
}

// A solid answers its faces by their facets: a cylinder seen from above shows its caps, seen from the side its
// round face; a window takes a face only when all of its facets are inside.
TEST_F(SolidFaces, ASolidsRoundFacesArePickedByTheirFacets) {
  KvDbObjectId cylinder;
  {
    auto solid = KvRxObjectImpl<KvDb3dSolid>::createObject();
    // Radius 1 and height 2, standing on z = 0, so the caps lie at z = 0 and z = 2.
    ASSERT_EQ(solid->createCylinder({0, 0, 0}, 1.0, 2.0), Kvix::eOk);
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(cylinder, solid.get());
    space->close();
  }
  // Unlike the fixture's pick, this one expects success itself and leaves the status member alone.
  const auto pickCylinder = [&](KvDb::FacePickMode mode, std::vector<KvGePoint3d> points, KvGeVector3d direction) {
    std::vector<KvDbFullSubentPath> faces;
    EXPECT_EQ(kvdbSelectSolidFaces({cylinder}, static_cast<int32_t>(mode), points, direction, faces, 0, KvGeTol(1e-9)),
              Kvix::eOk);
    std::vector<int64_t> indices;
    for (const KvDbFullSubentPath& face : faces)
      indices.push_back(face.subentId().index());
    return indices;
  };
  using Mode = KvDb::FacePickMode;
  const KvGeVector3d top(0, 0, 1), side(0, -1, 0);
  EXPECT_THAT(pickCylinder(Mode::kPoint, {{0.5, 0.2, 9}}, top), ElementsAre(1, 2)) << "bottom and top, once each";
  // From the side, the line of sight passes through the round face twice, in front and behind, yet
  // its index comes back once. The caps are seen edge-on, one unit above and below the point.
  EXPECT_THAT(pickCylinder(Mode::kPoint, {{0.3, -5, 1}}, side), ElementsAre(3)) << "the round face";
  EXPECT_THAT(pickCylinder(Mode::kPoint, {{2, 2, 1}}, top), ElementsAre());
  EXPECT_THAT(pickCylinder(Mode::kWindow, {{-2, -2, 0}, {2, 2, 0}}, top), ElementsAre(1, 2, 3));
  EXPECT_THAT(pickCylinder(Mode::kWindow, {{-2, -2, 0}, {0.5, 2, 0}}, top), ElementsAre())
      << "a part of each face lies outside";
  // The box starts at x = 0.9, inside the unit circle, and runs past the rim at x = 1, so it meets
  // both caps and the round face.
  EXPECT_THAT(pickCylinder(Mode::kCrossing, {{0.9, -0.1, 0}, {3, 0.1, 0}}, top), ElementsAre(1, 2, 3));
  EXPECT_THAT(pickCylinder(Mode::kFence, {{-3, 1, 1.5}, {3, 1, 1.5}}, side), ElementsAre(3))
      << "a fence across the round face above the caps";
}

// A visual selection of the point shape that reports the one point it was set up with.
class FakePointSelection : public KvDbVisualSelection {
 public:
  KvDbObjectId viewportObject() const override { return {}; }
  void points(std::vector<KvGePoint3d>& worldPoints) const override { worldPoints = m_points; }
  int32_t typeId() const override { return 0; }
  int32_t optionBit0() const override { return static_cast<int32_t>(m_options & 1); }
  int32_t select(const KvDbObjectId& viewportId, bool reuse, KvDbSelectionSink* sink,
                 const KvDbSelectionFilter* filter) override {
    // No filter means that the entity is accepted. The marker 7 is an arbitrary value that the
    // test finds again in the set.
    if (!filter || filter->accept(s_hit, 0))
      sink->add(s_hit, 7);
    return 0;
  }
  int32_t selectInView(KvGsSelectionReactor*, KvDbSelectionSink*, const KvDbSelectionFilter*) override { return 1; }
  void convertPoints() override {}
  // Keeps the points and options even when it refuses. The one-point rule here is what the test's
  // call with two points runs into.
  bool setup(const std::vector<KvGePoint3d>& worldPoints, uint32_t options, KvDbDatabase* database,
             KvGsView*) override {
    m_points = worldPoints;
    m_options = options;
    return database && worldPoints.size() == 1;
  }
  // Shared by the class because the selection object is made by the registered class's factory,
  // where the test has no instance to prepare. It must be set before the first pick.
  static KvDbObjectId s_hit;

 private:
  std::vector<KvGePoint3d> m_points;
  uint32_t m_options = 0;
};
KvDbObjectId FakePointSelection::s_hit;

class RefuseAll : public KvDbSelectionFilter {
 public:
  bool accept(const KvDbObjectId&, int32_t) const override { return false; }
};

TEST(VisualSelection, PicksThroughTheSelectionOfTheShapeByClassName) {
  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  FakePointSelection::s_hit = addEntity(*db);
  KvDbSelectionSet set;
  EXPECT_EQ(kvdbSelect(db.get(), nullptr, {}, KvDb::SelectorType::kPoint, {{1, 2, 0}}, 0, &set), Kvix::eNotApplicable)
      << "no module registered the shape";

  // The class is registered under the name that belongs to the point shape, which is how the same
  // call as above now finds an implementation.
  KvRxClass* cls = newKvRxClass(kvdbVisualSelectionClassName(KvDb::SelectorType::kPoint), L"KvDbVisualSelection", 0,
                                []() -> KvRxObject* { return new KvRxObjectImpl<FakePointSelection>(); });
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(kvdbSelect(db.get(), nullptr, {}, KvDb::SelectorType::kPoint, {{1, 2, 0}, {3, 4, 0}}, 0, &set),
            Kvix::eInvalidInput);
  ASSERT_EQ(kvdbSelect(db.get(), nullptr, {}, KvDb::SelectorType::kPoint, {{1, 2, 0}}, 0, &set), Kvix::eOk);
  RefuseAll refuse;
  // The refusing filter still gives eOk: a pick that finds nothing is a success, and the set keeps
  // what it had.
  ASSERT_EQ(kvdbSelect(db.get(), nullptr, {}, KvDb::SelectorType::kPoint, {{1, 2, 0}}, 0, &set, &refuse), Kvix::eOk);
  ASSERT_EQ(kvdbSelect(db.get(), nullptr, {}, KvDb::SelectorType::kPoint, {{1, 2, 0}}, 0, &set), Kvix::eOk);
  // The class registry outlives this test, so the class is taken out again before the results are
  // checked.
  deleteKvRxClass(cls);

  // The three successful picks add 1, 0 and 1 hits to the same set. The set keeps repeated hits,
  // while its list of entities holds the repeated one once.
  ASSERT_EQ(set.hits().size(), 2u) << "the filtered pick reported nothing";
  EXPECT_EQ(set.hits()[0].marker, 7);
  EXPECT_THAT(set.entities(), ElementsAre(FakePointSelection::s_hit)) << "each entity once";
}

}  // namespace
