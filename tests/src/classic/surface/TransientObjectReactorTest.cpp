// The surface's system transients as the transient-object reactor keeps them and acts on them by code, against a
// surface that records what it is asked.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "surface/GsTransientObjectReactor.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands for drawables; the reactor never looks inside them.
KvGiDrawable* drawable(uintptr_t n) { return reinterpret_cast<KvGiDrawable*>(n * 16); }

// Writes each request down as one line of text, so a single comparison checks the calls, their
// arguments and their order. "add 1 18 257" is drawable 1, mode 18, flags 257.
class RecordingSurface : public KvGsSystemTransientOwner {
 public:
  explicit RecordingSurface(bool shader) : shader(shader) {}
  bool addTransient(KvGiDrawable* d, int32_t mode, uint32_t flags) override {
    calls.push_back("add " + name(d) + " " + std::to_string(mode) + " " + std::to_string(flags));
    return true;
  }
  bool eraseTransient(KvGiDrawable* d, uint32_t flags) override {
    calls.push_back("erase " + name(d) + " " + std::to_string(flags));
    return true;
  }
  // The view is not recorded, which lets the tests pass null for it.
  void setTransientView(KvGsView*, KvGiDrawable* d) override { calls.push_back("views " + name(d)); }
  void setTransientActiveViewOnly(KvGiDrawable* d, bool activeOnly) override {
    calls.push_back("update " + name(d) + (activeOnly ? " active" : " all"));
  }
  // The answer that decides whether the shader-only actions run; each test picks it through the
  // constructor.
  bool isGles2Module() const override { return shader; }
  bool isPaperSpaceLayout() const override { return paper; }
  void invalidateCurrentDevice() override { calls.push_back("invalidate"); }

  // Undoes drawable(): number 3 became address 48, and 48 / 16 is 3 again. No object lives at that
  // address, so the pointer may be compared and printed but not followed.
  static std::string name(KvGiDrawable* d) { return std::to_string(reinterpret_cast<uintptr_t>(d) / 16); }
  bool shader;
  bool paper = false;
  std::vector<std::string> calls;
};

// The cursor (18, flags 1), the UCS icon (19, flags 1) and the navigation cube (20, flags 0), as a surface keeps
// its decorations.
void keepDecorations(GsTransientObjectReactor& reactor) {
  // Flag 1 puts drawables 1 and 2 in the first map, and flag 0 puts 3 in the second, so actions
  // over both maps reach 3 last.
  reactor.addTransient(drawable(1), 18, 1);
  reactor.addTransient(drawable(2), 19, 1);
  reactor.addTransient(drawable(3), 20, 0);
}

TEST(TransientObjectReactor, ReAddsAndErasesEveryDrawableAsSystemTransientsInOrder) {
  RecordingSurface surface(false);
  GsTransientObjectReactor reactor(&surface);
  keepDecorations(reactor);
  // The reactor sets bit 256 on what it passes to the surface: kept flags 1 arrive as 257 and 0 as
  // 256. Erasing passes 256 alone, whatever flags were kept.
  EXPECT_TRUE(reactor.update(KvGsSystemTransientAction::kReAddAll));
  EXPECT_TRUE(reactor.update(KvGsSystemTransientAction::kEraseAll));
  EXPECT_THAT(surface.calls,
              ElementsAre("add 1 18 257", "add 2 19 257", "add 3 20 256", "erase 1 256", "erase 2 256", "erase 3 256"));
}

TEST(TransientObjectReactor, ShaderOnlyActionsDoNothingOnClassicSurfaces) {
  struct Case {
    int32_t code;
    std::vector<std::string> shader;
  };
  // Code 1 adds the second map only, so just drawable 3 appears, while codes 3 and 4 go through
  // both maps and differ only in active view against all views.
  const Case cases[] = {
      {1, {"add 3 20 256"}},
      {3, {"update 1 active", "update 2 active", "update 3 active"}},
      {4, {"update 1 all", "update 2 all", "update 3 all"}},
  };
  for (const Case& c : cases) {
    for (bool shader : {false, true}) {
      RecordingSurface surface(shader);
      GsTransientObjectReactor reactor(&surface);
      keepDecorations(reactor);
      // The action reports success on a classic surface too, where it does nothing.
      EXPECT_TRUE(reactor.update(KvGsSystemTransientAction(c.code)));
      if (shader)
        EXPECT_EQ(surface.calls, c.shader) << c.code;
      else
        EXPECT_THAT(surface.calls, IsEmpty()) << c.code;
    }
  }
}

