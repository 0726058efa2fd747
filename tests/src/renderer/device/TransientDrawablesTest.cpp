// The shader device's transient drawables: host kinds through the mode table, the viewports a drawable was added to,
// single-draw wrappers per visible view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGiSingleDrawDrawableCache.h"
#include "kvbase/gs/vectorize/KvGsTransientManagerImpl.h"
#include "renderer/device/KvGsBaseTrDevice.h"
#include "../scenegraph/TestView.h"

using ::testing::ElementsAre;

namespace {

// One call received by the recording manager. The op is 'a' for an add, 'e' for an erase and 'u'
// for an update; mode and subMode carry meaning just for 'a', since the other two store 0 there.
struct Call {
  char op;
  KvGiDrawable* drawable;
  int mode;
  int32_t subMode;
  std::vector<uint32_t> ids;
};

// Takes the place of the device's manager so that a test can see exactly what the device passes
// on. Adds and erases report success, so a false from the device in these tests comes from its own
// checks. The ids are copied into each record because a span only borrows the caller's storage,
// which may be gone by the time a test looks.
class RecordingTransients : public KvGiTransientManager {
 public:
  bool addTransient(KvGiDrawable* d, KvGiTransientDrawingMode m, int32_t s, std::span<const uint32_t> ids) override {
    calls.push_back({'a', d, int(m), s, {ids.begin(), ids.end()}});
    return true;
  }
  bool eraseTransient(KvGiDrawable* d, std::span<const uint32_t> ids) override {
    calls.push_back({'e', d, 0, 0, {ids.begin(), ids.end()}});
    return true;
  }
  bool eraseTransients(KvGiTransientDrawingMode, int32_t, std::span<const uint32_t>) override { return false; }
  void updateTransient(KvGiDrawable* d, std::span<const uint32_t> ids) override {
    calls.push_back({'u', d, 0, 0, {ids.begin(), ids.end()}});
  }
  bool addChildDrawable(KvGiDrawable*, KvGiDrawable*) override { return false; }
  bool eraseChildDrawable(KvGiDrawable*, KvGiDrawable*) override { return false; }
  void replaceChildDrawable(KvGiDrawable*, KvGiDrawable*) override {}
  KvGiTransientSubModeStatus suggestSubMode(KvGiTransientDrawingMode, int32_t&) const override {
    return KvGiTransientSubModeStatus::kNotServed;
  }
  // Counts the calls and reports success whether or not anything was added, so a test can tell
  // that the device passed the request on and handed the answer back.
  bool clearSingleDrawTransients() override {
    ++singleDrawClears;
    return true;
  }
  std::vector<Call> calls;
  int singleDrawClears = 0;
};

// The least a drawable can be: not persistent, a null id and no geometry. The tests compare its
// address, so what it would draw does not matter.
class Marker : public KvGiDrawable {
 public:
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }
  KvRxClass* isA() const override { return KvGiDrawable::desc(); }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

class ContextEx : public KvGiContextEx {
 public:
  void* database() const override { return nullptr; }
  KvGiDrawable* openDrawable(KvGiObjectId) const override { return nullptr; }
  KvRxClass* isA() const override { return KvGiContextEx::desc(); }
  // Answers from a plain field, so a test can let some draws through and then abort the next one
  // with the same context.
  bool regenAbort() const override { return abort; }
  bool abort = false;
};

class TrDevice : public KvGsBaseTrDevice {
 public:
  using KvGsBaseTrDevice::viewportNumbers;
};

class TransientDrawables : public ::testing::Test {
 protected:
  TransientDrawables() {
    device.setTransientManager(&manager);
    // Views added later cover the unit square of this 100 by 100 area, so none of them is empty.
    device.onSize(KvGsDCRect(0, 100, 0, 100));
  }
  // The number goes into the client view info before the view joins the device, because that
  // number is what the manager is later given as a viewport id. The returned raw pointer outlives
  // the local smart pointer only because the device holds the view, so it must not be used after
  // the view leaves the device.
  KvGsViewImpl* addView(int32_t number, bool visible = true) {
    KvSmartPtr<KvGsViewImpl> view = newTestView();
    KvGsClientViewInfo info;
    info.viewportId = number;
    view->setClientViewInfo(info);
    device.add(view.get());
    view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    if (!visible)
      view->hide();
    return view.get();
  }

