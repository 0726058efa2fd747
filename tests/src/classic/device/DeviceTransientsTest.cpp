// The classic device's transients: the kind-to-code table, the before and after lists (order, topmost, owners,
// transforms), what the viewport bracket draws in which view, drawing at once, and the transient manager's entries.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "views/KvGsTraditionalViewOps.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "support/gi/KvGiEmptyDrawable.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a view was asked to draw, as "name:code" lines, with the brackets and marks around them.
struct DrawLog {
  // One log is shared by the views of a test, so the order of lines also shows the order in which
  // views were served.
  std::vector<std::string> lines;
};

// Stands in for a classic view: the device's calls end up as text lines in the shared log instead
// of pixels. Each line starts with the view's name, as in "A begin 0".
class RecordingView : public KvGsBaseVectorizeView, public KvGsTraditionalViewOps {
 public:
  void setUp(DrawLog* drawLog, std::string viewName, uint16_t window) {
    log = drawLog;
    name = std::move(viewName);
    id = window;
  }
  // Writes no line, so a drawable appears in the log only when it comes through drawInViewport.
  bool vectorizeDrawable(const KvGiDrawable*) override { return true; }
  KvGsBaseVectorizeView* vectorizeView() override { return this; }
  bool isPaperSpaceView() const override { return false; }
  bool adoptCompatibleViewState(KvGsTraditionalViewOps&) override { return false; }
  void cacheViewportParams() override {}
  bool hasCachedViewState() const override { return false; }
  void invalidateCachedViewportGeometry() override {}
  void drawViewDecorations(bool before) override { add(before ? "decorations before" : "decorations after"); }
  void drawInViewport(const KvGiDrawable* drawable, uint32_t code, bool) override {
    // "%#x" writes 0x100003 as "0x100003". The longest 32-bit result has ten characters, so
    // sixteen bytes are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%#x", code);
    add(nameOf(drawable) + ":" + text);
  }
  void drawOperator(KvGsViewDrawOperator op, int32_t data) override {
    // The number after "begin" or "end" is the operator's data as the device passed it.
    add((op == KvGsViewDrawOperator::kTransientBegin ? "begin " : "end ") + std::to_string(data));
  }
  uint16_t windowId() const override { return id; }
  void setTransientDrawMark(bool on) override { add(on ? "mark" : "unmark"); }

  // Names the drawables of a test; others (wrappers) show as "other".
  std::vector<std::pair<const KvGiDrawable*, std::string>> names;

 private:
  // Looks the drawable up by address. A wrapper made by the device has another address than the
  // drawable inside it, so it shows as "other".
  std::string nameOf(const KvGiDrawable* drawable) const {
    for (const auto& [known, text] : names)
      if (known == drawable)
        return text;
    return "other";
  }
  void add(const std::string& line) { log->lines.push_back(name + " " + line); }
  DrawLog* log = nullptr;
  std::string name;
  uint16_t id = 0;
};

// A layout's views as the device's owner test sees them.
class Owner : public KvGsTransientOwner {
 public:
  // The three answers are plain pointers set by the test, and null means that the owner has no
  // such view.
  KvGsView* activeView() const override { return active; }
  KvGsView* overallView() const override { return overall; }
  KvGsView* innerActiveView() const override { return inner; }
  KvGsView* active = nullptr;
  KvGsView* overall = nullptr;
  KvGsView* inner = nullptr;
};

