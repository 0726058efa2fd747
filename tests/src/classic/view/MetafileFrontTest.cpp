// The metafile front of a classic view: which writer each vectorization records with (both writers kept across
// switches between 2D and 3D work), where the vectorizer's output goes while an entity records and afterwards, and
// the block transform stack with what the writer hears of it. The writers here are stand-ins registered under the
// writers' class names, which count what they are given.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "views/KvGsVisualView.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "metafile/base/KvMfGeometryProcessor.h"
#include "metafile/front/KvGiMetafilerEx.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "registration/KvGsClassRegistration.h"
#include "support/gi/KvGiSegmentDrawable.h"

namespace {

// Tells tests what reached a writer. Only the count-and-points overload of polylineOut adds to the
// tally; the overloads brought in by the using declaration keep the base behaviour.
class CountingProcessor : public KvMfGeometryProcessor {
 public:
  int polylines = 0;
  // The answer follows the recording state, so traits are reported as accepted only while a
  // recording is open.
  bool setPendingTraits(uint32_t, const KvGiSubEntityTraitsData*, const KvGiSubEntityTraitsData*,
                        const KvPsPlotStyleData*, const KvGeVector3d*) override {
    return isRecording();
  }
  void flushTraitsIf(bool) override {}
  // Only the origin is kept: its value shows which transform was applied, and the number of
  // entries shows how many objects got through. The edge vectors and flags are dropped.
  void ownerDrawRecord(const KvGePoint3d& origin, const KvGeVector3d&, const KvGeVector3d&, const KvGiSelfGdiDrawable*,
                       bool, bool) override {
    ownerDrawn.push_back(origin);
  }
  std::vector<KvGePoint3d> ownerDrawn;
  void polylineOut(uint32_t, const KvGePoint3d*) override { ++polylines; }
  using KvGiGeometrySimplifier::polylineOut;
};

// A container that holds nothing and refuses both play and select, so the tests can look only at
// what goes into a recording, not at a replay.
class EmptyContainer : public KvMfGeometryContainer {
 public:
  int32_t containerKind() const override { return kOpt2d; }
  void endRecord() override {}
  void clear() override {}
  bool isEmpty() const override { return true; }
  bool hasGeometry() const override { return false; }
  bool play(KvMfMetafilerBase&, KvMfPlayMode) override { return false; }
  bool select(KvMfMetafilerBase&) override { return false; }
};

// One notification as the writer got it. The matrix is held by value, so later pushes and pops
// cannot change an entry. A push gives a positive depth and a pop the bitwise complement of the
// depth that remains, so a pop down to two levels arrives as ~2, which is -3.
struct TransformCall {
  KvGeMatrix3d matrix;
  uint32_t flags;
  int32_t depth;
};

// A writer of one kind under that kind's class name.
template <int WriterKind>
class StandInWriter : public KvMfMetafilerBase {
 public:
  // Each instantiation has its own counter, so 2D and 3D writers are counted apart. The counter
  // outlives a single test, which is why the fixture constructor sets it back to zero.
  static inline int created = 0;
  static const wchar_t* className() {
    return WriterKind == KvMfMetafilerBase::kOpt2d ? KvGiMetafilerEx::kOpt2dClass : KvGiMetafilerEx::k3dClass;
  }
  // The registry's creator returns a raw pointer, so detach gives the reference up to the caller
  // instead of releasing it here.
  static KvRxObject* create() { return KvRxObjectImpl<StandInWriter>::createObject().detach(); }

  // The base is constructed before the processor member, so its constructor is handed the address
  // of an object that does not exist yet and must not call through it.
  StandInWriter() : KvMfMetafilerBase(&processor) { ++created; }
  // The descriptor is looked up by name on each call, so the answer depends on the class being
  // registered at that moment.
  KvRxClass* isA() const override { return kvrxFindKvRxClass(className()); }
  int32_t metafilerKind() const override { return WriterKind; }
  KvSmartPtr<KvMfGeometryContainer> newContainer() override { return KvRxObjectImpl<EmptyContainer>::createObject(); }
  void setModelTransform(const KvGeMatrix3d& matrix, uint32_t flags, int32_t depth) override {
    transforms.push_back({matrix, flags, depth});
  }

