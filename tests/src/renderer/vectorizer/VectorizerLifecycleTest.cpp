// What a renderer vectorizer does around the drawables of a view vectorization: the device's end-of-vectorization
// callbacks and hook, the draw key that a top-level drawable hands on to the drawables it draws, the device's pool of
// metafile objects, the layer state that a metafile keeps and its playing refreshes, and the recentring of what is
// packed far from the origin.
#include <cmath>
#include <stdexcept>

#include "PackagerFixture.h"
#include "VectorizerFixture.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiXform.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "model/gsmodel/KvixGsModel.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"
#include "renderer/vectorizer/KvTrVecMetafilesPool.h"

namespace {

struct VectorizerLifecycle : VectorizerFixture {
  void vectorizeOnce() {
    vectorizer->beginViewVectorization();
    vectorizer->endViewVectorization();
  }
};

struct CallbackLog {
  KvTrVecEndVectorizationCallbacks* callbacks = nullptr;
  KvDrawOrderBaseVectorizer* seen = nullptr;
  int staying = 0;
  int once = 0;
  int late = 0;
};

void stayingCallback(void* argument, KvDrawOrderBaseVectorizer& vectorizer) {
  auto* log = static_cast<CallbackLog*>(argument);
  ++log->staying;
  log->seen = &vectorizer;
  log->callbacks->stayRegistered();
}

void lateCallback(void* argument, KvDrawOrderBaseVectorizer&) { ++static_cast<CallbackLog*>(argument)->late; }

// Registers another callback while it runs: that one waits for the next view vectorization.
void onceCallback(void* argument, KvDrawOrderBaseVectorizer&) {
  auto* log = static_cast<CallbackLog*>(argument);
  ++log->once;
  log->callbacks->add(&lateCallback, log);
}

void throwingCallback(void*, KvDrawOrderBaseVectorizer&) { throw std::runtime_error("callback failed"); }

TEST_F(VectorizerLifecycle, EndOfVectorizationCallbacksRunOnceUnlessTheyAskToStay) {
  KvTrVecEndVectorizationCallbacks& callbacks = device->endVectorizationCallbacks();
  CallbackLog log{&callbacks};
  callbacks.add(&stayingCallback, &log);
  callbacks.add(&onceCallback, &log);
  int hooks = 0;
  device->postVectorizationHook().call = [&] { ++hooks; };

  vectorizeOnce();
  EXPECT_EQ(log.seen, vectorizer);
  EXPECT_EQ(log.staying, 1);
  EXPECT_EQ(log.once, 1);
  EXPECT_EQ(log.late, 0) << "registered while the callbacks ran";
  EXPECT_EQ(hooks, 1);

  vectorizeOnce();
  EXPECT_EQ(log.staying, 2);
  EXPECT_EQ(log.once, 1);
  EXPECT_EQ(log.late, 1);
  EXPECT_EQ(callbacks.size(), 1u) << "only the one that stays";

  device->postVectorizationHook().enabled = false;
  vectorizeOnce();
  EXPECT_EQ(hooks, 2) << "a disabled hook is not called";
  EXPECT_EQ(log.staying, 3);
}

TEST_F(VectorizerLifecycle, ACallbackThatThrowsIsForgottenAndTheRestStay) {
  KvTrVecEndVectorizationCallbacks& callbacks = device->endVectorizationCallbacks();
  CallbackLog log{&callbacks};
  callbacks.add(&throwingCallback, nullptr);
  callbacks.add(&lateCallback, &log);
  vectorizer->beginViewVectorization();
  EXPECT_THROW(vectorizer->endViewVectorization(), std::runtime_error);
  EXPECT_EQ(callbacks.size(), 1u);
  vectorizeOnce();
  EXPECT_EQ(log.late, 1);
  EXPECT_EQ(callbacks.size(), 0u);
}

// A drawable of its own accessory under the draw key word, that records what a drawable it draws sees there.
TEST_F(VectorizerLifecycle, ATopLevelDrawablesDrawKeyReachesTheDrawablesItDrawsWhileTheyDraw) {
  auto inner = KvSmartPtr<FnDrawable>(new KvRxObjectImpl<FnDrawable>(), kKvRxObjAttach);
  uint32_t seenInside = 0;
  inner->set([&](KvGiWorldDraw&) { seenInside = KvTrVecVectorizer::drawKeyOf(inner.get()); });
  drawable->set([&](KvGiWorldDraw& draw) { draw.geometry().draw(inner.get()); });
  KvTrVecVectorizer::setDrawKey(drawable.get(), 7);

  view->beginViewVectorization();
  auto* current = static_cast<KvTrVecVectorizer*>(view->currentVectorizer());
  ASSERT_NE(current, nullptr);
  current->drawDirect(drawable.get());
  view->endViewVectorization();

  EXPECT_EQ(seenInside, 7u);
  EXPECT_EQ(KvTrVecVectorizer::drawKeyOf(inner.get()), 0u) << "taken back once it has drawn";
  EXPECT_EQ(KvTrVecVectorizer::drawKeyOf(drawable.get()), 7u);

  // Without a key of its own, the top-level drawable hands nothing on.
  KvTrVecVectorizer::setDrawKey(drawable.get(), 0);
  KvTrVecVectorizer::setDrawKey(inner.get(), 3);
  view->beginViewVectorization();
  static_cast<KvTrVecVectorizer*>(view->currentVectorizer())->drawDirect(drawable.get());
  view->endViewVectorization();
  EXPECT_EQ(seenInside, 3u);
}

TEST_F(VectorizerLifecycle, MetafilesComeFromTheDevicesPoolAndGoBackAtTheirLastRelease) {
  vectorizer->beginViewVectorization();
  KvTrVecMetafilesPool* pool = vectorizer->metafilesPool();
  ASSERT_NE(pool, nullptr);
  std::vector<KvRxObjectPtr> metafiles;
  for (int i = 0; i < 128; ++i)
    metafiles.push_back(vectorizer->newGsMetafile());
  EXPECT_EQ(pool->numFullBlocks(), 1u);
  EXPECT_EQ(pool->numAvailableBlocks(), 0u);

  KvTrVecServerMetafile* fifth = KvTrVecServerMetafile::cast(metafiles[5].get());
  ASSERT_NE(fifth, nullptr);
  fifth->setFlags(KvTrVecServerMetafile::kLayerShown);
  fifth->attach(drawable.get());
  metafiles[5].release();
  EXPECT_EQ(pool->numFullBlocks(), 0u) << "the full block has a free slot again";
  EXPECT_EQ(pool->numAvailableBlocks(), 1u);

  metafiles[5] = vectorizer->newGsMetafile();
  EXPECT_EQ(metafiles[5].get(), static_cast<KvRxObject*>(fifth)) << "the slot just freed";
  EXPECT_EQ(fifth->flags(), 0);
  EXPECT_TRUE(fifth->attachments().empty());
  EXPECT_EQ(fifth->context(), device->metafileContext());
  EXPECT_EQ(kvrxNumRefs(fifth), 1u);

  KvRxObjectPtr again = vectorizer->newGsMetafile();
  EXPECT_EQ(pool->numFullBlocks(), 1u);
  EXPECT_EQ(pool->numAvailableBlocks(), 1u) << "the 129th opened a second block";

  // A second vectorizer of the same device shares the pool.
  auto other = kvTrCreateVectorizer(*view);
  auto* second = static_cast<KvTrVecVectorizer*>(other.get());
  second->beginViewVectorization();
  EXPECT_EQ(second->metafilesPool(), pool);
  second->endViewVectorization();

  metafiles.clear();
  again.release();
  EXPECT_EQ(pool->numFullBlocks() + pool->numAvailableBlocks(), 0u) << "blocks go once all their slots are free";
  vectorizer->endViewVectorization();
}

// A metafile recorded from the pool keeps its package; releasing it gives both back.
TEST_F(VectorizerLifecycle, ARecordedPooledMetafileReleasesItsPackage) {
  const KvGePoint3d triangle[3] = {{0, 0, 1}, {10, 0, 1}, {5, 8, 1}};
  auto metafile = record([&](KvGiWorldDraw& draw) { draw.geometry().polygon(3, triangle); }, KvGiFillType::kFillAlways);
  ASSERT_NE(metafile->block, nullptr);
  ASSERT_NE(metafile->slot(), nullptr);
  KvTrMfElementStorage& storage = model->elementStorage();
  EXPECT_EQ(storage.pools().triangle3d.block(0)->live.load(), 1u);
  metafile.release();
  EXPECT_EQ(storage.pools().triangle3d.block(0)->live.load(), 0u);
}

// A line on a layer of a drawing, drawn through a device whose context opens the drawing's objects.
class LayeredLine : public FnDrawable {
 public:
  KvGiObjectId layer = nullptr;
  // A compound object on a layer that is off still draws what it nests, but not its own geometry.
  bool compound = false;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    const uint32_t flags = FnDrawable::subSetAttributes(traits);
    traits->setLayer(layer);
    return compound ? flags | static_cast<uint32_t>(KvGiDrawableFlag::kIsCompoundObject) : flags;
  }
};

