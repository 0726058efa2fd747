// The render-state stack with a manager whose change sets name the record they lead to: what is taken back and
// applied again, in which order, when states are pushed and popped at levels, and what is cached.
#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "renderer/gl/KvTrRndRenderStateManager.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Record = KvTrRndRenderStateManager::StateRecord;

// Carries the id of the record it leads to, so that applying it can be logged by name.
struct NamedChanges : KvTrRndChangeSet {
  explicit NamedChanges(std::string text) : name(std::move(text)) {}
  std::string name;
};

// Logs what the stack asks for instead of touching GL. A diff is written as "record/below", with
// "-" when nothing lies below, and an apply as "+id" forward or "-id" when taken back.
class LoggingManager : public KvTrRndRenderStateManager {
 public:
  std::vector<std::string> log;
  std::vector<std::string> diffs;
  // The log entry at which applyRenderState throws, such as "+4".
  std::string failOn;

  void resetTransformState() override { log.push_back("reset"); }
  KvTrRndChangeSetRef diffRenderState(const Record* below, const Record& record) override {
    const std::string name = std::to_string(record.nodeId);
    diffs.push_back(name + "/" + (below ? std::to_string(below->nodeId) : "-"));
    return std::make_shared<NamedChanges>(name);
  }
  void applyRenderState(const KvTrRndChangeSetRef& changes, bool forward) override {
    // The cast holds because diffRenderState above makes every change set this manager hands out.
    const std::string entry = (forward ? "+" : "-") + static_cast<const NamedChanges&>(*changes).name;
    // Checked before logging, so a failed step does not appear in the log.
    if (entry == failOn)
      throw std::runtime_error("apply failed");
    log.push_back(entry);
  }
  void clear() {
    log.clear();
    diffs.clear();
  }
};

KvTrRndVisualStyleDataRef node(uint16_t id) {
  auto made = std::make_shared<KvTrRndVisualStyleData>();
  made->id = id;
  return made;
}

// The record's id is passed separately from the node's, so a test can leave it at 0 and have the
// stack find the state itself.
Record recordOf(const KvTrRndVisualStyleDataRef& n, uint16_t level, uint16_t id) {
  Record record;
  record.node = n;
  record.level = level;
  record.nodeId = id;
  return record;
}

// A manager with its base record already in effect. The stack links the records it is given
// instead of copying them, so a test keeps its own records alive while they are pushed.
struct Stack {
  LoggingManager manager;
  Record base = recordOf(node(1), 0, 1);

  Stack() {
    manager.setBaseRecord(&base);
    manager.setTopRecord(&base);
    manager.pushState(&base);
  }
  // Walks the links from the top down, so the newest state comes first and the base last.
  std::vector<uint16_t> ids() const {
    std::vector<uint16_t> found;
    for (const Record* r = manager.topRecord(); r; r = r->link)
      found.push_back(r->nodeId);
    return found;
  }
};

TEST(RenderStateStack, TheBaseComputesItsChangesOnceAndIsNeverUnlinked) {
  Stack s;
  EXPECT_THAT(s.manager.diffs, ElementsAre("1/-"));
  EXPECT_THAT(s.manager.log, ElementsAre("+1"));
  s.manager.clear();
  // Pushing the base again applies its stored changes forward, and the pop takes them back. The
  // record itself stays on top, with nothing left above it.
  s.manager.pushState(&s.base);
  EXPECT_THAT(s.manager.diffs, IsEmpty()) << "its change set is kept";
  EXPECT_TRUE(s.manager.popState(0));
  EXPECT_THAT(s.manager.log, ElementsAre("+1", "-1"));
  EXPECT_EQ(s.manager.topRecord(), &s.base);
}

TEST(RenderStateStack, APushBelowLaterStatesTakesThemBackAndReappliesThem) {
  Stack s;
  Record two = recordOf(node(2), 2, 2);
  Record three = recordOf(node(3), 3, 3);
  Record one = recordOf(node(4), 1, 4);
  s.manager.pushState(&two);
  s.manager.pushState(&three);
  s.manager.clear();
  // Level 1 belongs between the base and level 2, so 3 and 2 are taken back from the top, 4 is
  // applied, and 2 and 3 follow in rising order. State 2 now lies on 4 and needs a new comparison;
  // 3 still lies on 2 and keeps its changes.
  EXPECT_TRUE(s.manager.pushState(&one));
  EXPECT_THAT(s.manager.log, ElementsAre("-3", "-2", "+4", "+2", "+3"));
  EXPECT_THAT(s.manager.diffs, ElementsAre("4/1", "2/4")) << "only the state that found a new one below is compared";
  EXPECT_THAT(s.ids(), ElementsAre(3, 2, 4, 1));

  s.manager.clear();
  // Removing a state from the middle works the same way: everything down to and including 4 is
  // taken back, then 2 and 3 are applied again.
  EXPECT_TRUE(s.manager.popState(1));
  EXPECT_THAT(s.manager.log, ElementsAre("-3", "-2", "-4", "+2", "+3"));
  EXPECT_THAT(s.ids(), ElementsAre(3, 2, 1));
  EXPECT_TRUE(s.manager.popState(3));
  EXPECT_TRUE(s.manager.popState(2));
  EXPECT_THAT(s.ids(), ElementsAre(1));
}