  CountingProcessor processor;
  std::vector<TransformCall> transforms;
};
using Opt2dWriter = StandInWriter<KvMfMetafilerBase::kOpt2d>;
using Writer3d = StandInWriter<KvMfMetafilerBase::k3d>;

// Stands for the device end of the pipeline: a polyline counted here was drawn directly, one
// counted in CountingProcessor was recorded.
class RecordingOutput : public KvGiGeometrySimplifier {
 public:
  int polylines = 0;
  void polylineOut(uint32_t, const KvGePoint3d*) override { ++polylines; }
  using KvGiGeometrySimplifier::polylineOut;
};

// A window-like device (3D and the optimized 2D mode) that is drawing, so that views draw straight into it.
class DrawingDevice : public KvGsBaseTraditionalDevice {
 public:
  bool is3dSupported() const override { return true; }
  bool isOptimized2dSupported() const override { return true; }
};

class FrontView : public KvGsVisualView {
 public:
  // Mutable because directOutputGeometry is const yet must hand out a pointer through which
  // geometry is written.
  mutable RecordingOutput output;

 protected:
  KvGiConveyorGeometry* directOutputGeometry() const override { return &output; }
};

class LineDrawable : public KvGiSegmentDrawable {
 public:
  LineDrawable() : KvGiSegmentDrawable({-10, -5, 0}, {10, 5, 0}) {}
};

// An owner-drawn object at (5, 5) under a model transform that moves it by (10, 0), its edges turned by an angle.
class OwnerDrawn : public KvGiDrawable {
 public:
  // The angle is in radians, as it goes straight into cos and sin.
  explicit OwnerDrawn(double angle) : m_angle(angle) {}
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    KvGeMatrix3d move;
    move.setToTranslation({10, 0, 0});
    draw->geometry().pushModelTransform(move);
    // The edges stay perpendicular, 8 and 4 long, at every angle. Angle 0 gives u = (8, 0) and v =
    // (0, 4), a quarter turn gives (0, 8) and (-4, 0), and 0.5 gives about (7.02, 3.84) and
    // (-1.92, 3.51), which lie along neither axis.
    const KvGeVector3d u(8 * std::cos(m_angle), 8 * std::sin(m_angle), 0);
    const KvGeVector3d v(-4 * std::sin(m_angle), 4 * std::cos(m_angle), 0);
    draw->geometry().ownerDrawDc({5, 5, 0}, u, v, nullptr, false, true);
    // Balances the push above, so the move does not leak into whatever is drawn next through the
    // same geometry.
    draw->geometry().popModelTransform();
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  double m_angle;
};

// KvMfConveyorNode stands before KvMfMetafilerBase, which names it as its parent. Only the first
// row passes a creation function.
const KvGsClassRow kFrontRows[] = {
    kvgsClassRow<KvGiMetafilerEx, KvRxObject>(createKvGiMetafilerEx),
    kvgsClassRow<KvMfGeometryContainer, KvRxObject>(),
    kvgsClassRow<KvMfConveyorNode, KvRxObject>(),
    kvgsClassRow<KvMfMetafilerBase, KvMfConveyorNode>(),
};

class MetafileFront : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kvgsRegisterClasses(kvgsClassicClasses());
    kvgsRegisterClasses(kFrontRows);
    newKvRxClass(Opt2dWriter::className(), L"KvMfMetafilerBase", 0, &Opt2dWriter::create);
    newKvRxClass(Writer3d::className(), L"KvMfMetafilerBase", 0, &Writer3d::create);
  }
  static void TearDownTestSuite() {
    deleteKvRxClass(kvrxFindKvRxClass(Writer3d::className()));
    deleteKvRxClass(kvrxFindKvRxClass(Opt2dWriter::className()));
    kvgsDeleteClasses(kFrontRows);
    kvgsDeleteClasses(kvgsClassicClasses());
  }

  // The members below are already built when this body runs. The counters are zeroed last, so a
  // test sees only the writers made by its own vectorizations.
  MetafileFront() {
    device->onSize(KvGsDCRect(0, 200, 100, 0));
    device->add(view.get());
    view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
    Opt2dWriter::created = 0;
    Writer3d::created = 0;
  }

  KvGiMetafilerEx& front() { return *view->metafilerEx(); }

  // Declared before the view, so the view's pointer is let go first when the fixture is destroyed.
  KvSmartPtr<DrawingDevice> device = KvRxObjectImpl<DrawingDevice>::createObject();
  KvSmartPtr<FrontView> view = KvRxObjectImpl<FrontView>::createObject();
};