KvGiContext* g_drawingContext = nullptr;

KvSmartPtr<KvGiDrawable> openInDrawing(KvGiObjectId id) {
  return KvSmartPtr<KvGiDrawable>(g_drawingContext ? g_drawingContext->openDrawable(id) : nullptr, kKvRxObjAttach);
}

struct VectorizerOnADrawing : VectorizerFixture {
  VectorizerOnADrawing() {
    context->setDatabase(db.get());
    g_drawingContext = context.get();
    device->setUserGiContext(context.get());
    model->setOpenDrawableFn(&openInDrawing);
    auto table = kvdbOpenObjectAs<KvDbLayerTable>(db->layerTableId(), KvDb::OpenMode::kForWrite);
    auto record = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
    record->setName(L"Walls");
    EXPECT_EQ(table->add(layerId, record.get()), Kvix::eOk);
    table->close();
    line->layer = layerId.impl();
    const KvGePoint3d points[2] = {{0, 0, 0}, {5, 5, 0}};
    line->set([points](KvGiWorldDraw& draw) { draw.geometry().polyline(2, points, nullptr, kKvGiNoMarker); });
  }
  ~VectorizerOnADrawing() override { g_drawingContext = nullptr; }

  KvSmartPtr<KvTrVecServerMetafile> recordLine(KvGsEntityNode& node) {
    vectorizer->beginViewVectorization();
    KvRxObjectPtr metafile = vectorizer->newGsMetafile();
    vectorizer->beginMetafile(metafile.get(), &node);
    vectorizer->drawDirect(line.get());
    vectorizer->endMetafile(metafile.get(), &node);
    vectorizer->endViewVectorization();
    return KvSmartPtr<KvTrVecServerMetafile>(KvTrVecServerMetafile::cast(metafile.get()));
  }
  void play(const KvTrVecServerMetafile& metafile, KvGsEntityNode& node) {
    vectorizer->beginViewVectorization();
    vectorizer->playMetafile(&metafile, &node);
    vectorizer->endViewVectorization();
  }
  // Turns the layer off in the drawing; the model then caches the layer's new state, as a notification makes it.
  void switchLayer(bool off) {
    auto record = kvdbOpenObjectAs<KvDbLayerTableRecord>(layerId, KvDb::OpenMode::kForWrite);
    record->setIsOff(off);
    record->close();
    KvGsLayerNode* node = model->layerNodeOf(*line);
    ASSERT_NE(node, nullptr);
    node->invalidate();
    model->layerNodeOf(*line);
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<KvGiContextForDbDatabase> context = KvRxObjectImpl<KvGiContextForDbDatabase>::createObject();
  KvDbObjectId layerId;
  KvSmartPtr<LayeredLine> line{new KvRxObjectImpl<LayeredLine>(), kKvRxObjAttach};
};

TEST_F(VectorizerOnADrawing, AMetafileKeepsItsLayerAndPlayingRefreshesTheLayerRecord) {
  KvGsEntityNode node(*model, line.get());
  auto metafile = recordLine(node);
  ASSERT_NE(metafile->layer(), nullptr);
  EXPECT_EQ(metafile->layer()->underlyingDrawable()->id(), layerId.impl());
  EXPECT_TRUE(metafile->isLayerShown());

  switchLayer(true);
  rendition->clear();
  play(*metafile, node);
  EXPECT_FALSE(metafile->isLayerShown());
  EXPECT_EQ(callsAmong({"setLayerVisible"}).size(), 1u) << "the renderer's layer record is read again";

  rendition->clear();
  play(*metafile, node);
  EXPECT_TRUE(callsAmong({"setLayerVisible"}).empty()) << "the record is in line with the layer";

  switchLayer(false);
  play(*metafile, node);
  EXPECT_TRUE(metafile->isLayerShown());
  EXPECT_EQ(callsAmong({"setLayerVisible"}).size(), 1u);

  // Recorded while the layer is off, a metafile does not show.
  switchLayer(true);
  KvGsEntityNode second(*model, line.get());
  EXPECT_FALSE(recordLine(second)->isLayerShown());
}

// A construction line goes straight to the renderer's element, past the conveyor; the own geometry of a compound
// object on a layer that is off leaves it out all the same. (Renderer devices display off layers and hide them by the
// layer record; a device that leaves them out hides the compound object's own geometry.)
TEST_F(VectorizerOnADrawing, AConstructionLineOfAHiddenCompoundObjectDrawsNothing) {
  device->enableDisplayOffLayers(false);
  view->setUserGiContext(context.get());
  line->compound = true;
  line->set([](KvGiWorldDraw& draw) { draw.geometry().xline({0, 0, 0}, {1, 1, 0}); });
  KvGsEntityNode node(*model, line.get());
  EXPECT_EQ(codesOf(*recordLine(node)).size(), 1u);
  switchLayer(true);
  KvGsEntityNode hidden(*model, line.get());
  EXPECT_TRUE(codesOf(*recordLine(hidden)).empty());
}

// The view recentres a drawing far from the origin at its camera; the vectorizer packs the geometry moved the same
// way, so that what the renderer receives is small and, through the view's recentred viewing matrix, lands where the
// drawing is. Near the origin nothing moves.
TEST_F(VectorizerLifecycle, FarFromTheOriginWhatIsPackedIsRelativeToTheCamera) {
  KvSmartPtr<RecordingStorage> storage{new KvRxObjectImpl<RecordingStorage>(), kKvRxObjAttach};
  KvSmartPtr<KvixGsModel3d> spy{new KvRxObjectImpl<KvixGsModel3d>(storage.get()), kKvRxObjAttach};
  auto packedLine = [&](const KvGePoint3d& at) {
    view->setView(at + KvGeVector3d(1, 2, 10), at, {0, 1, 0}, 100.0, 60.0, KvGsView::kParallel);
    auto& viewFix = static_cast<TrFPPrecisionFix&>(*static_cast<KvTrVecView*>(view));
    viewFix.updateTransforms(view, true, nullptr, nullptr, true);
    const KvGePoint3d points[3] = {at, at + KvGeVector3d(25, -40, 3), at + KvGeVector3d(-7, 1, -2)};
    drawable->set([&](KvGiWorldDraw& draw) { draw.geometry().polyline(3, points, nullptr, kKvGiNoMarker); });
    storage->calls.clear();
    {
      KvGsEntityNode node(*spy, drawable.get());
      vectorizer->beginViewVectorization();
      KvRxObjectPtr metafile = vectorizer->newGsMetafile();
      vectorizer->beginMetafile(metafile.get(), &node);
      vectorizer->drawDirect(drawable.get());
      vectorizer->endMetafile(metafile.get(), &node);
      vectorizer->endViewVectorization();
    }
    std::vector<KvGePoint3d> packed;
    for (const StorageCall& call : storage->calls)
      packed.insert(packed.end(), call.points.begin(), call.points.end());
    return std::make_pair(packed, viewFix.recentredToEye);
  };

  // Whether a point is one of the polyline's, as the view's eye sees it (eye coordinates at 4e17 keep about 64 units).
  auto isDrawnPoint = [](const KvGePoint3d& eye, const KvGePoint3d& at, const KvGeMatrix3d& viewing, double tolerance) {
    for (const KvGeVector3d offset : {KvGeVector3d(0, 0, 0), KvGeVector3d(25, -40, 3), KvGeVector3d(-7, 1, -2)}) {
      const KvGePoint3d expected = viewing * (at + offset);
      if (std::fabs(eye.x - expected.x) <= tolerance && std::fabs(eye.y - expected.y) <= tolerance)
        return true;
    }
    return false;
  };

  const KvGePoint3d nearby(10, 20, 0);
  const auto [nearPacked, identity] = packedLine(nearby);
  ASSERT_FALSE(nearPacked.empty());
  for (const KvGePoint3d& p : nearPacked)
    EXPECT_TRUE(isDrawnPoint(p, nearby, KvGeMatrix3d(), 1e-9)) << "near the origin nothing moves";

  const KvGePoint3d far(4e17, -3e17, 5.0);
  const auto [farPacked, recentredToEye] = packedLine(far);
  ASSERT_FALSE(farPacked.empty());
  for (const KvGePoint3d& p : farPacked) {
    EXPECT_LT(p.asVector().length(), 100.0) << "packed near the camera";
    EXPECT_TRUE(isDrawnPoint(recentredToEye * p, far, view->viewingMatrix(), 512.0)) << "lands where it is drawn";
  }
}

}  // namespace