TEST(TransientObjectReactor, UnknownCodesDoNothingAndUpdateAllReachesEveryDrawable) {
  // A shader surface, so that the silence below comes from the unknown codes and not from the
  // classic case.
  RecordingSurface surface(true);
  GsTransientObjectReactor reactor(&surface);
  keepDecorations(reactor);
  for (int32_t code : {7, 100, -1})
    EXPECT_TRUE(reactor.update(KvGsSystemTransientAction(code)));
  EXPECT_THAT(surface.calls, IsEmpty());
  EXPECT_TRUE(reactor.setTransientsView(nullptr));
  EXPECT_THAT(surface.calls, ElementsAre("views 1", "views 2", "views 3"));
}

// After the active view changed on a shader window: the first map is taken off and added again; the navigation
// cube is shown in every view of a paper-space layout and kept to the active view of model space; a drawable with
// flag 0x20 is added again, and code 6 shows shader-top ones everywhere and re-adds the rest of the second map.
TEST(TransientObjectReactor, ActiveViewChangesAndTheSecondMapsRefreshOnShaderWindows) {
  // The layout changes one expected call only, the one for drawable 3 under kPlaceDecorations;
  // kDecorationsOwn gives the same calls in both.
  for (bool paper : {false, true}) {
    RecordingSurface surface(true);
    surface.paper = paper;
    GsTransientObjectReactor reactor(&surface);
    keepDecorations(reactor);
    // Erased and added again by both actions, with flags 0x20 + 256 = 288.
    reactor.addTransient(drawable(4), 14, 0x20);
    // Never added again: the first action keeps it to the active view and the second shows it in
    // all of them.
    reactor.addTransient(drawable(5), 21, 0x80);
    EXPECT_TRUE(reactor.update(KvGsSystemTransientAction::kPlaceDecorations));
    EXPECT_THAT(surface.calls, ElementsAre("erase 1 256", "add 1 18 257", "erase 2 256", "add 2 19 257",
                                           paper ? "update 3 all" : "update 3 active", "erase 4 256", "add 4 14 288",
                                           "update 5 active"));
    // Cleared so that the next comparison sees the second action alone. That one leaves drawables
    // 1 and 2 of the first map untouched.
    surface.calls.clear();
    EXPECT_TRUE(reactor.update(KvGsSystemTransientAction::kDecorationsOwn));
    EXPECT_THAT(surface.calls,
                ElementsAre("erase 3 256", "add 3 20 256", "erase 4 256", "add 4 14 288", "update 5 all"));
  }
  // Both actions again on a classic surface, where neither may reach the owner.
  RecordingSurface classic(false);
  GsTransientObjectReactor reactor(&classic);
  keepDecorations(reactor);
  reactor.update(KvGsSystemTransientAction::kPlaceDecorations);
  reactor.update(KvGsSystemTransientAction::kDecorationsOwn);
  EXPECT_THAT(classic.calls, IsEmpty());
}

// The first map goes first whatever the order of registration, and re-registering moves a drawable between maps
// without leaving a copy behind.
TEST(TransientObjectReactor, TheFirstMapGoesFirstAndAMovedDrawableIsKeptOnce) {
  RecordingSurface surface(false);
  GsTransientObjectReactor reactor(&surface);
  reactor.addTransient(drawable(3), 20, 0);
  reactor.addTransient(drawable(1), 18, 1);
  // Drawable 3 moves from the second map to the first, and the next line moves 1 the other way. A
  // copy of 3 left in the second map would survive the removal and show up as an extra add.
  reactor.addTransient(drawable(3), 20, 1);
  reactor.addTransient(drawable(1), 18, 0);
  reactor.removeTransient(drawable(3));
  EXPECT_EQ(reactor.transientMode(drawable(3)), GsTransientObjectReactor::kUnknownMode);
  EXPECT_EQ(reactor.transientMode(drawable(1)), 18);
  reactor.update(KvGsSystemTransientAction::kReAddAll);
  // 256 and not 257: the flags of the latest registration count.
  EXPECT_THAT(surface.calls, ElementsAre("add 1 18 256"));
}