// Three vectorizations run in the order 2D, 3D, 2D. The third must yield the very pointer of the
// first, and both creation counters must stay at 1, so a switch of mode neither discards nor
// rebuilds a writer.
TEST_F(MetafileFront, EachVectorizationTakesTheWriterOfItsWorkAndKeepsBoth) {
  ASSERT_NE(view->metafilerEx(), nullptr);
  view->beginViewVectorization();
  KvMfMetafilerBase* twoD = front().current();
  ASSERT_NE(twoD, nullptr);
  EXPECT_EQ(twoD->metafilerKind(), KvMfMetafilerBase::kOpt2d);
  view->endViewVectorization();
  EXPECT_EQ(front().current(), nullptr) << "the writer is released at the end of each vectorization";

  view->setMode(KvGsView::kGouraudShaded);
  view->beginViewVectorization();
  KvMfMetafilerBase* threeD = front().current();
  ASSERT_NE(threeD, nullptr);
  EXPECT_EQ(threeD->metafilerKind(), KvMfMetafilerBase::k3d);
  view->endViewVectorization();

  view->setMode(KvGsView::k2DOptimized);
  view->beginViewVectorization();
  EXPECT_EQ(front().current(), twoD);
  view->endViewVectorization();
  EXPECT_EQ(Opt2dWriter::created, 1);
  EXPECT_EQ(Writer3d::created, 1);
  // The per-kind accessors still return the writers here, although current() is null between
  // vectorizations.
  EXPECT_EQ(front().opt2dMetafiler(), twoD);
  EXPECT_EQ(front().metafiler3d(), threeD);
}

TEST_F(MetafileFront, EachUpdateTakesTheHostSettingsOnceAndAWorkersCloneSharesThem) {
  KvDbHostApplicationServices services;
  services.setGripColor(3);
  services.setGripSize(9);
  services.setHighlightWhileFilling(1);
  kvdbSetHostApplicationServices(&services);
  // Declared after the services, so it is destroyed before them and the global pointer never
  // outlives the local object. This also covers the early return of a failed ASSERT.
  struct Uninstall {
    ~Uninstall() { kvdbSetHostApplicationServices(nullptr); }
  } uninstall;

  view->beginViewVectorization();
  // Changed in the middle of an update: the view and its clone must both go on reporting colour 3,
  // and 4 shows up only after the next begin.
  services.setGripColor(4);
  EXPECT_EQ(view->playSettings().gripColor.color(), KvCmEntityColor::fromIndex(3).color())
      << "what records read stays as it was when the update began";
  EXPECT_EQ(view->playSettings().gripSize, 9);
  EXPECT_TRUE(view->playSettings().highlightWhileFilling);
  // The first request gives back the view itself; the result of the second serves as the worker's
  // clone. Two requests are matched by two releases below, made after the clone has ended its own
  // vectorization.
  ASSERT_EQ(view->cloneForThread(), view.get());
  auto* clone = dynamic_cast<KvGsVectorizeView*>(view->cloneForThread());
  ASSERT_NE(clone, nullptr);
  clone->beginViewVectorization();
  EXPECT_EQ(clone->playSettings().gripColor.color(), KvCmEntityColor::fromIndex(3).color())
      << "a worker's clone plays with its main view's value";
  clone->endViewVectorization();
  view->releaseThreadClone();
  view->releaseThreadClone();
  view->endViewVectorization();

  view->beginViewVectorization();
  EXPECT_EQ(view->playSettings().gripColor.color(), KvCmEntityColor::fromIndex(4).color()) << "the next update";
  view->endViewVectorization();
}

