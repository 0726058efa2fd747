// Faces and edges of a solid highlighted through a three-dimensional model: one drawable per path in every view of
// the model's highlight target, in the solid's colour of that face, and gone again when switched off, when the view
// goes or when the target changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbObjectId.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "renderer/scenegraph/KvixGsHighlightPathSets.h"
#include "renderer/scenegraph/KvixGsHighlightTarget.h"
#include "renderer/scenegraph/KvixGsModel3d.h"

namespace {

// A stand-alone highlight target. Its model is a different one from the model that is told to
// highlight: it receives the resulting drawables and the kind, and the value 7 is there to be
// recognised when it arrives.
struct Target : KvixGsHighlightTarget {
  std::vector<KvGsView*> highlightViews() override { return views; }
  KvixGsModel3d* highlightModel() override { return model.get(); }
  uint32_t highlightKind() override { return 7; }
  // Plain pointers; the fixture's own view array keeps these views alive.
  std::vector<KvGsView*> views;
  KvSmartPtr<KvixGsModel3d> model{new KvRxObjectImpl<KvixGsModel3d>(), kKvRxObjAttach};
};

struct HighlightedFaces : ::testing::Test {
  HighlightedFaces() {
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto box = KvRxObjectImpl<KvDb3dSolid>::createObject();
    box->createBox({0, 0, 0}, {2, 2, 2});
    KvCmColor red, green;
    red.setColorIndex(1);
    green.setColorIndex(3);
    box->setColor(red);
    // This index is one less than the subentity index for the same face: the colour test finds
    // green on face(2) and the solid's red on face(1).
    box->setFaceColor(1, green);
    // The call fills in solid with the new entity's id, which each path built by face() starts
    // from.
    space->appendKvDbEntity(solid, box.get());
    space->close();
    for (auto& view : views)
      target.views.push_back(view.get());
    model->setHighlightTarget(&target);
  }
  // A path of a single object id, with no block reference around the solid.
  KvDbFullSubentPath face(int index) const { return {solid, KvDbSubentId(KvDb::SubentType::kFace, index)}; }
  // The drawables of a view.
  static std::vector<KvGiDrawable*> shown(const KvGsViewImpl& view) {
    // Collects the root drawables in the view's order as bare pointers, so that tests can compare
    // identity and not just number.
    std::vector<KvGiDrawable*> out;
    for (const auto& root : view.rootDrawables())
      out.push_back(root.drawable.get());
    return out;
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvDbObjectId solid;
  KvSmartPtr<KvGsViewImpl> views[2] = {newTestView(), newTestView()};
  Target target;
  // Declared last and so destroyed first, while the target, the views and the database it works
  // with still exist. Moving it up would leave it pointing at a destroyed target.
  KvSmartPtr<KvixGsModel3d> model{new KvRxObjectImpl<KvixGsModel3d>(), kKvRxObjAttach};
};

TEST_F(HighlightedFaces, OnePathIsOneDrawableInEveryView) {
  ASSERT_TRUE(model->highlight(face(1), true));
  // The repeat must report success without adding a second path or a second drawable.
  ASSERT_TRUE(model->highlight(face(1), true));
  const KvixGsHighlightPathSets::Object* object = model->highlightPaths()->object(solid);
  ASSERT_TRUE(object);
  ASSERT_EQ(object->count, 1u);
  // One drawable serves the path in all views, so both views and the target's model are compared
  // with this same pointer.
  KvGiDrawable* drawable = object->paths.front()->drawable.get();
  for (auto& view : views)
    EXPECT_EQ(shown(*view), std::vector<KvGiDrawable*>{drawable});
  EXPECT_EQ(target.model->highlightSubEnts(), std::vector<KvGiDrawable*>{drawable});
  EXPECT_EQ(target.model->highlightKind(), 7u);
}

TEST_F(HighlightedFaces, FacesOfOneSolidShareOneRecordAndTakeTheirOwnColour) {
  ASSERT_TRUE(model->highlight(face(1), true));
  ASSERT_TRUE(model->highlight(face(2), true));
  // Records are kept per object id: two faces of the solid make one record with two paths, in the
  // order they were switched on.
  EXPECT_EQ(model->highlightPaths()->objectCount(), 1u);
  const KvixGsHighlightPathSets::Object* object = model->highlightPaths()->object(solid);
  ASSERT_EQ(object->count, 2u);
  auto colourOf = [](const KvixGsHighlightPathSets::Path& path) {
    // The drawable made for a face is itself a database entity, which is why its colour can be
    // read this way.
    return kvrxCast<KvDbEntity>(path.drawable.get())->color().colorIndex();
  };
  EXPECT_EQ(colourOf(*object->paths.front()), 1) << "a face without a colour of its own takes the solid's";
  EXPECT_EQ(colourOf(*object->paths.back()), 3);
  EXPECT_EQ(shown(*views[0]).size(), 2u);

  ASSERT_TRUE(model->highlight(face(1), false));
  ASSERT_TRUE(model->highlight(face(2), false));
  // The record goes with its last path, so switching off both faces leaves no record at all.
  EXPECT_EQ(model->highlightPaths()->objectCount(), 0u);
  for (auto& view : views)
    EXPECT_TRUE(shown(*view).empty());
}

TEST_F(HighlightedFaces, VerticesInvalidIdsAndMissingFacesChangeNothing) {
  EXPECT_FALSE(model->highlight({solid, KvDbSubentId(KvDb::SubentType::kVertex, 0)}, true));
  // The return value does not say whether anything was highlighted. A vertex gives false, while an
  // invalid id or a face the box lacks, such as 40 on a box with six, gives true and draws
  // nothing.
  ASSERT_TRUE(model->highlight({KvDbObjectId(), KvDbSubentId(KvDb::SubentType::kFace, 0)}, true));
  ASSERT_TRUE(model->highlight(face(40), true));
  EXPECT_EQ(model->highlightPaths()->objectCount(), 0u) << "no empty record stays behind";
  // Switching off a face that was not highlighted also succeeds.
  ASSERT_TRUE(model->highlight(face(2), false));
  EXPECT_TRUE(shown(*views[0]).empty());
}

TEST_F(HighlightedFaces, AnObjectThatIsNoEntityIsRefused) {
  // The layer table has a valid id but is no entity. The exception must leave no half-made record,
  // which the next check confirms.
  EXPECT_THROW(model->highlight({db->layerTableId(), KvDbSubentId(KvDb::SubentType::kFace, 0)}, true),
               KvError_NotThatKindOfClass);
  EXPECT_EQ(model->highlightPaths()->objectCount(), 0u);
}

TEST_F(HighlightedFaces, AViewOrATargetThatGoesKeepsNoHighlight) {
  ASSERT_TRUE(model->highlight(face(1), true));
  // Forgetting a view takes the drawable out of that view and the view out of the path's list; the
  // path lives on for the other view.
  model->highlightPaths()->forgetView(views[0].get());
  EXPECT_TRUE(shown(*views[0]).empty());
  EXPECT_EQ(shown(*views[1]).size(), 1u);
  EXPECT_EQ(model->highlightPaths()->object(solid)->paths.front()->views.size(), 1u);
  // Clearing the target empties the remaining views and drops the records, so nothing carries over
  // to a target set later.
  model->setHighlightTarget(nullptr);
  EXPECT_TRUE(shown(*views[1]).empty());
  EXPECT_EQ(model->highlightPaths()->objectCount(), 0u);
  // Without a target the request still counts as handled, so the result is true.
  EXPECT_TRUE(model->highlight(face(1), true));
  EXPECT_EQ(model->highlightPaths()->objectCount(), 0u) << "without a target nothing is drawn or kept";
}

}  // namespace