// A transient manager reduced to a fixed list. Only visitEntries does any work; the calls that
// would change entries refuse or do nothing, so a test fills items directly.
class Manager : public KvGiTransientManager, public KvGsViewportTransientSource {
 public:
  struct Item {
    KvGiTransientDrawingMode mode;
    std::vector<uint32_t> ids;
    const KvGiDrawable* drawable;
    std::vector<const KvGiDrawable*> children;
  };
  bool addTransient(KvGiDrawable*, KvGiTransientDrawingMode, int32_t, std::span<const uint32_t>) override {
    return false;
  }
  bool eraseTransient(KvGiDrawable*, std::span<const uint32_t>) override { return false; }
  bool eraseTransients(KvGiTransientDrawingMode, int32_t, std::span<const uint32_t>) override { return false; }
  void updateTransient(KvGiDrawable*, std::span<const uint32_t>) override {}
  bool addChildDrawable(KvGiDrawable*, KvGiDrawable*) override { return false; }
  bool eraseChildDrawable(KvGiDrawable*, KvGiDrawable*) override { return false; }
  void replaceChildDrawable(KvGiDrawable*, KvGiDrawable*) override {}
  KvGiTransientSubModeStatus suggestSubMode(KvGiTransientDrawingMode, int32_t&) const override {
    return KvGiTransientSubModeStatus::kFree;
  }
  void visitEntries(const std::function<void(const Entry&)>& visit) const override {
    // Entries are visited in list order, which the expected log lines depend on.
    for (const Item& item : items)
      visit({item.mode, item.ids, item.drawable, item.children});
  }
  std::vector<Item> items;
};

class Entity : public KvDbEntity {};

class Notifier : public KvGsTransientNotifier {
 public:
  void transientAdded(KvGiDrawable*, const void*) override { ++added; }
  void transientRemoved(KvGiDrawable*) override { ++removed; }
  int added = 0;
  int removed = 0;
};

class DeviceTransients : public ::testing::Test {
 protected:
  // The classes stay registered for the whole suite, because the fixture already creates its
  // device and drawables in its member initializers, before SetUp runs.
  static void SetUpTestSuite() { kvgsRegisterClasses(kvgsClassicClasses()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(kvgsClassicClasses()); }
  void SetUp() override {
    // The device is 300 x 100 pixels and each view gets a third of its width, so A, B and C stand
    // side by side at 100 pixels each.
    device->onSize(KvGsDCRect(0, 300, 100, 0));
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      auto view = KvRxObjectImpl<RecordingView>::createObject();
      // Window ids run from 1, so A is 1, B is 2 and C is 3. The manager's entries refer to views
      // by these numbers.
      view->setUp(&log, names[i], static_cast<uint16_t>(i + 1));
      view->setViewport(KvGePoint2d(i / 3.0, 0.0), KvGePoint2d((i + 1) / 3.0, 1.0));
      ASSERT_TRUE(device->add(view.get()));
      views.push_back(view);
    }
    // Every view knows the same three drawables, so a line names the drawable alike wherever it is
    // drawn.
    for (auto& view : views)
      view->names = {{first.get(), "first"}, {second.get(), "second"}, {third.get(), "third"}};
  }
  // The bracket of every view, after its geometry or before it.
  std::vector<std::string> bracket(bool before) {
    // Clears the log first, so the result holds the lines of this one pass, in the order A, B, C.
    log.lines.clear();
    for (auto& view : views)
      device->drawViewportExtras(before, view.get());
    return log.lines;
  }
  std::vector<std::string> afterPassOf(RecordingView& view) {
    log.lines.clear();
    device->drawViewportExtras(false, &view);
    return log.lines;
  }
  // Turns indexes into the view pointers the device expects, so list({0, 1}) stands for A and B.
  std::vector<KvGsView*> list(std::initializer_list<size_t> indexes) {
    std::vector<KvGsView*> picked;
    for (size_t i : indexes)
      picked.push_back(views[i].get());
    return picked;
  }

  KvSmartPtr<KvGsBaseTraditionalDevice> device = KvRxObjectImpl<KvGsBaseTraditionalDevice>::createObject();
  std::vector<KvSmartPtr<RecordingView>> views;
  KvSmartPtr<KvGiEmptyDrawable> first = KvRxObjectImpl<KvGiEmptyDrawable>::createObject();
  KvSmartPtr<KvGiEmptyDrawable> second = KvRxObjectImpl<KvGiEmptyDrawable>::createObject();
  KvSmartPtr<KvGiEmptyDrawable> third = KvRxObjectImpl<KvGiEmptyDrawable>::createObject();
  DrawLog log;
};