TEST_F(MetafileFront, ARecordingTakesTheVectorizerOutputAndGivesItBack) {
  KvSmartPtr<LineDrawable> line = KvRxObjectImpl<LineDrawable>::createObject();
  view->beginViewVectorization();
  // Without direct output the counter in view->output would stay at zero for another reason, and
  // the checks below would prove nothing.
  ASSERT_TRUE(view->isDirectOutput());
  // The cast relies on the view starting in 2D mode; in a 3D mode the current writer would be a
  // Writer3d.
  auto* writer = static_cast<Opt2dWriter*>(front().current());
  KvRxObjectPtr metafile = view->newGsMetafile();
  ASSERT_TRUE(metafile);
  view->beginMetafile(metafile.get());
  EXPECT_TRUE(front().isConnected());
  view->vectorizeDrawable(line.get());
  view->endMetafile(metafile.get());
  EXPECT_FALSE(front().isConnected());
  EXPECT_EQ(writer->processor.polylines, 1);
  EXPECT_EQ(view->output.polylines, 0) << "a recorded entity does not reach the device";

  // The same line is drawn again outside a recording: now the device count goes from 0 to 1 while
  // the writer's count stays at 1.
  view->vectorizeDrawable(line.get());
  EXPECT_EQ(view->output.polylines, 1) << "after the recording the vectorizer draws to the device again";
  EXPECT_EQ(writer->processor.polylines, 1);
  view->endViewVectorization();
}

TEST_F(MetafileFront, AVectorizationCutShortByAnExceptionLeavesTheNextOneRecordingAsUsual) {
  KvSmartPtr<LineDrawable> line = KvRxObjectImpl<LineDrawable>::createObject();
  view->beginViewVectorization();
  KvRxObjectPtr cut = view->newGsMetafile();
  view->beginMetafile(cut.get());
  ASSERT_TRUE(front().isConnected());
  // An exception passed here: neither the recording nor the vectorization ended.
  view->beginViewVectorization();
  // The second begin, with no end before it, must itself drop the connection left by the
  // unfinished recording.
  EXPECT_FALSE(front().isConnected());
  auto* writer = static_cast<Opt2dWriter*>(front().current());
  // Writers are kept across vectorizations and so are their counts, hence the comparison with a
  // starting value.
  const int before = writer->processor.polylines;
  KvRxObjectPtr metafile = view->newGsMetafile();
  view->beginMetafile(metafile.get());
  view->vectorizeDrawable(line.get());
  view->endMetafile(metafile.get());
  EXPECT_EQ(writer->processor.polylines, before + 1);
  EXPECT_EQ(view->output.polylines, 0);
  view->endViewVectorization();
}

TEST_F(MetafileFront, WithoutWriterClassesTheViewDrawsStraightToTheDevice) {
  deleteKvRxClass(kvrxFindKvRxClass(Opt2dWriter::className()));
  // A fresh view whose first vectorization starts after the class is gone, so it cannot have a 2D
  // writer kept from earlier.
  KvSmartPtr<FrontView> plain = KvRxObjectImpl<FrontView>::createObject();
  device->add(plain.get());
  plain->beginViewVectorization();
  EXPECT_EQ(plain->metafilerEx()->current(), nullptr);
  EXPECT_FALSE(plain->newGsMetafile());
  plain->vectorizeDrawable(KvRxObjectImpl<LineDrawable>::createObject().get());
  EXPECT_EQ(plain->output.polylines, 1);
  plain->endViewVectorization();
  // Registration is shared by the whole suite, so the class has to be put back for the tests that
  // follow and for the teardown, which looks it up by name.
  newKvRxClass(Opt2dWriter::className(), L"KvMfMetafilerBase", 0, &Opt2dWriter::create);
}