  KvRxObjectImpl<TrDevice> device;
  RecordingTransients manager;
  KvRxObjectImpl<Marker> drawable;
};

TEST(TransientModeTable, KindsMapToTheirRowsAndGapsHaveNone) {
  // Each row is kind, mode, sub-mode. Several sub-modes count down from the largest int32_t:
  // 2147483646 is that maximum less 1, 2147483644 is it less 3.
  const std::tuple<int32_t, int, int32_t> rows[] = {
      {0, 4, 2147483646}, {2, 3, 2147483644},  {13, 5, 126},        {14, 2, 2147483645}, {20, 2, -1},
      {21, 0, 127},       {31, 2, 2147483532}, {39, 4, 2147483645}, {47, 3, 5},          {10000, 2, 127},
  };
  for (const auto& [kind, mode, subMode] : rows) {
    const auto row = kvgsTransientModeOf(kind);
    // The lookup gives an empty optional for a kind without a row, so the test must stop here
    // before the row is dereferenced.
    ASSERT_TRUE(row) << kind;
    EXPECT_EQ(int(row->mode), mode) << kind;
    EXPECT_EQ(row->subMode, subMode) << kind;
  }
  // Gaps lie inside the range as well as outside it: 9999 has no row although its neighbour 10000
  // has one, so a range check could not replace the lookup.
  for (int32_t kind : {42, 45, 52, -1, 9999})
    EXPECT_FALSE(kvgsTransientModeOf(kind)) << kind;
}

TEST_F(TransientDrawables, AddingForViewsKeepsEachViewportOnce) {
  KvGsView* two = addView(2);
  KvGsView* three = addView(3);
  KvGsView* both[] = {two, three};
  ASSERT_TRUE(device.addTransientDrawable(&drawable, nullptr, 2, both, 2));
  // Viewport 3 is named a second time. The device's own list stays {2, 3}, yet the manager still
  // gets this call with ids {3}: duplicates are dropped from the record, not from what is passed
  // on.
  ASSERT_TRUE(device.addTransientDrawable(&drawable, nullptr, 2, &three, 1));
  EXPECT_THAT(device.transientViewports(&drawable), ElementsAre(2u, 3u));
  ASSERT_EQ(manager.calls.size(), 2u);
  EXPECT_EQ(manager.calls[0].mode, 3);
  EXPECT_EQ(manager.calls[0].subMode, 2147483644);
  EXPECT_THAT(manager.calls[1].ids, ElementsAre(3u));
}

TEST_F(TransientDrawables, AnUnknownKindIsRefusedAndRecordsNothing) {
  // With a view present, the kind is the one thing left that can cause the refusal.
  addView(1);
  EXPECT_FALSE(device.addTransientDrawable(&drawable, nullptr, 43, nullptr, 0));
  EXPECT_TRUE(device.transientViewports(&drawable).empty());
  EXPECT_TRUE(manager.calls.empty());
}

TEST_F(TransientDrawables, RemovalReachesEveryViewAndDropsTheEntry) {
  addView(4);
  addView(5);
  EXPECT_TRUE(device.removeTransient(&drawable));  // never added: no manager call
  EXPECT_TRUE(manager.calls.empty());
  // A null view list with count 0 stands for every view of the device, which is why the erase
  // below carries both 4 and 5.
  device.addTransientDrawable(&drawable, nullptr, 0, nullptr, 0);
  EXPECT_TRUE(device.removeTransient(&drawable));
  EXPECT_EQ(manager.calls.back().op, 'e');
  EXPECT_THAT(manager.calls.back().ids, ElementsAre(4u, 5u));
  EXPECT_TRUE(device.transientViewports(&drawable).empty());
}

TEST_F(TransientDrawables, UpdateUsesTheRecordedViewportsAndMakesNoEntry) {
  addView(6);
  addView(7);
  KvRxObjectImpl<Marker> stranger;
  // A drawable that was never added is still passed to the manager, with an empty id list. The
  // lookup must not leave an entry behind, or the drawable would afterwards look as if it had been
  // added.
  device.updateTransient(&stranger, {});
  EXPECT_TRUE(manager.calls.back().ids.empty());
  EXPECT_TRUE(device.transientViewports(&stranger).empty());
  // viewAt takes the position in the device, not the viewport number: position 1 is the second
  // view added, whose number is 7.
  KvGsView* seven = device.viewAt(1);
  device.addTransientDrawable(&drawable, nullptr, 10, &seven, 1);
  device.updateTransient(&drawable, {});
  // Viewport 6 is missing because the drawable was added for view 7 alone; an update goes by the
  // recorded viewports and not by the views the device has.
  EXPECT_THAT(manager.calls.back().ids, ElementsAre(7u));
}

TEST_F(TransientDrawables, SingleDrawGoesToEachVisibleViewThroughTheKindsRow) {
  ContextEx context;
  device.setUserGiContext(&context);
  addView(1);
  addView(2, false);
  struct Case {
    int32_t kind;
    int mode;
    int32_t subMode;
  };
  // Kinds 2 and 13 give the same mode and sub-mode as in the mode table test, so a single draw is
  // looked up in the same way as a lasting add.
  for (const Case& c : {Case{2, 3, 2147483644}, Case{13, 5, 126}, Case{30, 4, 2147483646}}) {
    manager.calls.clear();
    ASSERT_TRUE(device.drawTransientDrawable(&drawable, c.kind, nullptr, 0));
    ASSERT_EQ(manager.calls.size(), 1u) << c.kind;    // the hidden view gets nothing
    EXPECT_NE(manager.calls[0].drawable, &drawable);  // a single-draw wrapper
    EXPECT_EQ(manager.calls[0].mode, c.mode) << c.kind;
    EXPECT_EQ(manager.calls[0].subMode, c.subMode) << c.kind;
    EXPECT_THAT(manager.calls[0].ids, ElementsAre(1u));
  }
  // An abort asked for by the context is not a failure: the draw still returns true, but no
  // wrapper reaches the manager.
  context.abort = true;
  manager.calls.clear();
  EXPECT_TRUE(device.drawTransientDrawable(&drawable, 2, nullptr, 0));
  EXPECT_TRUE(manager.calls.empty());
  // The context is a local and ends before the fixture's device does, so the device has to let go
  // of it first.
  device.setUserGiContext(nullptr);
}

TEST_F(TransientDrawables, DirectDrawTakesOnlyKindsFourteenToSixteen) {
  KvGsView* view = addView(9);
  // Kind 13 does have a row in the mode table (mode 5, sub-mode 126), so being known is not enough
  // for a direct draw.
  EXPECT_FALSE(device.drawTransientDrawableEx(&drawable, 13, view));
  EXPECT_TRUE(manager.calls.empty());
  EXPECT_TRUE(device.drawTransientDrawableEx(&drawable, 16, view));
  EXPECT_EQ(manager.calls.back().subMode, 1);
  EXPECT_THAT(manager.calls.back().ids, ElementsAre(9u));
}

TEST_F(TransientDrawables, WithoutAManagerNothingIsAddedOrCleared) {
  addView(1);
  device.setTransientManager(nullptr);
  EXPECT_FALSE(device.addTransientDrawable(&drawable, nullptr, 2, nullptr, 0));
  // Without a manager the removal returns false, whereas with one even a drawable that was never
  // added gives true.
  EXPECT_FALSE(device.removeTransient(&drawable));
  EXPECT_FALSE(device.clearSingleDrawTransients());
  device.setTransientManager(&manager);
  EXPECT_TRUE(device.clearSingleDrawTransients());
  // Exactly one clear is counted: the request made while the manager was unset is not kept and
  // replayed.
  EXPECT_EQ(manager.singleDrawClears, 1);
}

// The device's own book: what the views show of it and how long single-draw wrappers live.
class TransientBook : public ::testing::Test {
 protected:
  // No manager is set here, so the device goes on using the one it made itself, the one book()
  // reaches.
  TransientBook() { device.onSize(KvGsDCRect(0, 100, 0, 100)); }
  KvGsViewImpl* addView(int32_t number) {
    KvSmartPtr<KvGsViewImpl> view = newTestView();
    KvGsClientViewInfo info;
    info.viewportId = number;
    view->setClientViewInfo(info);
    device.add(view.get());
    view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    return view.get();
  }
  // Works only while the device still has its own manager. With another kind of manager the cast
  // gives null, and dereferencing that is undefined, so the first test checks the cast before
  // using this.
  KvGsTransientManagerImpl& book() { return *dynamic_cast<KvGsTransientManagerImpl*>(device.transientManager()); }
  // The view's transient root drawables with the render types of their models.
  static std::vector<std::pair<const KvGiDrawable*, int>> shown(const KvGsViewImpl& view) {
    // The order of the roots is kept, since the tests check it too. A root without a model is
    // written as -1, which keeps it apart from the render types expected here.
    std::vector<std::pair<const KvGiDrawable*, int>> out;
    for (const KvGsViewImpl::RootDrawable& root : view.rootDrawables())
      out.emplace_back(root.drawable.get(), root.model ? int(root.model->renderType()) : -1);
    return out;
  }
  static KvSmartPtr<Marker> marker() { return KvRxObjectImpl<Marker>::createObject(); }

