// The selection reactor: hit paths become sub-entity paths for the sink (innermost first, the top-level entity
// last), whole entities are reported by the option word's rules, hits outside the selection's space are refused,
// and the option word maps onto the processor's flags.
#include <gtest/gtest.h>

#include <vector>

#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbSelection.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "metafile/select/KvixSelectionReactor.h"

namespace {

// An entity whose markers name its edges: marker m is edge m, its path the container ids given.
class EdgedEntity : public KvDbEntity {
 public:
  Kvix::ErrorStatus getSubentPathsAtGsMarker(KvDb::SubentType type, int64_t marker, const KvGePoint3d&,
                                             const KvGeMatrix3d&, std::vector<KvDbFullSubentPath>& paths,
                                             const KvDbObjectIdArray& ids) const override {
    if (type != KvDb::SubentType::kEdge || marker <= 0)
      return Kvix::eInvalidInput;
    paths.emplace_back(ids, KvDbSubentId(KvDb::SubentType::kEdge, marker));
    return Kvix::eOk;
  }
};

// A path node over database ids, parent first.
class Node final : public KvGiPathNode {
 public:
  Node(const KvDbObjectId& id, const Node* parent, KvGsMarker marker = 0)
      : m_id(id), m_parent(parent), m_marker(marker) {}
  const KvGiPathNode* parent() const override { return m_parent; }
  KvGiObjectId persistentDrawableId() const override { return m_id.impl(); }
  const KvGiDrawable* transientDrawable() const override { return nullptr; }
  KvGsMarker selectionMarker() const override { return m_marker; }

