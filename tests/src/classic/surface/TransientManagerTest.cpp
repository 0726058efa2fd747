// The classic windows' transient-graphics manager: its book of drawables, modes and viewports, the sub-mode
// suggestion, child drawables and the drawables it owns, against an owner that counts the redraws it is asked for.
#include <gmock/gmock.h>

#include <vector>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "support/gi/KvGiEmptyDrawable.h"
#include "surface/KvGiTransientManagerImpl.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Mode = KvGiTransientDrawingMode;
using Status = KvGiTransientSubModeStatus;

// Each notification adds one to redraws, so a test can compare the count before and after a call.
// A notification with dropOwned true fails the test that caused it.
class CountingOwner : public KvGsTransientManagerOwner {
 public:
  bool onTransientsChanged(bool dropOwned) override {
    ++redraws;
    EXPECT_FALSE(dropOwned);
    return true;
  }
  // Appends to ids without clearing them first. The manager's answer to an empty viewport list
  // comes from here.
  void allTransientViewportIds(KvVector<uint32_t>& ids) const override {
    for (uint32_t id : all)
      ids.append(id);
  }
  int redraws = 0;
  std::vector<uint32_t> all = {2, 5};
};

// Counts its destructions, so that a test sees who lets it go.
class CountedDrawable : public KvGiEmptyDrawable {
 public:
  // The counter is borrowed and must outlive the drawable, whose destructor writes to it.
  explicit CountedDrawable(int* deaths) : m_deaths(deaths) {}
  ~CountedDrawable() override { ++*m_deaths; }

 private:
  int* m_deaths;
};

// Copies the ids out of the manager's span, so the matchers compare a container of their own.
std::vector<uint32_t> listed(std::span<const uint32_t> ids) { return {ids.begin(), ids.end()}; }

class TransientManager : public ::testing::Test {
 protected:
  // Declared before the manager, which is built with its address, so it is there first and goes
  // last.
  CountingOwner owner;
  KvGiTransientManagerImpl manager{&owner};
  // Plain members that no test hands to appendOwnedDrawable, since the manager would then release
  // objects that were never allocated on their own.
  KvGiEmptyDrawable first, second, third;
};

TEST_F(TransientManager, ASecondAdditionAddsTheMissingViewportsAndTakesTheNewModes) {
  const uint32_t one[] = {1};
  const uint32_t twoOne[] = {2, 1};
  EXPECT_TRUE(manager.addTransient(&first, Mode::kMain, 0, one));
  // The list {2, 1} overlaps the {1} already held: 1 is kept once and 2 joins it, while main and 0
  // give way to highlight and 7.
  EXPECT_TRUE(manager.addTransient(&first, Mode::kHighlight, 7, twoOne));
  EXPECT_EQ(manager.numEntries(), 1);
  EXPECT_THAT(listed(manager.viewportsOf(&first)), ElementsAre(1, 2));
  Mode mode{};
  // Starts at 0, not 7, so a modeOf that returned true without writing would be noticed.
  int32_t subMode = 0;
  ASSERT_TRUE(manager.modeOf(&first, mode, subMode));
  EXPECT_EQ(mode, Mode::kHighlight);
  EXPECT_EQ(subMode, 7);
  EXPECT_EQ(owner.redraws, 2);
  // A null drawable is refused before any redraw is asked for, so the count stays at 2.
  EXPECT_FALSE(manager.addTransient(nullptr, Mode::kMain, 0, one));
  EXPECT_EQ(owner.redraws, 2);
}

TEST_F(TransientManager, AnEmptyListStandsForEveryViewOfTheLayout) {
  manager.addTransient(&first, Mode::kMain, 0, {});
  EXPECT_THAT(listed(manager.viewportsOf(&first)), ElementsAre(2, 5));
  const uint32_t seven[] = {7};
  manager.addTransient(&second, Mode::kMain, 0, seven);
  // An update replaces the viewports where an addition merges them: 7 goes, and the owner's 2 and
  // 5 take its place.
  manager.updateTransient(&second, {});
  EXPECT_THAT(listed(manager.viewportsOf(&second)), ElementsAre(2, 5));
  // Without a layout there is no view to list.
  owner.all.clear();
  // The entry still lists 2 and 5 here, so the update has to empty it and not leave the old ids
  // standing.
  manager.updateTransient(&second, {});
  EXPECT_THAT(listed(manager.viewportsOf(&second)), IsEmpty());
}