TEST(RenderStateStack, ARecordWithoutIdTakesTheDescendantOfTheStateInEffect) {
  Stack s;
  Record seven = recordOf(node(7), 1, 7);
  s.manager.pushState(&seven);
  KvTrRndVisualStyleDataRef tree = node(20);
  tree->children[0] = node(21);
  tree->children[0]->children[4] = node(7);
  tree->children[0]->children[4]->styleKind = 3;
  // Id 0 makes the stack search this tree for the id in effect, 7. It finds the node two steps
  // down, 20 to 21 to 7, and puts that node on top in place of the root. Its styleKind of 3 shows
  // up as a flat mode flag.
  Record anonymous = recordOf(tree, 2, 0);
  s.manager.clear();
  EXPECT_TRUE(s.manager.pushState(&anonymous));
  EXPECT_THAT(s.ids(), ElementsAre(7, 7, 1));
  EXPECT_EQ(s.manager.topRecord()->node, tree->children[0]->children[4]);
  EXPECT_EQ(s.manager.topRecord()->modeFlags.flat, 1);
  EXPECT_TRUE(s.manager.popState(2));

  // Node 30 has no descendant 7, so nothing is linked or applied. The push is only counted, and
  // the pop at the same level must use up that count before it could remove a real state.
  Record unrelated = recordOf(node(30), 2, 0);
  s.manager.clear();
  EXPECT_FALSE(s.manager.pushState(&unrelated)) << "absorbed as a nested use";
  EXPECT_TRUE(s.manager.popState(2)) << "the matching pop only counts down";
  EXPECT_THAT(s.manager.log, IsEmpty());
  EXPECT_THAT(s.ids(), ElementsAre(7, 1));
}

TEST(RenderStateStack, APushSubStateIsAppliedAndTakenBackAndItsChangesAreCached) {
  Stack s;
  KvTrRndVisualStyleDataRef styled = node(5);
  // The child in this slot is in effect only during the push: 6 is applied on top of 5 and taken
  // back before the push returns, then the transform is reset because the node asks for it.
  styled->children[KvTrRndVisualStyleData::kPushSlot] = node(6);
  styled->resetTransform = true;
  Record record = recordOf(styled, 1, 5);
  s.manager.clear();
  s.manager.pushState(&record);
  EXPECT_THAT(s.manager.log, ElementsAre("+5", "+6", "-6", "reset"));
  EXPECT_THAT(s.manager.diffs, ElementsAre("5/1", "6/5"));
  ASSERT_NE(styled->buffers[KvTrRndVisualStyleData::kPushSlot], nullptr);
  s.manager.popState(1);

  s.manager.clear();
  // State 5 is compared with the base again, but 6 is not, since its change set was stored on the
  // node by the first push and outlives the pop.
  s.manager.pushState(&record);
  EXPECT_THAT(s.manager.diffs, ElementsAre("5/1")) << "the sub-state's changes come from the node's slot";
  EXPECT_THAT(s.ids(), ElementsAre(5, 1));
}

TEST(RenderStateStack, AFailedApplyLeavesTheStackAsItWas) {
  Stack s;
  Record two = recordOf(node(2), 2, 2);
  Record one = recordOf(node(4), 1, 4);
  s.manager.pushState(&two);
  // Set after state 2 is in place, so the failure hits the middle of the next push: 2 has been
  // taken back and 4 is not yet applied. The stack must then apply 2 again and leave 4 unlinked
  // before the exception gets out.
  s.manager.failOn = "+4";
  s.manager.clear();
  EXPECT_THROW(s.manager.pushState(&one), std::runtime_error);
  EXPECT_THAT(s.ids(), ElementsAre(2, 1));
  EXPECT_THAT(s.manager.log, ElementsAre("-2", "+2"));
}

}  // namespace