// A drawable the view's walk records into a metafile of its own.
class EntityDrawable : public FnDrawable {
 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    return FnDrawable::subSetAttributes(traits) | static_cast<uint32_t>(KvGiDrawableFlag::kIsAnEntity);
  }
};

// The view's node walk over a renderer model: the model classes are registered, so that the view caches the
// model's entities in metafiles.
struct VectorizerWalk : VectorizerLifecycle {
  static void SetUpTestSuite() {
    VectorizerLifecycle::SetUpTestSuite();
    KvGsBaseModel::desc();
    kvgsRegisterClasses(rows());
  }
  static void TearDownTestSuite() {
    kvgsDeleteClasses(rows());
    VectorizerLifecycle::TearDownTestSuite();
  }
  // The cached metafiles and the views go while the model is whole.
  void TearDown() override {
    view->eraseAll();
    model->removeView(view);
    // The views know the model: they go before it.
    while (device->numViews() > 0)
      device->eraseView(0);
    views.clear();
    view = nullptr;
  }
  static std::span<const KvGsClassRow> rows() {
    static const KvGsClassRow table[] = {kvgsClassRow<KvixGsModel, KvGsBaseModel>(),
                                         kvgsClassRow<KvixGsModel3d, KvixGsModel>()};
    return table;
  }
};