TEST_F(MetafileFront, OwnerDrawnObjectsAreRecordedInWorldCoordinatesOnlyAlongTheAxesIn2d) {
  view->beginViewVectorization();
  auto* writer = static_cast<Opt2dWriter*>(front().current());
  // acos(0.0) is a quarter turn, so the first two objects lie along the axes and the third, at
  // about 28.6 degrees, does not. Each gets its own metafile, and two origins are expected from
  // three recordings.
  for (const double angle : {0.0, std::acos(0.0), 0.5}) {
    KvRxObjectPtr metafile = view->newGsMetafile();
    view->beginMetafile(metafile.get());
    view->vectorizeDrawable(KvRxObjectImpl<OwnerDrawn>::createObject(angle).get());
    view->endMetafile(metafile.get());
  }
  ASSERT_EQ(writer->processor.ownerDrawn.size(), 2u) << "the turned object is not kept by the 2D metafile";
  // The object gives its origin as (5, 5) and pushes a move by (10, 0), so (15, 5) shows that the
  // model transform was applied before recording.
  EXPECT_TRUE(writer->processor.ownerDrawn[0].isEqualTo({15, 5, 0}));
  view->endViewVectorization();
}

TEST_F(MetafileFront, BlockTransformsComposeAndTheWriterHearsTheDepth) {
  KvGeMatrix3d move;
  move.setToTranslation({5, 0, 0});
  KvGeMatrix3d scale;
  scale.setToScaling(2.0);
  view->beginViewVectorization();
  auto* writer = static_cast<Opt2dWriter*>(front().current());

  view->pushMetafileTransform(KvGeMatrix3d::kIdentity, 0);
  view->pushMetafileTransform(move, 0);
  EXPECT_TRUE(view->metafileTransform().isEqualTo(move)) << "onto an identity top the given matrix is kept";
  view->pushMetafileTransform(scale, 0);
  // The order of the factors matters: one product has a translation of 5, the other of 10, so a
  // stack that composed the wrong way round would fail here.
  EXPECT_TRUE(view->metafileTransform().isEqualTo(move * scale));
  view->pushMetafileTransform(scale, KvGiMetafilerEx::kSkipStack);
  view->popMetafileTransform(KvGiMetafilerEx::kSkipStack);
  EXPECT_EQ(front().transformStack().depth(), 3u) << "flag 2 leaves the stack alone";

  view->popMetafileTransform(0);
  EXPECT_TRUE(view->metafileTransform().isEqualTo(move));
  view->popMetafileTransform(0);
  view->popMetafileTransform(0);
  EXPECT_TRUE(view->metafileTransform().isEqualTo(KvGeMatrix3d::kIdentity));
  // The three counted pushes are already undone, so this pop meets an empty stack and must add no
  // entry to the writer's list.
  view->popMetafileTransform(0);

  // Three pushes report the depth reached, three pops the complement of the depth left. The last
  // pop gives ~0, which is -1, so it still differs from any push. The pair with kSkipStack is
  // missing from the list because the writer is not told of it.
  const int32_t depths[] = {1, 2, 3, ~2, ~1, ~0};
  ASSERT_EQ(writer->transforms.size(), std::size(depths)) << "a pop of an empty stack tells nothing";
  for (size_t i = 0; i < std::size(depths); ++i)
    EXPECT_EQ(writer->transforms[i].depth, depths[i]) << i;
  // Entry 2 is the third push: the writer receives the composed matrix, not the bare scale that
  // was passed in. Entry 5 is the pop that empties the stack, reported with the identity.
  EXPECT_TRUE(writer->transforms[2].matrix.isEqualTo(move * scale));
  EXPECT_TRUE(writer->transforms[5].matrix.isEqualTo(KvGeMatrix3d::kIdentity));
  view->endViewVectorization();
}

}  // namespace