TEST(TransientCodes, EveryKindMapsToItsDrawingCode) {
  // Several kinds share a code, such as 5, 22 and 37 with 0x204. Zero, a negative kind and 48 give
  // 1, the same code as kind 13.
  const struct {
    int32_t kind;
    uint32_t code;
  } kCases[] = {{1, 3},      {31, 3},     {2, 4},     {47, 4},    {4, 0x104}, {27, 0x104}, {5, 0x204},
                {22, 0x204}, {37, 0x204}, {6, 0x304}, {7, 0x404}, {8, 0x504}, {9, 0x604},  {10, 5},
                {11, 6},     {12, 7},     {13, 1},    {0, 1},     {-3, 1},    {48, 1}};
  for (const auto& c : kCases)
    EXPECT_EQ(KvGsBaseTraditionalDevice::transientCode(c.kind), c.code) << "kind " << c.kind;
}

TEST_F(DeviceTransients, ListsKeepTheirOrderAndATopmostRecordStaysLast) {
  // The topmost record is added first on purpose: the two later ones must still be placed in front
  // of it, giving second, third, first.
  device->addTransientDrawable(first.get(), nullptr, 13, {}, kAddTopmost | kAddWithoutOwner);
  device->addTransientDrawable(second.get(), nullptr, 1, {}, kAddWithoutOwner);
  device->addTransientDrawable(third.get(), nullptr, 22, {}, kAddWithoutOwner);
  device->addTransientDrawable(third.get(), nullptr, 13, {}, kAddBefore | kAddWithoutOwner);
  ASSERT_EQ(device->afterList().size(), 3u);
  EXPECT_EQ(device->afterList()[0].drawable, second.get());
  EXPECT_EQ(device->afterList()[1].drawable, third.get());
  EXPECT_EQ(device->afterList()[2].drawable, first.get());
  ASSERT_EQ(device->beforeList().size(), 1u);

  // The bracket adds 0x100000 to the code of the kind: kind 1 gives 3 and is drawn as 0x100003,
  // kind 22 gives 0x204 and is drawn as 0x100204. Each record has its own begin and end, with data
  // 0 for a plain record and 2 for the topmost one.
  EXPECT_THAT(afterPassOf(*views[0]),
              ElementsAre("A decorations after", "A begin 0", "A second:0x100003", "A end 0", "A begin 0",
                          "A third:0x100204", "A end 0", "A begin 2", "A first:0x100001", "A end 2"));
  log.lines.clear();
  // The before pass walks the other list only, and its records are bracketed with data 1.
  device->drawViewportExtras(true, views[0].get());
  EXPECT_THAT(log.lines, ElementsAre("A decorations before", "A begin 1", "A third:0x100001", "A end 1"));

  // A drawable added twice leaves both lists at once: no record is left to draw it once it is freed.
  EXPECT_TRUE(device->removeTransient(third.get()));
  EXPECT_EQ(device->afterList().size(), 2u);
  EXPECT_THAT(device->beforeList(), IsEmpty());
  // The drawable is in neither list any more, so this second removal must not take a neighbour's
  // record.
  device->removeTransient(third.get());
  EXPECT_EQ(device->afterList().size(), 2u) << "removing what is not there changes nothing";
}