TEST(TransientObjectReactor, AGridOrUcsVariableInvalidatesTheDeviceOfAShaderWindowOnly) {
  // Names match in any letter case, as "gridmode" shows. A change that did not succeed, an
  // unrelated variable, an empty name and a null name all leave the device alone.
  const struct {
    bool shader;
    const wchar_t* name;
    bool success;
    bool invalidates;
  } cases[] = {
      {true, L"gridmode", true, true},   {true, L"UCS", true, true},        {true, L"SNAPSTYL", true, true},
      {true, L"GRIDMODE", false, false}, {true, L"ORTHOMODE", true, false}, {true, L"", true, false},
      {true, nullptr, true, false},      {false, L"GRIDMODE", true, false},
  };
  for (const auto& c : cases) {
    RecordingSurface surface(c.shader);
    GsTransientObjectReactor reactor(&surface);
    reactor.onSystemVariableChanged(c.name, c.success);
    // The name is not streamed, since it may be null; the message only tells whether there was
    // one.
    EXPECT_EQ(surface.calls.size(), c.invalidates ? 1u : 0u) << (c.name ? "named" : "null") << " " << c.shader;
  }
}

TEST(TransientObjectReactor, KeepsEachDrawableOnceAndForgetsIt) {
  RecordingSurface surface(false);
  GsTransientObjectReactor reactor(&surface);
  keepDecorations(reactor);
  // Registering 2 again replaces its mode 19 and flags 1 and adds no second entry, so the size
  // stays 3.
  reactor.addTransient(drawable(2), 22, 0x80);
  EXPECT_EQ(reactor.size(), 3u);
  EXPECT_EQ(reactor.modeOf(drawable(2)), 22);
  EXPECT_EQ(reactor.flagsOf(drawable(2)), 0x80u);
  EXPECT_TRUE(reactor.removeTransient(drawable(2)));
  EXPECT_TRUE(reactor.removeTransient(drawable(9))) << "an unknown drawable is no error";
  EXPECT_FALSE(reactor.holds(drawable(2)));
  EXPECT_EQ(reactor.modeOf(drawable(2)), -1);
  reactor.update(KvGsSystemTransientAction::kReAddAll);
  EXPECT_THAT(surface.calls, ElementsAre("add 1 18 257", "add 3 20 256"));
}

// A surface that erases a transient while the reactor re-adds: the action goes on over what it started with.
TEST(TransientObjectReactor, CallbacksMayChangeTheDrawablesWhileAnActionRuns) {
  // Removes drawable 3 and registers 4 from inside each add, so this happens three times in one
  // action. The repeats are harmless: removing an unknown drawable is no error, and 4 is kept
  // once.
  struct Unregistering : RecordingSurface {
    Unregistering() : RecordingSurface(false) {}
    bool addTransient(KvGiDrawable* d, int32_t mode, uint32_t flags) override {
      reactor->removeTransient(drawable(3));
      reactor->addTransient(drawable(4), 30, 0);
      return RecordingSurface::addTransient(d, mode, flags);
    }
    GsTransientObjectReactor* reactor = nullptr;
  } surface;
  GsTransientObjectReactor reactor(&surface);
  // The surface and the reactor need each other, so this link is made after both exist, and it has
  // to be set before update, whose callbacks go through it.
  surface.reactor = &reactor;
  keepDecorations(reactor);
  reactor.update(KvGsSystemTransientAction::kReAddAll);
  // Drawable 3 is still added although the first callback removed it, and 4 has to wait for the
  // next action. Walking the live maps would lose 3, could reach 4, and might continue from an
  // entry that was just erased.
  EXPECT_THAT(surface.calls, ElementsAre("add 1 18 257", "add 2 19 257", "add 3 20 256"));
  EXPECT_FALSE(reactor.holds(drawable(3)));
  EXPECT_TRUE(reactor.holds(drawable(4)));
}

TEST(TransientObjectReactor, AReactorWhoseSurfaceWentCallsNothing) {
  // A shader surface, so that no action is silent merely because the window is classic.
  RecordingSurface surface(true);
  GsTransientObjectReactor reactor(&surface);
  keepDecorations(reactor);
  // From here on the reactor still keeps its three drawables but has nobody to call; update and
  // setTransientsView must cope with that and still report success.
  reactor.forgetOwner();
  for (int32_t code = 0; code <= 6; ++code)
    EXPECT_TRUE(reactor.update(KvGsSystemTransientAction(code)));
  EXPECT_TRUE(reactor.setTransientsView(nullptr));
  EXPECT_THAT(surface.calls, IsEmpty());
}

}  // namespace