// A block reference recorded through the view's walk pushes its block transform as a metafile transform while its
// block draws, and pops it with its model transform.
TEST_F(VectorizerWalk, ABlockTransformIsTheMetafileTransformWhileItsBlockIsRecorded) {
  KvGeMatrix3d block;
  block.setToScaling(2.0).entry[0][3] = 5.0;
  block.entry[2][3] = -3.0;
  auto inner = KvSmartPtr<FnDrawable>(new KvRxObjectImpl<FnDrawable>(), kKvRxObjAttach);
  auto current = [&] { return static_cast<KvTrVecVectorizer*>(view->currentVectorizer()); };
  std::vector<KvGeMatrix3d> seen;
  inner->set([&](KvGiWorldDraw&) { seen.push_back(current()->metafileTransform()); });
  auto reference = KvSmartPtr<EntityDrawable>(new KvRxObjectImpl<EntityDrawable>(), kKvRxObjAttach);
  reference->set([&](KvGiWorldDraw& draw) {
    seen.push_back(current()->metafileTransform());
    draw.geometry().pushModelTransform(block);
    draw.geometry().draw(inner.get());
    draw.geometry().popModelTransform();
    seen.push_back(current()->metafileTransform());
  });
  view->add(reference.get(), model.get());
  device->update();
  EXPECT_EQ(view->statistics().recorded, 1u);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].isIdentity());
  EXPECT_TRUE(seen[1].isEqualTo(block)) << "the block draws under its reference's transform";
  EXPECT_TRUE(seen[2].isIdentity()) << "popped with the model transform";
  view->eraseAll();
}