TEST_F(DeviceTransients, TheOwnersViewsDecideWhoDrawsARecord) {
  Owner owner;
  // active, overall and inner are indexes into the fixture's views, with -1 for none. drawnIn
  // lists the views that must show the record in the after pass.
  const struct {
    const char* name;
    int active;
    int overall;
    int inner;
    uint32_t addFlags;
    std::vector<std::string> drawnIn;
  } kCases[] = {
      {"model space: every view", 1, -1, -1, 0, {"A", "B", "C"}},
      {"model space, working view only", 1, -1, -1, kAddInWorkingView, {"B"}},
      {"paper space active: the inner view", 0, 0, 2, 0, {"C"}},
      {"paper space active without inner: the sheet", 0, 0, -1, 0, {"A"}},
      {"inside a viewport: all but sheet and inner", 2, 0, 2, 0, {"B"}},
      {"working view, paper space active: the inner view", 0, 0, 2, kAddInWorkingView, {"C"}},
      {"without an owner: every view", 2, 0, 2, kAddWithoutOwner, {"A", "B", "C"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A negative index has to become a null pointer, because indexing the vector with it would
    // read out of bounds.
    owner.active = c.active >= 0 ? views[c.active].get() : nullptr;
    owner.overall = c.overall >= 0 ? views[c.overall].get() : nullptr;
    owner.inner = c.inner >= 0 ? views[c.inner].get() : nullptr;
    device->addTransientDrawable(first.get(), &owner, 13, {}, c.addFlags);
    std::vector<std::string> drawnIn;
    for (const std::string& line : bracket(false))
      if (line.find("first") != std::string::npos)
        drawnIn.push_back(line.substr(0, 1));
    EXPECT_EQ(drawnIn, c.drawnIn);
    // Taken out again so that the next case starts with empty lists and sees its own record only.
    device->removeTransient(first.get());
  }
}

TEST_F(DeviceTransients, ARecordForOneListedViewDrawsThereAlone) {
  const auto one = list({1});
  // The flag asks for one listed view, and this list has two, so the record cannot be tied to
  // either of them.
  const auto two = list({0, 1});
  device->addTransientDrawable(first.get(), nullptr, 13, one, kAddInListedView | kAddWithoutOwner);
  device->addTransientDrawable(second.get(), nullptr, 13, two, kAddInListedView | kAddWithoutOwner);
  // Same list as the first record, but with the working-view flag added, which leaves the record
  // without a view of its own.
  device->addTransientDrawable(third.get(), nullptr, 13, one, kAddInListedView | kAddInWorkingView | kAddWithoutOwner);
  EXPECT_EQ(device->afterList()[0].view, views[1].get());
  EXPECT_EQ(device->afterList()[1].view, nullptr) << "two views listed: no one view";
  EXPECT_EQ(device->afterList()[2].view, nullptr) << "the working-view flag wins";
  EXPECT_THAT(afterPassOf(*views[0]), ::testing::Not(::testing::Contains("A first:0x100001")));
  EXPECT_THAT(afterPassOf(*views[1]), ::testing::Contains("B first:0x100001"));
}

TEST_F(DeviceTransients, ARecordWithATransformDrawsThroughAMovedCopy) {
  device->addTransientDrawable(first.get(), nullptr, 13, {}, kAddWithoutOwner);
  // The same drawable is stored twice, once for every view and once for A alone, so that the
  // transform below has two candidates to choose from.
  device->addTransientDrawable(first.get(), nullptr, 13, list({0}), kAddInListedView | kAddWithoutOwner);
  KvGeMatrix3d moved;
  moved.setToTranslation(KvGeVector3d(5, 0, 0));
  // The record is found by drawable and view together. The first record has no view, so only the
  // second one takes the transform.
  device->setTransientRecordValue(first.get(), views[0].get(), &moved);
  EXPECT_FALSE(device->afterList()[0].transform) << "only the record of that view";
  ASSERT_TRUE(device->afterList()[1].transform);
  EXPECT_THAT(afterPassOf(*views[0]), ElementsAre("A decorations after", "A begin 0", "A first:0x100001", "A end 0",
                                                  "A begin 0", "A other:0x100001", "A end 0"));
  const KvGeMatrix3d identity;
  // An identity matrix ends the drawing through a wrapper: the drawable itself is drawn again and
  // "other" disappears from the log.
  device->setTransientRecordValue(first.get(), views[0].get(), &identity);
  EXPECT_THAT(afterPassOf(*views[0]), ::testing::Not(::testing::Contains("A other:0x100001")));
}

TEST_F(DeviceTransients, ANotifierHearsOfWhatItWasToldOfOnly) {
  Notifier notifier;
  KvGsTransientRecord record;
  record.drawable = first.get();
  // Storing with a notifier reports the drawable and marks the record kNotified. The mark is what
  // later decides whether a removal is reported.
  device->storeTransientRecord(record, &notifier);
  EXPECT_EQ(notifier.added, 1);
  EXPECT_TRUE(device->afterList()[0].flags & KvGsTransientRecord::kNotified);
  record.drawable = second.get();
  device->storeTransientRecord(record);
  // This record was stored without a notifier, so its removal stays silent although a notifier is
  // passed now.
  device->removeTransientRecord(second.get(), &notifier);
  EXPECT_EQ(notifier.removed, 0);
  device->removeTransientRecord(first.get(), &notifier);
  EXPECT_EQ(notifier.removed, 1);
}

TEST_F(DeviceTransients, DrawingAtOnceGoesToTheListedVisibleViews) {
  log.lines.clear();
  // An empty list of views means every view. Kind 9 arrives as plain 0x604, without the 0x100000
  // that the viewport bracket adds.
  device->drawTransientDrawable(first.get(), 9, {}, 0);
  EXPECT_THAT(log.lines, ElementsAre("A first:0x604", "B first:0x604", "C first:0x604"));

  log.lines.clear();
  views[2]->hide();
  // The list names C before A, but C is hidden, so A alone draws. kDrawMarked puts a mark and an
  // unmark around the drawable.
  device->drawTransientDrawable(second.get(), 13, list({2, 0}), kDrawMarked);
  EXPECT_THAT(log.lines, ElementsAre("A mark", "A second:0x1", "A unmark")) << "C is hidden";

  log.lines.clear();
  // Four calls leave three lines. The extended highlight kind gives 4, kind 1 gives 3 with
  // kDrawXor and 1 without it, and the call with a null view draws nothing.
  device->drawTransientDrawableEx(first.get(), kKvGsTransientKindHighlightedEx, views[1].get(), kDrawXor);
  device->drawTransientDrawableEx(first.get(), 1, views[1].get(), kDrawXor);
  device->drawTransientDrawableEx(first.get(), 1, views[1].get(), 0);
  device->drawTransientDrawableEx(first.get(), 1, nullptr, 0);
  EXPECT_THAT(log.lines, ElementsAre("B first:0x4", "B first:0x3", "B first:0x1"));
}

TEST_F(DeviceTransients, AnErasedEntityIsNotDrawnAtOnce) {
  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  auto entity = KvRxObjectImpl<Entity>::createObject();
  KvDbObjectId id;
  // The entity is put into a database first, since erasing is an operation on an object that lives
  // in one.
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
  space->appendKvDbEntity(id, entity.get());
  space->close();
  ASSERT_EQ(entity->upgradeOpen(), Kvix::eOk);
  ASSERT_EQ(entity->erase(), Kvix::eOk);
  entity->close();
  // Gives the entity a name, so that a failing run says plainly what was drawn.
  for (auto& view : views)
    view->names = {{entity.get(), "entity"}};
  log.lines.clear();
  device->drawTransientDrawable(entity.get(), 1, {}, 0);
  EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(DeviceTransients, TheManagersEntriesDrawInTheirWindowsAndPass) {
  Manager manager;
  manager.items = {
      {KvGiTransientDrawingMode::kMain, {1, 3}, first.get(), {second.get()}},
      {KvGiTransientDrawingMode::kHighlight, {2}, second.get(), {}},
      {KvGiTransientDrawingMode::kSprite, {1}, third.get(), {}},
      {KvGiTransientDrawingMode::kContrast, {}, third.get(), {}},
  };
  device->setTransientManager(&manager);
  // The first entry lists windows 1 and 3, so A and C draw it and then its child, with code 1. The
  // highlight entry reaches B with code 4. The sprite entry is absent here because it belongs to
  // the before pass, and the contrast entry lists no window and appears in neither pass.
  EXPECT_THAT(bracket(false), ElementsAre("A decorations after", "A first:0x1", "A second:0x1", "B decorations after",
                                          "B second:0x4", "C decorations after", "C first:0x1", "C second:0x1"));
  EXPECT_THAT(bracket(true),
              ElementsAre("A decorations before", "A third:0x1", "B decorations before", "C decorations before"));
  // The manager is a local of this test while the device belongs to the fixture and lives longer,
  // so the pointer is taken back here.
  device->setTransientManager(nullptr);
}

}  // namespace