 private:
  KvDbObjectId m_id;
  const Node* m_parent;
  KvGsMarker m_marker;
};

class Reactor : public ::testing::Test {
 protected:
  void SetUp() override {
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(entity, KvRxObjectImpl<EdgedEntity>::createObject().get());
    space->appendKvDbEntity(reference, KvRxObjectImpl<EdgedEntity>::createObject().get());
    space->close();
  }
  KvixSelectionReactor reactor(uint32_t options, const KvDbSelectionFilter* filter = nullptr) {
    return KvixSelectionReactor(nullptr, options, db->modelSpaceId(), nullptr, &sink, filter);
  }
  KvGiDrawableDesc desc(const KvDbObjectId& id, KvGiDrawableDesc* parent) {
    KvGiDrawableDesc d;
    d.persistId = id.impl();
    d.parent = parent;
    return d;
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvDbObjectId entity, reference;
  KvDbSelectionSet sink;
};

TEST_F(Reactor, SubentityHitsReportTheirPathInnermostFirst) {
  auto r = reactor(kvgsBit(KvGsPickOption::kSubentities));
  const Node space(db->modelSpaceId(), nullptr);
  const Node outer(reference, &space);
  const Node inner(entity, &outer, 3);
  EXPECT_EQ(r.selectedPath(inner, nullptr), 0);
  ASSERT_EQ(sink.hits().size(), 1u);
  const KvDbSelectionSet::Hit& hit = sink.hits()[0];
  EXPECT_EQ(hit.entity, reference) << "the top-level entity is the main one";
  EXPECT_EQ(hit.path.objectIds(), (KvDbObjectIdArray{entity, reference}));
  EXPECT_EQ(hit.path.subentId(), KvDbSubentId(KvDb::SubentType::kEdge, 3));
  EXPECT_EQ(r.hitCount(), 1);

  // A path that does not end at the selection's space reports nothing and skips the drawable.
  const Node otherSpace(db->paperSpaceId(), nullptr);
  const Node elsewhere(entity, &otherSpace, 3);
  EXPECT_EQ(r.selectedPath(elsewhere, nullptr), int32_t(KvGsSelectionAnswer::kSkipDrawable));
  EXPECT_EQ(sink.hits().size(), 1u);
}

TEST_F(Reactor, WholeEntitiesFollowTheOptionWord) {
  KvGiDrawableDesc space = desc(db->modelSpaceId(), nullptr);
  KvGiDrawableDesc outer = desc(reference, &space);
  const struct {
    const char* what;
    uint32_t options;
    size_t ids;  // of the id list the sink gets
    bool simple;
    bool stops;
  } cases[] = {
      {"the top-level entity with the view", 0, 0, false, false},
      {"the simple add", kvgsBit(KvGsPickOption::kSimpleReport), 0, true, false},
      {"the first hit stops", kvgsBit(KvGsPickOption::kFirstHitStops), 0, false, true},
      {"with the entities it sits in", kvgsBit(KvGsPickOption::kNestedEntities), 2, false, false},
  };
  for (const auto& c : cases) {
    sink.clear();
    KvGiDrawableDesc inner = desc(entity, &outer);
    auto r = reactor(c.options);
    EXPECT_LT(r.selectedPath(Node(entity, nullptr), nullptr), 0) << c.what << ": no sub-entity mode, no paths";
    const uint32_t answer = r.selectedDrawable(inner);
    EXPECT_TRUE(inner.has(KvGiSelectionState::kDone)) << c.what;
    EXPECT_EQ((answer & uint32_t(KvGsSelectionAnswer::kBreak)) != 0, c.stops) << c.what;
    ASSERT_EQ(sink.hits().size(), 1u) << c.what;
    EXPECT_EQ(sink.hits()[0].entity, reference) << c.what;
    EXPECT_EQ(sink.hits()[0].view == nullptr && sink.hits()[0].type == 0, true) << c.what;
    EXPECT_EQ(sink.hits()[0].idList.size(), c.ids) << c.what;
  }
  // A drawable without a parent is no entity of a space.
  auto r = reactor(0);
  KvGiDrawableDesc alone = desc(entity, nullptr);
  EXPECT_EQ(r.selectedDrawable(alone), 0u);
}

// A whole entity carries the marker its own path was handed with, or its descriptor's: never the marker of the hit
// before it (a point drawn after a polyline's segment hit is no segment).
TEST_F(Reactor, AWholeEntityCarriesItsOwnMarker) {
  KvGiDrawableDesc space = desc(db->modelSpaceId(), nullptr);
  auto r = reactor(0);
  KvGiDrawableDesc segmented = desc(entity, &space);
  EXPECT_LT(r.selectedPath(Node(entity, nullptr, 4), nullptr), 0);
  r.selectedDrawable(segmented);
  KvGiDrawableDesc plain = desc(reference, &space);
  r.selectedDrawable(plain);
  KvGiDrawableDesc marked = desc(reference, &space);
  marked.markerOnChange = 7;
  r.selectedDrawable(marked);
  ASSERT_EQ(sink.hits().size(), 3u);
  EXPECT_EQ(sink.hits()[0].marker, 4) << "the marker of the path declined just before";
  EXPECT_EQ(sink.hits()[1].marker, kKvGiNoMarker) << "a drawable without a marker of its own";
  EXPECT_EQ(sink.hits()[2].marker, 7) << "the marker its descriptor carries";
}

// Outside sub-entity mode the select processor does not hand the reactor a path to decline: it tells it the
// descriptor's marker and drawable (declinePath). Both routes report the same to the sink and answer the same.
TEST_F(Reactor, APathDeclinedUnbuiltReportsAsADeclinedPath) {
  KvGiDrawableDesc space = desc(db->modelSpaceId(), nullptr);
  for (const uint32_t options : {0u, kvgsBit(KvGsPickOption::kSimpleReport), kvgsBit(KvGsPickOption::kFirstHitStops),
                                 kvgsBit(KvGsPickOption::kNestedEntities)}) {
    std::vector<KvDbSelectionSet::Hit> hits[2];
    std::vector<uint32_t> answers[2];
    for (const bool unbuilt : {false, true}) {
      sink.clear();
      auto r = reactor(options);
      ASSERT_FALSE(r.takesPaths()) << options;
      // A marked hit; the same drawable reported again without its path (it keeps the declined path's marker);
      // another drawable without its path; the first again.
      KvGiDrawableDesc marked = desc(entity, &space);
      marked.markerOnChange = 4;
      KvGiDrawableDesc again = desc(entity, &space);
      again.markerOnChange = 9;
      KvGiDrawableDesc plain = desc(reference, &space);
      for (KvGiDrawableDesc* d : {&marked, &again, &plain, &marked}) {
        const bool withPath = d == &marked;
        if (withPath && unbuilt)
          r.declinePath(d->markerOnChange, d->persistId, d->transientDrawable);
        else if (withPath)
          EXPECT_LT(r.selectedPath(Node(entity, nullptr, d->markerOnChange), nullptr), 0);
        answers[unbuilt].push_back(r.selectedDrawable(*d));
      }
      for (const KvDbSelectionSet::Hit& hit : sink.hits())
        hits[unbuilt].push_back(hit);
    }
    EXPECT_EQ(answers[0], answers[1]) << options;
    ASSERT_EQ(hits[0].size(), 4u) << options;
    ASSERT_EQ(hits[1].size(), hits[0].size()) << options;
    for (size_t i = 0; i < hits[0].size(); ++i) {
      EXPECT_EQ(hits[1][i].entity, hits[0][i].entity) << options << " hit " << i;
      EXPECT_EQ(hits[1][i].marker, hits[0][i].marker) << options << " hit " << i;
      EXPECT_EQ(hits[1][i].type, hits[0][i].type) << options << " hit " << i;
      EXPECT_EQ(hits[1][i].idList, hits[0][i].idList) << options << " hit " << i;
    }
  }
  EXPECT_TRUE(reactor(kvgsBit(KvGsPickOption::kSubentities)).takesPaths()) << "sub-entity mode takes paths";
}

// An entity reported with the entities it sits in gets the transform last pushed, each pushed one taken once; with
// none left, the identity.
TEST_F(Reactor, NestedEntitiesTakeTheTransformsPushedForThem) {
  struct Transforms final : KvDbSelectionSink {
    void add(int32_t, const KvDbObjectId&, int64_t, KvGsView*, const std::vector<KvGePoint3d>*,
             const KvGeMatrix3d* transform, const KvDbObjectIdArray*, const KvDbFullSubentPath*,
             const KvDbFullSubentPath*) override {
      shifts.push_back(transform ? transform->translation().x : -1);
    }
    void add(const KvDbObjectId&, int64_t) override {}
    std::vector<double> shifts;
  } transforms;
  KvixSelectionReactor r(nullptr, kvgsBit(KvGsPickOption::kNestedEntities), db->modelSpaceId(), nullptr, &transforms,
                         nullptr);
  KvGeMatrix3d first, second;
  first(0, 3) = 10;
  second(0, 3) = 20;
  r.pushTransform(first);
  r.pushTransform(second);
  KvGiDrawableDesc space = desc(db->modelSpaceId(), nullptr);
  KvGiDrawableDesc outer = desc(reference, &space);
  for (int hit = 0; hit < 3; ++hit) {
    KvGiDrawableDesc inner = desc(entity, &outer);
    r.selectedDrawable(inner);
  }
  EXPECT_EQ(transforms.shifts, (std::vector<double>{20, 10, 0}));
}

TEST_F(Reactor, AFilterThatRefusesKeepsTheEntityOut) {
  struct Refuse final : KvDbSelectionFilter {
    bool accept(const KvDbObjectId&, int32_t) const override { return false; }
  } refuse;
  auto r = reactor(kvgsBit(KvGsPickOption::kSubentities), &refuse);
  const Node space(db->modelSpaceId(), nullptr);
  EXPECT_EQ(r.selectedPath(Node(entity, &space, 2), nullptr), 0);
  KvGiDrawableDesc top = desc(db->modelSpaceId(), nullptr);
  KvGiDrawableDesc d = desc(entity, &top);
  auto whole = reactor(0, &refuse);
  whole.selectedDrawable(d);
  EXPECT_TRUE(sink.hits().empty());
}

TEST_F(Reactor, OptionBitsBecomeProcessorFlags) {
  const struct {
    KvGsPickOption option;
    KvGsSelectionFlag flag;
  } cases[] = {
      {KvGsPickOption::kSubentities, KvGsSelectionFlag::kSubentityMode},
      {KvGsPickOption::kNestedEntities, KvGsSelectionFlag::kNestedEntities},
      {KvGsPickOption::kFirstHitStops, KvGsSelectionFlag::kFirstHitStops},
      {KvGsPickOption::kNoMetafiles, KvGsSelectionFlag::kNoMetafiles},
      {KvGsPickOption::kNestedBlocks, KvGsSelectionFlag::kNestedBlocks},
      {KvGsPickOption::kFromVisualPick, KvGsSelectionFlag::kFromVisualPick},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reactor(kvgsBit(c.option)).selectionFlags(), kvgsBit(c.flag)) << kvgsBit(c.option);
  uint32_t mapped = 0;
  for (const auto& c : cases)
    mapped |= kvgsBit(c.option);
  EXPECT_EQ(reactor(~mapped).selectionFlags(), 0u) << "no other bit reaches the processor";
  EXPECT_TRUE(reactor(kvgsBit(KvGsPickOption::kStopAfterFirst)).stopAfterFirst());
}

}  // namespace