// Far from the origin the vectorizer packs relative to the camera, so the metafiles it records depend on the view:
// a camera change records them again. Near the origin a camera change keeps them.
TEST_F(VectorizerWalk, WhileRecentringACameraChangeRecordsTheMetafilesAgain) {
  for (const auto& [at, recordsAgain] :
       {std::pair{KvGePoint3d(10, 20, 0), false}, std::pair{KvGePoint3d(4e17, -3e17, 5.0), true}}) {
    const KvGePoint3d points[2] = {at, at + KvGeVector3d(25, -40, 3)};
    auto line = KvSmartPtr<EntityDrawable>(new KvRxObjectImpl<EntityDrawable>(), kKvRxObjAttach);
    line->set([points](KvGiWorldDraw& draw) { draw.geometry().polyline(2, points, nullptr, kKvGiNoMarker); });
    view->setView(at + KvGeVector3d(1, 2, 10), at, {0, 1, 0}, 100.0, 60.0, KvGsView::kParallel);
    view->add(line.get(), model.get());
    device->update();
    EXPECT_EQ(view->statistics().recorded, 1u);
    view->setView(at + KvGeVector3d(4, 2, 10), at + KvGeVector3d(3, 0, 0), {0, 1, 0}, 100.0, 60.0, KvGsView::kParallel);
    device->update();
    EXPECT_EQ(view->statistics().recorded, recordsAgain ? 1u : 0u) << at.x;
    view->eraseAll();
  }
}