TEST_F(TransientManager, ErasingTheLastViewportRemovesTheEntry) {
  const uint32_t oneTwo[] = {1, 2};
  const uint32_t two[] = {2};
  const uint32_t one[] = {1};
  manager.addTransient(&first, Mode::kMain, 0, oneTwo);
  EXPECT_TRUE(manager.eraseTransient(&first, two));
  EXPECT_THAT(listed(manager.viewportsOf(&first)), ElementsAre(1));
  EXPECT_TRUE(manager.eraseTransient(&first, one));
  EXPECT_EQ(manager.numEntries(), 0);
  // Taken after the two erasures that succeeded, so that only the failing calls below are
  // measured: one on an entry already gone, one on a drawable never added.
  const int redraws = owner.redraws;
  EXPECT_FALSE(manager.eraseTransient(&first, one));
  EXPECT_FALSE(manager.eraseTransient(&second, {}));
  EXPECT_EQ(owner.redraws, redraws) << "nothing to erase, nothing to redraw";
}

TEST_F(TransientManager, ErasingByModeTouchesOnlyThatModeAndSubMode) {
  const uint32_t oneTwo[] = {1, 2};
  const uint32_t one[] = {1};
  manager.addTransient(&first, Mode::kDirectShortTerm, 129, oneTwo);
  manager.addTransient(&second, Mode::kDirectShortTerm, 129, one);
  // Shares sub-mode 129 and viewport 1 with the other two but not their mode, so matching by
  // sub-mode alone would wrongly take it.
  manager.addTransient(&third, Mode::kHighlight, 129, one);
  const int redraws = owner.redraws;
  EXPECT_FALSE(manager.eraseTransients(Mode::kDirectShortTerm, 130, one)) << "no entry of that sub-mode";
  // One call changes two entries and asks for a single redraw: the first keeps viewport 2 of {1,
  // 2}, and the second, left with none, is removed.
  EXPECT_TRUE(manager.eraseTransients(Mode::kDirectShortTerm, 129, one));
  EXPECT_EQ(owner.redraws, redraws + 1);
  EXPECT_THAT(listed(manager.viewportsOf(&first)), ElementsAre(2));
  EXPECT_EQ(manager.numEntries(), 2) << "the second went, the highlight stays";
  EXPECT_THAT(listed(manager.viewportsOf(&third)), ElementsAre(1));
  // With an empty list the first entry loses its remaining viewport 2 and goes, which leaves the
  // highlight.
  EXPECT_TRUE(manager.eraseTransients(Mode::kDirectShortTerm, 129, {}));
  EXPECT_EQ(manager.numEntries(), 1);
}

TEST_F(TransientManager, SuggestsTheBaseOrTheFirstFreeSubMode) {
  struct Case {
    std::vector<std::pair<Mode, int32_t>> taken;
    Mode mode;
    int32_t asked;
    Status status;
    int32_t answer;
  };
  // Sub-modes are taken per mode: 128 under kMain does not block 128 under kSprite. A taken number
  // is answered with the lowest free one from the mode's base, not the next one up: 200 taken
  // gives 129, and with 129 and 130 taken the answer is 131.
  const Case cases[] = {
      {{}, Mode::kDirectTopmost, 0, Status::kFree, 0},  // an empty book: anything is free
      {{{Mode::kMain, 5}}, Mode::kDirectShortTerm, 0, Status::kSuggested, 129},
      {{{Mode::kDirectShortTerm, 129}}, Mode::kDirectShortTerm, 129, Status::kSuggested, 130},
      {{{Mode::kDirectShortTerm, 200}}, Mode::kDirectShortTerm, 200, Status::kSuggested, 129},
      {{{Mode::kDirectShortTerm, 129}}, Mode::kDirectShortTerm, 140, Status::kFree, 140},
      {{{Mode::kMain, 128}}, Mode::kSprite, 128, Status::kFree, 128},
      // Never a sub-mode that is taken.
      {{{Mode::kDirectShortTerm, 129}, {Mode::kDirectShortTerm, 130}},
       Mode::kDirectShortTerm,
       129,
       Status::kSuggested,
       131},
      {{{Mode::kMain, 300}, {Mode::kMain, 128}}, Mode::kMain, 300, Status::kSuggested, 129},
      {{{Mode::kSprite, 128}}, Mode::kSprite, 128, Status::kSuggested, 129},
      {{{Mode::kMain, 5}}, Mode(7), 5, Status::kNotServed, 5},
      {{{Mode::kMain, 5}}, Mode(-1), 5, Status::kNotServed, 5},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    KvGiTransientManagerImpl book(nullptr);
    // Sized once, so the addresses the book keeps stay valid. Each taken pair needs its own
    // drawable, because adding one drawable twice would overwrite its first mode.
    std::vector<KvGiEmptyDrawable> drawables(c.taken.size());
    for (size_t k = 0; k < c.taken.size(); ++k)
      book.addTransient(&drawables[k], c.taken[k].first, c.taken[k].second, std::vector<uint32_t>{1});
    // Passed in as the wish and read back as the answer; kFree and kNotServed leave it as it was
    // asked.
    int32_t subMode = c.asked;
    EXPECT_EQ(book.suggestSubMode(c.mode, subMode), c.status) << "case " << i;
    EXPECT_EQ(subMode, c.answer) << "case " << i;
  }
}