  KvRxObjectImpl<TrDevice> device;
};

TEST_F(TransientBook, ViewsShowTheEntriesOfTheirViewportByModeAndSubModeWithTheirChildren) {
  ASSERT_TRUE(dynamic_cast<KvGsTransientManagerImpl*>(device.transientManager())) << "the device keeps its own book";
  KvGsViewImpl* one = addView(1);
  KvGsViewImpl* two = addView(2);
  const KvSmartPtr<Marker> grip = marker(), preview = marker(), band = marker(), child = marker();
  KvGsView* second = two;
  ASSERT_TRUE(device.addTransientDrawable(grip.get(), nullptr, 10, nullptr, 0));    // direct, 127, both views
  ASSERT_TRUE(device.addTransientDrawable(preview.get(), nullptr, 2, nullptr, 0));  // highlight, both views
  ASSERT_TRUE(device.addTransientDrawable(band.get(), nullptr, 16, &second, 1));    // direct, 1, view 2 only
  // The child gets no viewports or mode of its own. It appears wherever its parent does, directly
  // after it and with the parent's render type.
  ASSERT_TRUE(book().addChildDrawable(child.get(), grip.get()));
  // Adds and erases change only the book; the views' root drawables follow when the models are
  // updated, so this call has to come before each look at them.
  device.updateTransientModels();
  using Shown = std::vector<std::pair<const KvGiDrawable*, int>>;
  const int direct = KvGsModel::kDirect, highlight = KvGsModel::kHighlight;
  EXPECT_EQ(shown(*one), (Shown{{grip.get(), direct}, {child.get(), direct}, {preview.get(), highlight}}));
  // The order is by mode and sub-mode, not by time of adding: band came last but has sub-mode 1,
  // so it precedes grip with 127, and the highlight entry follows the direct ones.
  EXPECT_EQ(shown(*two),
            (Shown{{band.get(), direct}, {grip.get(), direct}, {child.get(), direct}, {preview.get(), highlight}}));

  EXPECT_TRUE(device.removeTransient(grip.get()));
  // Takes away viewport 2 alone, so the entry lives on and view 1 still shows preview. The removal
  // of grip above takes its child out of both views as well.
  EXPECT_TRUE(book().eraseTransient(preview.get(), std::vector<uint32_t>{2}));
  device.updateTransientModels();
  EXPECT_EQ(shown(*one), (Shown{{preview.get(), highlight}}));
  EXPECT_EQ(shown(*two), (Shown{{band.get(), direct}}));
  EXPECT_FALSE(book().eraseTransient(grip.get(), {})) << "the entry went with its last viewport";
}

// A wrapper for one draw used to go when the call that made it returned, leaving the book with a gone drawable.
TEST_F(TransientBook, ASingleDrawWrapperLivesUntilTheSingleDrawTransientsAreCleared) {
  KvGsViewImpl* view = addView(3);
  ContextEx context;
  device.setUserGiContext(&context);
  const KvSmartPtr<Marker> shape = marker(), kept = marker();
  ASSERT_TRUE(device.addTransientDrawable(kept.get(), nullptr, 10, nullptr, 0));
  ASSERT_TRUE(device.drawTransientDrawable(shape.get(), 12, nullptr, 0));
  ASSERT_EQ(book().entries().size(), 2u);
  // The wrapper is made inside the draw call and the test holds no reference to it, so this
  // pointer is good only as long as the book keeps the entry. It is compared for the last time
  // before the clear below.
  auto* wrapper = kvrxCast<KvGiSingleDrawDrawableCache>(book().entries()[1].drawable.get());
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->drawable(), shape.get());
  EXPECT_EQ(wrapper->code(), 7u);
  device.updateTransientModels();
  ASSERT_EQ(view->rootDrawables().size(), 2u);
  EXPECT_EQ(view->rootDrawables()[1].drawable.get(), wrapper);

  EXPECT_TRUE(device.clearSingleDrawTransients());
  // The result tells whether something was removed: true for the wrapper, then false, although
  // kept is still in the book, because it was added as a lasting transient.
  EXPECT_FALSE(device.clearSingleDrawTransients()) << "nothing left to clear";
  device.updateTransientModels();
  ASSERT_EQ(view->rootDrawables().size(), 1u);
  EXPECT_EQ(view->rootDrawables()[0].drawable.get(), kept.get());
  device.setUserGiContext(nullptr);
}

}  // namespace