// The metafile transforms on the precision fix's stack while it recentres: a transform is taken into recentred space;
// a shared reference's geometry is drawn recentred while the measure of its transform stays below 1, else without
// the recentring, and the first choice holds for the references nested in it until the stack empties.
TEST_F(VectorizerLifecycle, MetafileTransformsWhileRecentring) {
  const KvGePoint3d far(4e17, -3e17, 5.0);
  view->setView(far + KvGeVector3d(1, 2, 10), far, {0, 1, 0}, 100.0, 60.0, KvGsView::kParallel);
  static_cast<TrFPPrecisionFix&>(*static_cast<KvTrVecView*>(view)).updateTransforms(view, true, nullptr, nullptr, true);
  vectorizer->beginViewVectorization();
  const TrFPPrecisionFix& fix = vectorizer->precisionFix();
  ASSERT_TRUE(fix.active);
  ASSERT_NE(fix.xform(), nullptr);
  KvGeMatrix3d move;
  move.setToTranslation({1e3, 0, 0});

  vectorizer->pushMetafileTransform(move, 0);
  EXPECT_TRUE(fix.metafileStack.current().isEqualTo(fix.modelToRecentred * move * fix.recentredToModel));
  vectorizer->popMetafileTransform(0);
  EXPECT_TRUE(fix.metafileStack.empty());

  // Moved beyond precision on its own, a shared reference stays in place; one nested in it then does too.
  KvGeMatrix3d huge;
  huge.setToTranslation({1e20, 0, 0});
  vectorizer->pushMetafileTransform(huge, KvGsBaseVectorizer::kSharedReference);
  EXPECT_TRUE(fix.xform()->transform().isIdentity());
  vectorizer->pushMetafileTransform(move, KvGsBaseVectorizer::kSharedReference);
  EXPECT_TRUE(fix.xform()->transform().isIdentity());
  vectorizer->popMetafileTransform(KvGsBaseVectorizer::kSharedReference);
  EXPECT_TRUE(fix.xform()->transform().isIdentity()) << "the remaining reference is still beyond precision";
  vectorizer->popMetafileTransform(KvGsBaseVectorizer::kSharedReference);
  EXPECT_TRUE(fix.xform()->transform().isEqualTo(fix.modelToRecentred)) << "recentred again once the stack empties";
  EXPECT_EQ(fix.metafileModes, 0u);

  // A shared reference near its block is recentred; a far one nested in it follows.
  vectorizer->pushMetafileTransform(move, KvGsBaseVectorizer::kSharedReference);
  EXPECT_TRUE(fix.xform()->transform().isEqualTo(fix.modelToRecentred));
  vectorizer->pushMetafileTransform(huge, KvGsBaseVectorizer::kSharedReference);
  EXPECT_TRUE(fix.xform()->transform().isEqualTo(fix.modelToRecentred));
  vectorizer->popMetafileTransform(KvGsBaseVectorizer::kSharedReference);
  vectorizer->popMetafileTransform(KvGsBaseVectorizer::kSharedReference);

  // The transform set for metafile geometry is kept in recentred space.
  vectorizer->setTransformForMetafileGeometry(move);
  EXPECT_TRUE(vectorizer->getTransformForMetafileGeometry().isEqualTo(move * fix.recentredToModel));
  EXPECT_TRUE(vectorizer->forceMetafilesDependence());
  vectorizer->endViewVectorization();
}