TEST_F(TransientManager, ChildDrawablesFollowTheirParent) {
  const uint32_t one[] = {1};
  EXPECT_FALSE(manager.addChildDrawable(&second, &first)) << "no parent entry";
  manager.replaceChildDrawable(&second, &first);
  manager.addTransient(&first, Mode::kMain, 0, one);
  // Taken after the addition, so that the calls made without a parent entry and the parent's own
  // redraw are left out.
  const int redraws = owner.redraws;
  EXPECT_TRUE(manager.addChildDrawable(&second, &first));
  EXPECT_TRUE(manager.addChildDrawable(&second, &first));
  manager.replaceChildDrawable(&third, &first);
  std::vector<const KvGiDrawable*> children;
  // The book holds one entry, so assign, which keeps only the last one visited, loses nothing.
  manager.visitEntries([&](const KvGsViewportTransientSource::Entry& entry) {
    children.assign(entry.children.begin(), entry.children.end());
  });
  EXPECT_THAT(children, ElementsAre(&third));
  EXPECT_TRUE(manager.eraseChildDrawable(&third, &first));
  EXPECT_TRUE(manager.eraseChildDrawable(&third, &first)) << "a child that is not there is no failure";
  // The five are two additions, one replacement and two erasures: repeating an addition or erasing
  // an absent child still asks for a redraw.
  EXPECT_EQ(owner.redraws, redraws + 5);
}

TEST_F(TransientManager, OwnedDrawablesAreReleasedOnceWithTheirEntries) {
  // Declared before kept, whose release at the end of the test still writes to it.
  int deaths = 0;
  const uint32_t one[] = {1};
  auto kept = KvRxObjectImpl<CountedDrawable>::createObject(&deaths);
  // Starts with the one reference of its creation, which appendOwnedDrawable takes over, so
  // clearing releases the last one and deaths becomes 1.
  KvGiDrawable* owned = new KvRxObjectImpl<CountedDrawable>(&deaths);
  manager.addTransient(owned, Mode::kDirectTopmost, 0, one);
  manager.addTransient(&first, Mode::kMain, 0, one);
  manager.appendOwnedDrawable(owned);
  // Gives the manager a reference of its own: the count goes to 2 and clearing brings it back to
  // 1. Without it, clearing would destroy the object that kept still points to.
  kvrxAddRef(kept.get());
  manager.addTransient(kept.get(), Mode::kDirectTopmost, 0, one);
  manager.appendOwnedDrawable(kept.get());
  manager.clearOwnedDrawables();
  EXPECT_EQ(deaths, 1) << "the drawable the test still holds stays";
  EXPECT_EQ(kvrxNumRefs(kept.get()), 1u);
  EXPECT_EQ(manager.numEntries(), 1);
  EXPECT_THAT(listed(manager.viewportsOf(&first)), ElementsAre(1));
  EXPECT_EQ(manager.numOwnedDrawables(), 0);
  // The list is empty by now; releasing kept a second time would destroy it and raise deaths to 2.
  manager.clearOwnedDrawables();
  EXPECT_EQ(deaths, 1);
}

}  // namespace
