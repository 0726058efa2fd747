// What a renderer vectorizer does around the drawables of a view vectorization: the device's end-of-vectorization
// callbacks and hook, the draw key that a top-level drawable hands on to the drawables it draws, and the device's
// pool of metafile objects.
#include <stdexcept>

#include "VectorizerFixture.h"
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

}  // namespace
