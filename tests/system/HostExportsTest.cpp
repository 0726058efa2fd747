// The exported functions of the loaded kvgs.dll, reached by name as a host reaches them, with and without a current
// drawing; the transient manager they hand out, drawing its transients at every redraw of a real window; displayed
// images and the surface's pictures of the layout read back against what the window shows.
//
// Sections: the names and the library's export table; the exports without a document (Exports); the exports on a
// drawing of the floor plan in a real window (ExportsOnAWindow): answers, draw hooks, the transient manager, a
// displayed image; the layout's images against the window's picture.
#include <gmock/gmock.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "commands/KvHostDrawing.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gs/KvGsGraphicsKernel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvgs/KvgsDrawingExports.h"
#include "kvgs/KvgsHostExports.h"
#include "support/process/BuiltinSceneFixture.h"

namespace {

// Every export a host can look up: the flat functions under their names, the class members under their linker
// names.
const char* const kExportNames[] = {
    "_ZN11KvGsManager21acquireGraphicsKernelERK20KvGsKernelDescriptor",
    "_ZN11KvGsManager21releaseGraphicsKernelEP18KvGsGraphicsKernel",
    "_ZN11KvGsManager9getConfigEv",
    "_ZN18KvGsGraphicsKernel6addRefEv",
    "_ZN18KvGsGraphicsKernel6delRefEv",
    "kvgsGetActiveGraphicsKernels",
    "kvgsGetGsManager",
    "kvgsGetCurrentGsManager",
    "kvgsGetGsView",
    "kvgsGetCurrentKvGsView",
    "kvgsGetCurrent3dKvGsView",
    "kvgsObtainKvGsView",
    "kvgsGetGsModel",
    "kvgsSetGsModel",
    "kvgsGetGsHighlightModel",
    "kvgsSetGsHighlightModel",
    "kvgsGetActiveModels",
    "kvgsGetViewParameters",
    "kvgsSetViewParameters",
    "kvgsGetOrthoViewParameters",
    "kvgsGetViewportInfo",
    "kvgsGetDisplayInfo",
    "kvgsGetLensLength",
    "kvgsSetLensLength",
    "kvgsSetView2D",
    "kvgsWriteViewToUndoController",
    "kvgsCreate2DViewLimitManager",
    "kvgsDestroy2DViewLimitManager",
    "kvgsGetHighlightColor",
    "kvgsSetHighlightColor",
    "kvgsGetHighlightLinePattern",
    "kvgsSetHighlightLinePattern",
    "kvgsGetHighlightLineWeight",
    "kvgsSetHighlightLineWeight",
    "kvgsGetHighlightStyle",
    "kvgsSetHighlightStyle",
    "kvgsAddDrawHook",
    "kvgsRemoveDrawHook",
    "kvgsSetCustomUpdateMethod",
    "kvgsRedrawShortTermGraphics",
    "kvgsRemoveAnonymousGraphics",
    "kvgsDisplayImage",
    "kvgsGetScreenShot",
    "kvgsSetLineWeightDisplay",
    "kvgsSetViewportRenderFlag",
    "kvgsDrawableCached",
    "kvgsDrawableErased",
    "kvgsDrawableModified",
    "kvgiGetTransientManager",
    "kvgiSetTransientManager",
    "kvgiContextHostFlags",
    // The overloads with C++ linkage.
    "_Z14kvgsGetGsModelP18KvGsGraphicsKernelP12KvDbDatabase",
    "_Z19kvgsGetActiveModelsP12KvDbDatabasePP9KvGsModelPi",
};

// The names of a library's export table, read from its PE headers in memory.
std::vector<std::string> exportTable(HMODULE library) {
  // A module handle is the address the library is mapped at, so the offsets stored in its headers
  // become pointers by adding them to this base.
  const auto* base = reinterpret_cast<const uint8_t*>(library);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // e_lfanew is the offset from the DOS header to the PE headers. They are read in the 64-bit
  // layout; a 32-bit module keeps its data directories at another offset, so the library must be a
  // 64-bit one.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // The export directory is found through its data directory entry, so the library passed in must
  // have an export table.
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  // The name table is an array of 32-bit offsets from the base, each leading to a zero-terminated
  // string. NumberOfNames counts its entries; functions exported by ordinal alone have no entry
  // here and do not appear in the result.
  const auto* names = reinterpret_cast<const uint32_t*>(base + exports->AddressOfNames);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < exports->NumberOfNames; ++i)
    out.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  return out;
}

// The exports under test, found by name in the loaded library.
struct Exports {
  // Keeps a reference to the module, not a copy, so an Exports object must not outlive the module
  // it was made from.
  explicit Exports(const KvHostModule& module) : module(module) {}
  template <class Fn>
  Fn get(const char* name) const {
    // Fn is the signature the caller expects. The tests mostly pass decltype(&function), which
    // takes the type from the header without calling or linking to the function; the address
    // itself comes from the loaded library. Nothing checks the two against each other, so a wrong
    // Fn compiles and fails at the call.
    void* symbol = module.symbol(name);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one. A missing name is reported here by its spelling, and the null pointer
    // still goes back to the caller.
    EXPECT_TRUE(symbol) << name;
    return reinterpret_cast<Fn>(symbol);
  }
  const KvHostModule& module;
};

// A transient that counts how often it is drawn.
class CountingDrawable : public KvGiDrawable {
 public:
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }
  // Mutable because the draw methods are const. Tests set it to zero before the redraw they want
  // to count.
  mutable int draws = 0;

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  // The count goes up here and not in subViewportDraw, which stays empty, so one pass over the
  // drawable in a view adds one.
  bool subWorldDraw(KvGiWorldDraw*) const override {
    ++draws;
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

// The hook is a plain function pointer and carries no data of its own, so its count has to be a
// global. It keeps its value from test to test; set it to zero before counting.
int g_hookCalls = 0;
void countingHook(const KvGsView*) { ++g_hookCalls; }

// Rows of 24-bit pixels, bottom row first, each padded to 4 bytes, as DIB sections keep them.
struct Pixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bgr;
  // Rounds the three bytes per pixel up to the next multiple of 4. A width of 50 gives 150 + 3 =
  // 153, and clearing the two low bits leaves 152; a width of 400 gives 1200 and needs no padding.
  uint32_t stride() const { return (uint32_t(width) * 3 + 3) & ~3u; }
  // The pixel at (x, y) from the top left as 0x00RRGGBB.
  uint32_t at(int32_t x, int32_t y) const {
    // Turns the row over, since the buffer starts with the bottom row: in a picture 300 high, y =
    // 0 reads row 299 of the buffer and y = 299 reads row 0. There is no range check; x and y must
    // lie inside the picture.
    const uint8_t* p = &bgr[size_t(height - 1 - y) * stride() + size_t(x) * 3];
    // The bytes lie in the order blue, green, red. Yellow is stored as 00 FF FF and comes out as
    // 0xFFFF00.
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
};

// Copies the top left width by height pixels of a device context into a 24-bit DIB section, so
// that GDI converts whatever format the window has into the one layout Pixels knows.
Pixels grab(HDC source, int32_t width, int32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A positive height makes the section bottom-up, which is the row order Pixels::at counts on. A
  // negative one would turn the pictures upside down.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  // The bitmap selected before is kept, because the section has to be taken out of the memory
  // context again before it can be deleted.
  HGDIOBJ previous = SelectObject(memory, section);
  GdiFlush();
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  // GDI may hold drawing calls back in a batch. The flush makes sure the copy has reached the
  // section's memory before the bits are read directly.
  GdiFlush();
  Pixels out{width, height, {}};
  // The bits belong to the section and go away with DeleteObject, so they are copied out first,
  // padding included.
  out.bgr.assign(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + size_t(out.stride()) * height);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(section);
  return out;
}

// Reads an image into the same form grab gives, so the two can be compared pixel by pixel. The
// buffer is sized for 24 bits per pixel, so the image passed in must have that depth.
Pixels imagePixels(const KvGiRasterImage& image) {
  Pixels out{int32_t(image.pixelWidth()), int32_t(image.pixelHeight()), {}};
  out.bgr.resize(size_t(out.stride()) * out.height);
  image.scanLines(out.bgr.data(), 0, image.pixelHeight());
  return out;
}

// The share of pixels with exactly the same colour in both pictures, from 0 to 1. Pictures of
// different sizes share nothing, so a comparison against a threshold fails instead of reading past
// a buffer.
double sharedFraction(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height)
    return 0;
  int64_t same = 0;
  for (int32_t y = 0; y < a.height; ++y)
    for (int32_t x = 0; x < a.width; ++x)
      same += a.at(x, y) == b.at(x, y);
  // For a 400 by 300 window, a share above 0.999 means that at most 119 of the 120000 pixels
  // differ.
  return double(same) / (double(a.width) * a.height);
}

// The base of the tests here: it loads the floor plan scene and the library, but opens no window,
// so tests can choose to run without a current document or to pick a layout first.
class HostExports : public BuiltinSceneFixture {
 protected:
  // A fatal failure inside load only leaves load itself. The wrapper stops SetUp as well, so that
  // the test body does not run on a half-loaded scene.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(load("plan")); }
  Exports exports() const { return Exports(*module); }
};

// Looks for the listed names one at a time, so each missing one is reported separately and further
// exports in the library do no harm.
TEST_F(HostExports, TheLibraryExportsEveryNameOfTheList) {
  // GetModuleHandleW finds a library that is already loaded and does not load it; it also adds no
  // reference, so the handle must not be freed.
  HMODULE library = GetModuleHandleW(L"kvgs.dll");
  ASSERT_TRUE(library);
  const std::vector<std::string> table = exportTable(library);
  for (const char* name : kExportNames)
    EXPECT_THAT(table, ::testing::Contains(std::string(name)));
}

// Without a current document every export answers its empty value and writes nothing; with null pointers the
// constant exports answer their constants all the same.
TEST_F(HostExports, AnswerTheirEmptyValuesWithoutADocument) {
  // The test means something only while there is no current document, so a document left over from
  // elsewhere stops it here.
  ASSERT_EQ(CJnSystem::instance()->documentManager()->curDocument(), nullptr);
  const Exports e = exports();
  // Sevens as markers: an export that wrote a result despite answering false would most likely
  // change their sum, 4 * 7 = 28, which is checked after both calls that take them.
  int a = 7, b = 7, c = 7, d = 7;
  double lens = 3.5;
  EXPECT_EQ(e.get<decltype(&kvgsGetCurrentGsManager)>("kvgsGetCurrentGsManager")(), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetGsManager)>("kvgsGetGsManager")(nullptr), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetGsView)>("kvgsGetGsView")(0, true), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetCurrentKvGsView)>("kvgsGetCurrentKvGsView")(2), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetCurrent3dKvGsView)>("kvgsGetCurrent3dKvGsView")(2), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsObtainKvGsView)>("kvgsObtainKvGsView")(2, KvGsKernelDescriptor()), nullptr);
  EXPECT_FALSE(e.get<decltype(&kvgsGetDisplayInfo)>("kvgsGetDisplayInfo")(a, b, c, d));
  EXPECT_FALSE(e.get<decltype(&kvgsGetViewportInfo)>("kvgsGetViewportInfo")(2, a, b, c, d));
  EXPECT_EQ(a + b + c + d, 28) << "nothing written";
  EXPECT_FALSE(e.get<decltype(&kvgsGetLensLength)>("kvgsGetLensLength")(2, lens));
  EXPECT_EQ(lens, 3.5);
  EXPECT_FALSE(e.get<decltype(&kvgsSetLensLength)>("kvgsSetLensLength")(2, lens));
  EXPECT_FALSE(e.get<decltype(&kvgsGetViewParameters)>("kvgsGetViewParameters")(2, nullptr));
  EXPECT_EQ(e.get<decltype(&kvgiGetTransientManager)>("kvgiGetTransientManager")(), nullptr);
  e.get<decltype(&kvgiSetTransientManager)>("kvgiSetTransientManager")(nullptr);
  EXPECT_FALSE(e.get<decltype(&kvgsAddDrawHook)>("kvgsAddDrawHook")(nullptr, countingHook));
  EXPECT_FALSE(e.get<decltype(&kvgsRemoveDrawHook)>("kvgsRemoveDrawHook")(nullptr, countingHook));
  // One whole pixel for a 1 by 1 image, so that the refusal below cannot come from missing pixels
  // or an empty size.
  const uint32_t pixel = 0xFF0000FF;
  EXPECT_FALSE(e.get<decltype(&kvgsDisplayImage)>("kvgsDisplayImage")(2, 0, 0, 1, 1, &pixel, 0));
  EXPECT_EQ(e.get<decltype(&kvgsGetScreenShot)>("kvgsGetScreenShot")(2), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgiContextHostFlags)>("kvgiContextHostFlags")(nullptr), 0u);

  // The constants.
  EXPECT_FALSE(e.get<decltype(&kvgsSetViewParameters)>("kvgsSetViewParameters")(2, nullptr, true, true));
  EXPECT_FALSE(e.get<decltype(&kvgsGetOrthoViewParameters)>("kvgsGetOrthoViewParameters")(2, 1, nullptr, nullptr));
  EXPECT_FALSE(e.get<decltype(&kvgsSetView2D)>("kvgsSetView2D")(2));
  EXPECT_FALSE(e.get<decltype(&kvgsRemoveAnonymousGraphics)>("kvgsRemoveAnonymousGraphics")(2));
  EXPECT_FALSE(e.get<decltype(&kvgsSetCustomUpdateMethod)>("kvgsSetCustomUpdateMethod")(nullptr));
  EXPECT_FALSE(e.get<decltype(&kvgsDrawableCached)>("kvgsDrawableCached")(nullptr));
  EXPECT_FALSE(e.get<decltype(&kvgsDrawableErased)>("kvgsDrawableErased")(nullptr));
  EXPECT_FALSE(e.get<decltype(&kvgsDrawableModified)>("kvgsDrawableModified")(nullptr));
  EXPECT_FALSE(e.get<decltype(&kvgsGetActiveGraphicsKernels)>("kvgsGetActiveGraphicsKernels")(nullptr, nullptr));
  // This name is overloaded, so decltype(&name) could not choose one. The signature is written out
  // instead: the kernel overload is found under the plain name, the database overload under its
  // linker name.
  EXPECT_FALSE(
      e.get<bool (*)(KvGsGraphicsKernel*, KvGsModel**, int*)>("kvgsGetActiveModels")(nullptr, nullptr, nullptr));
  EXPECT_FALSE(e.get<bool (*)(KvDbDatabase*, KvGsModel**, int*)>(
      "_Z19kvgsGetActiveModelsP12KvDbDatabasePP9KvGsModelPi")(nullptr, nullptr, nullptr));
  // Overloaded as well: the plain name leads to the form with drawing mode and two ints, the
  // linker name to the form with kernel and database.
  EXPECT_EQ(e.get<KvGsModel* (*)(KvGiTransientDrawingMode, int, int)>("kvgsGetGsModel")(KvGiTransientDrawingMode::kMain,
                                                                                        0, 2),
            nullptr);
  EXPECT_EQ(e.get<KvGsModel* (*)(KvGsGraphicsKernel*, KvDbDatabase*)>(
                "_Z14kvgsGetGsModelP18KvGsGraphicsKernelP12KvDbDatabase")(nullptr, nullptr),
            nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetGsHighlightModel)>("kvgsGetGsHighlightModel")(nullptr), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsCreate2DViewLimitManager)>("kvgsCreate2DViewLimitManager")(2), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetHighlightColor)>("kvgsGetHighlightColor")(), 0u);
  EXPECT_EQ(e.get<decltype(&kvgsGetHighlightLinePattern)>("kvgsGetHighlightLinePattern")(), 0u);
  EXPECT_EQ(e.get<decltype(&kvgsGetHighlightLineWeight)>("kvgsGetHighlightLineWeight")(), 0u);
  EXPECT_EQ(e.get<decltype(&kvgsGetHighlightStyle)>("kvgsGetHighlightStyle")(), 0u);
  // From here on the exports return nothing to compare. The test shows that they are found and
  // that calls with null pointers or without a drawing come back.
  e.get<decltype(&kvgsSetGsModel)>("kvgsSetGsModel")(KvGiTransientDrawingMode::kMain, 0, 2, nullptr);
  e.get<decltype(&kvgsSetGsHighlightModel)>("kvgsSetGsHighlightModel")(nullptr, nullptr);
  e.get<decltype(&kvgsSetHighlightColor)>("kvgsSetHighlightColor")(1);
  e.get<decltype(&kvgsSetHighlightLinePattern)>("kvgsSetHighlightLinePattern")(1);
  e.get<decltype(&kvgsSetHighlightLineWeight)>("kvgsSetHighlightLineWeight")(1);
  e.get<decltype(&kvgsSetHighlightStyle)>("kvgsSetHighlightStyle")(1);
  e.get<decltype(&kvgsSetViewportRenderFlag)>("kvgsSetViewportRenderFlag")(2);
  e.get<decltype(&kvgsRedrawShortTermGraphics)>("kvgsRedrawShortTermGraphics")(2);
  e.get<decltype(&kvgsWriteViewToUndoController)>("kvgsWriteViewToUndoController")(2);
  e.get<decltype(&kvgsDestroy2DViewLimitManager)>("kvgsDestroy2DViewLimitManager")(nullptr);
  e.get<decltype(&kvgsSetLineWeightDisplay)>("kvgsSetLineWeightDisplay")(nullptr, true);
}

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;

// Adds a window of kWidth by kHeight and a drawing of the plan in it, seen from above and already
// drawn once, so that tests start from a finished picture.
class ExportsOnAWindow : public HostExports {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HostExports::SetUp());
    // The window comes first because the drawing is built on it; TearDown lets them go in the
    // opposite order.
    window = std::make_unique<KvHostWindow>(kWidth, kHeight);
    drawing = std::make_unique<KvHostDrawing>(scene.database.get(), *window);
    surface = &drawing->surface();
    KvGsView* view = surface->activeView();
    ASSERT_TRUE(view);
    // The view fills the whole window, so pixel positions in the view and in the window are the
    // same and the viewport's size can be compared with kWidth and kHeight.
    view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    kvhostSetTopView(*view, *scene.database, kWidth, kHeight);
    surface->regenAll(false);
    surface->updateImmediately();
    // Taken from the surface and not assumed. Tests use this number plus 40 as one that no
    // viewport has.
    viewport = surface->activeViewportNumber();
  }
  void TearDown() override {
    // The drawing goes before its window, and both go before the base class releases the scene
    // whose database the drawing shows. Either may still be null when SetUp stopped early.
    drawing.reset();
    window.reset();
    HostExports::TearDown();
  }
  Pixels windowPixels() const {
    // Waiting messages are handled before the copy, so that a pending paint is not left to change
    // the window afterwards.
    KvHostWindow::pumpMessages();
    return grab(window->dc(), kWidth, kHeight);
  }

  std::unique_ptr<KvHostWindow> window;
  std::unique_ptr<KvHostDrawing> drawing;
  // Belongs to the drawing. Once the drawing is reset or replaced this pointer is stale, and a
  // test must ask the new drawing for its surface.
  IKvixDrawingSurface* surface = nullptr;
  int viewport = -1;
};

TEST_F(ExportsOnAWindow, AnswerForTheCurrentDocumentsWindow) {
  const Exports e = exports();
  KvGsManager* manager = e.get<decltype(&kvgsGetCurrentGsManager)>("kvgsGetCurrentGsManager")();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetGsManager)>("kvgsGetGsManager")(nullptr), manager);
  // An address that is no view's: 16 lies in the lowest part of the address space, which Windows
  // leaves unmapped. The null answer shows that the pointer is looked up and not followed, which
  // would crash.
  EXPECT_EQ(e.get<decltype(&kvgsGetGsManager)>("kvgsGetGsManager")(reinterpret_cast<CJnView*>(16)), nullptr);

  KvGsView* view = surface->activeView();
  for (auto get :
       {e.get<KvGsView* (*)(int)>("kvgsGetCurrentKvGsView"), e.get<KvGsView* (*)(int)>("kvgsGetCurrent3dKvGsView")})
    EXPECT_EQ(get(viewport), view);
  EXPECT_EQ(e.get<decltype(&kvgsGetGsView)>("kvgsGetGsView")(viewport, false), view);
  EXPECT_EQ(e.get<decltype(&kvgsGetGsView)>("kvgsGetGsView")(viewport + 40, false), nullptr);
  EXPECT_EQ(e.get<decltype(&kvgsGetScreenShot)>("kvgsGetScreenShot")(viewport), nullptr);

  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  ASSERT_TRUE(e.get<decltype(&kvgsGetViewportInfo)>("kvgsGetViewportInfo")(viewport, minX, minY, maxX, maxY));
  // The absolute difference, since the test leaves open which corner comes first, for instance
  // with y counted downwards.
  EXPECT_EQ(std::abs(maxX - minX), kWidth);
  EXPECT_EQ(std::abs(maxY - minY), kHeight);
  int width = 0, height = 0, perUnitX = 0, perUnitY = 0;
  ASSERT_TRUE(e.get<decltype(&kvgsGetDisplayInfo)>("kvgsGetDisplayInfo")(width, height, perUnitX, perUnitY));
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  // The plan is some 3500 drawing units wide in a 400-pixel window: fewer than one pixel per unit.
  EXPECT_EQ(perUnitX, 0);

  double lens = 0;
  ASSERT_TRUE(e.get<decltype(&kvgsGetLensLength)>("kvgsGetLensLength")(viewport, lens));
  EXPECT_EQ(lens, view->lensLength());
  // Set through the export but read from the view itself, so the check does not depend on the
  // matching get export.
  ASSERT_TRUE(e.get<decltype(&kvgsSetLensLength)>("kvgsSetLensLength")(viewport, 85.0));
  EXPECT_EQ(view->lensLength(), 85.0);

  EXPECT_EQ(e.get<decltype(&kvgiGetTransientManager)>("kvgiGetTransientManager")(), surface->transientManager());
  EXPECT_NE(surface->transientManager(), nullptr);
  e.get<decltype(&kvgiSetTransientManager)>("kvgiSetTransientManager")(nullptr);
  EXPECT_NE(surface->transientManager(), nullptr) << "the surface keeps its own";
}

TEST_F(ExportsOnAWindow, DrawHooksAreCalledAfterEachViewIsDrawn) {
  const Exports e = exports();
  auto add = e.get<decltype(&kvgsAddDrawHook)>("kvgsAddDrawHook");
  auto remove = e.get<decltype(&kvgsRemoveDrawHook)>("kvgsRemoveDrawHook");
  EXPECT_FALSE(add(nullptr, nullptr));
  ASSERT_TRUE(add(nullptr, countingHook));
  // A null document stands for the current one: the hook added with null above is found again
  // under the current document's own pointer and refused.
  EXPECT_FALSE(add(CJnSystem::instance()->documentManager()->curDocument(), countingHook)) << "added once";
  g_hookCalls = 0;
  // Marks the whole surface as needing a redraw, so that the update that follows really draws the
  // view and reaches the hook.
  surface->invalidateRect(nullptr);
  surface->updateImmediately();
  EXPECT_EQ(g_hookCalls, 1);
  EXPECT_TRUE(remove(nullptr, countingHook));
  EXPECT_FALSE(remove(nullptr, countingHook));
  surface->invalidateRect(nullptr);
  surface->updateImmediately();
  // Still 1 from the redraw before: the count is not set back, so a call of the removed hook would
  // make it 2.
  EXPECT_EQ(g_hookCalls, 1);
}

TEST_F(ExportsOnAWindow, EveryRedrawDrawsEachTransientOnceUntilItIsErased) {
  KvGiTransientManager* manager = exports().get<decltype(&kvgiGetTransientManager)>("kvgiGetTransientManager")();
  ASSERT_TRUE(manager);
  CountingDrawable everywhere, listed, elsewhere;
  // The viewport lists for addTransient. An empty list means every viewport, one with the window's
  // own number means this one, and one with a number nobody has must keep the transient from being
  // drawn.
  const uint32_t own[] = {uint32_t(viewport)};
  const uint32_t other[] = {uint32_t(viewport + 40)};
  ASSERT_TRUE(manager->addTransient(&everywhere, KvGiTransientDrawingMode::kMain, 0, {}));
  ASSERT_TRUE(manager->addTransient(&listed, KvGiTransientDrawingMode::kSprite, 0, own));
  ASSERT_TRUE(manager->addTransient(&elsewhere, KvGiTransientDrawingMode::kDirectTopmost, 0, other));
  // Two rounds, because one could not tell a transient that stays from one that is dropped after
  // its first drawing.
  for (int redraw = 1; redraw <= 2; ++redraw) {
    // The third counter is left alone on purpose: it has to stay at 0 through both redraws.
    everywhere.draws = listed.draws = 0;
    surface->invalidateRect(nullptr);
    surface->updateImmediately();
    EXPECT_EQ(everywhere.draws, 1) << "redraw " << redraw;
    EXPECT_EQ(listed.draws, 1) << "redraw " << redraw;
    EXPECT_EQ(elsewhere.draws, 0) << "redraw " << redraw;
  }
  // An empty list also erases a transient that was added for particular viewports. The drawables
  // are locals of this test while the manager lives until TearDown, so they have to be taken out
  // before the test ends.
  ASSERT_TRUE(manager->eraseTransient(&everywhere, {}));
  ASSERT_TRUE(manager->eraseTransient(&listed, {}));
  ASSERT_TRUE(manager->eraseTransient(&elsewhere, {}));
  everywhere.draws = listed.draws = 0;
  surface->invalidateRect(nullptr);
  surface->updateImmediately();
  EXPECT_EQ(everywhere.draws + listed.draws, 0);
}

TEST_F(ExportsOnAWindow, ADisplayedImageShowsOnePixelPerDevicePixelUntilALayoutSwitch) {
  auto display = exports().get<decltype(&kvgsDisplayImage)>("kvgsDisplayImage");
  const Pixels before = windowPixels();
  EXPECT_FALSE(display(viewport, 0, 0, 4, 4, nullptr, 0));
  // The pixels are real and large enough here, so only the viewport number can be the cause of the
  // refusal.
  EXPECT_FALSE(display(viewport + 40, 0, 0, 4, 4, before.bgr.data(), 0)) << "no such viewport";
  EXPECT_TRUE(display(viewport, 0, 0, 0, 7, before.bgr.data(), 0)) << "an empty image";
  // Rows of two colours: 20 wide, 10 high, the top five yellow, the lower five cyan.
  constexpr int32_t kX = 30, kY = 40, kW = 20, kH = 10;
  std::vector<uint32_t> pixels(kW * kH);
  for (int32_t row = 0; row < kH; ++row)
    for (int32_t column = 0; column < kW; ++column)
      pixels[size_t(row) * kW + column] = row < kH / 2 ? 0xFFFFFF00u : 0xFF00FFFFu;
  // The pixels are 0xAARRGGBB with the top row first, and kX, kY is the image's top left corner
  // counted from the window's top left.
  ASSERT_TRUE(display(viewport, kX, kY, kW, kH, pixels.data(), 0));
  surface->updateImmediately();
  const Pixels shown = windowPixels();
  for (int32_t row = 0; row < kH; ++row)
    for (int32_t column = 0; column < kW; ++column)
      ASSERT_EQ(shown.at(kX + column, kY + row), row < kH / 2 ? 0xFFFF00u : 0x00FFFFu) << column << "," << row;
  // Around it the picture is the drawing's.
  for (int32_t column = kX - 2; column < kX + kW + 2; ++column) {
    // The image covers rows 40 to 49. Rows 38 and 51 are compared, which leaves one row free on
    // either side, over columns 28 to 51, two more than the image at each end.
    EXPECT_EQ(shown.at(column, kY - 2), before.at(column, kY - 2));
    EXPECT_EQ(shown.at(column, kY + kH + 1), before.at(column, kY + kH + 1));
  }
  // The surface drops the images it owns when it is refreshed as a whole (as before a layout switch).
  surface->refresh();
  const Pixels after = windowPixels();
  EXPECT_EQ(after.at(kX, kY), before.at(kX, kY));
}

TEST_F(ExportsOnAWindow, ACopyOfTheScreenHoldsWhatTheWindowShows) {
  const Pixels shown = windowPixels();
  // A width and height of 0 ask for the full size of the window.
  KvSmartPtr<KvGiRasterImage> whole(surface->copyScreenToImage(0, 0, 0, 0), kKvRxObjAttach);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->pixelWidth(), uint32_t(kWidth));
  EXPECT_EQ(whole->pixelHeight(), uint32_t(kHeight));
  EXPECT_EQ(whole->colorDepth(), 24u);
  // Compares the raw buffers, padding included; at 400 pixels a row is exactly 1200 bytes and has
  // none.
  EXPECT_EQ(imagePixels(*whole).bgr, shown.bgr);
  // Rectangles that reach past the window's edges keep the part inside, copied from where it lies.
  struct Case {
    int32_t x, y, width, height;
    int32_t left, top, expectedWidth, expectedHeight;
  };
  // A size of 0 means the window's size before clipping, so at x = -10 the first case keeps 400 -
  // 10 = 390 columns. The second covers columns -10 to 49 and keeps 0 to 49, 50 wide. The third
  // starts at 370, 280 and has 30 by 20 pixels left.
  const Case cases[] = {
      {-10, 0, 0, 0, 0, 0, kWidth - 10, kHeight},
      {-10, 20, 60, 50, 0, 20, 50, 50},
      {kWidth - 30, kHeight - 20, 100, 100, kWidth - 30, kHeight - 20, 30, 20},
  };
  for (const Case& c : cases) {
    KvSmartPtr<KvGiRasterImage> part(surface->copyScreenToImage(c.x, c.y, c.width, c.height), kKvRxObjAttach);
    ASSERT_TRUE(part) << c.x << "," << c.y;
    ASSERT_EQ(part->pixelWidth(), uint32_t(c.expectedWidth));
    ASSERT_EQ(part->pixelHeight(), uint32_t(c.expectedHeight));
    const Pixels cut = imagePixels(*part);
    for (int32_t y = 0; y < c.expectedHeight; ++y)
      for (int32_t x = 0; x < c.expectedWidth; ++x)
        ASSERT_EQ(cut.at(x, y), shown.at(c.left + x, c.top + y)) << x << "," << y;
  }
  EXPECT_EQ(surface->copyScreenToImage(0, 0, 1, 40), nullptr) << "narrower than two pixels";
  EXPECT_EQ(surface->copyScreenToImage(kWidth + 5, 0, 10, 10), nullptr) << "outside";
}

TEST_F(ExportsOnAWindow, ARenderedImageIsTheLayoutAtAnotherSizeAndTheWindowStaysAsItWas) {
  const Pixels before = windowPixels();
  // The client rectangle and the background colour are noted before rendering, because an image of
  // another size needs both to be as they were afterwards.
  const KvGsDCRect client = surface->getClientRect();
  const uint32_t background = surface->device()->getBackgroundColor();
  auto descriptor =
      KvGiRasterImageDesc::createObject(2 * kWidth, 2 * kHeight, KvGiRasterImage::tagPixelFormatInfo::bgr24());
  KvSmartPtr<KvGiRasterImage> image(surface->renderLayoutImage(descriptor.get(), background, nullptr), kKvRxObjAttach);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), uint32_t(2 * kWidth));
  EXPECT_EQ(image->pixelHeight(), uint32_t(2 * kHeight));
  EXPECT_EQ(surface->getClientRect(), client);
  EXPECT_EQ(surface->device()->getBackgroundColor(), background);
  EXPECT_GT(sharedFraction(windowPixels(), before), 0.999) << "the window is drawn again as it was";
  const Pixels rendered = imagePixels(*image);

  // The same layout drawn by a window of the image's size.
  drawing.reset();
  // The drawing is already gone when its window is replaced. From here the fixture's surface
  // pointer is stale, so the rest of the test goes through drawing->surface().
  window = std::make_unique<KvHostWindow>(2 * kWidth, 2 * kHeight);
  drawing = std::make_unique<KvHostDrawing>(scene.database.get(), *window);
  KvGsView* view = drawing->surface().activeView();
  view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
  // The same steps as in SetUp at twice the size. The camera and viewport must match the first
  // drawing's, or the two pictures could not be compared.
  kvhostSetTopView(*view, *scene.database, 2 * kWidth, 2 * kHeight);
  drawing->surface().regenAll(false);
  drawing->surface().updateImmediately();
  KvHostWindow::pumpMessages();
  // Calls grab directly, since windowPixels would read just the top left 400 by 300 pixels of this
  // larger window.
  const Pixels large = grab(window->dc(), 2 * kWidth, 2 * kHeight);
  // A looser bound than for the restored window, as two separate drawings are compared: of 800 *
  // 600 = 480000 pixels, fewer than 14400 may differ.
  EXPECT_GT(sharedFraction(rendered, large), 0.97);

  // An image without width has no pixels to draw, and both ways of making a picture answer null
  // for it.
  auto tiny = KvGiRasterImageDesc::createObject(0, 10, KvGiRasterImage::tagPixelFormatInfo::bgr24());
  EXPECT_EQ(drawing->surface().renderLayoutImage(tiny.get(), background, nullptr), nullptr);
  EXPECT_EQ(drawing->surface().snapshotImage(tiny.get()), nullptr);
}

TEST_F(ExportsOnAWindow, ARenderedImageOfARegionIsZoomedToItAndPaintedOutsideIt) {
  const Pixels before = windowPixels();
  // A narrow upright strip of the plan's middle: zoomed to its height, the image shows the background beside it.
  const KvGePoint3d low = scene.database->extmin(), high = scene.database->extmax();
  const KvGeVector3d size = high - low;
  // The lower corner followed by the upper one, three doubles each: the middle tenth of the plan's
  // width and the middle half of its height. The region holds a pointer to this array, so it must
  // live until the image is rendered.
  const double strip[] = {low.x + 0.45 * size.x, low.y + 0.25 * size.y, 0,
                          low.x + 0.55 * size.x, low.y + 0.75 * size.y, 0};
  KvGsImageRegion region;
  region.kind = KvGsImageRegion::kWorldExtents;
  region.data = strip;
  auto descriptor = KvGiRasterImageDesc::createObject(kWidth, kHeight, KvGiRasterImage::tagPixelFormatInfo::bgr24());
  KvSmartPtr<KvGiRasterImage> image(surface->renderLayoutImage(descriptor.get(), 0xFFFFFF, &region), kKvRxObjAttach);
  ASSERT_TRUE(image);
  const Pixels zoomed = imagePixels(*image);
  // The strip spans some 80 pixels about the middle; the quarters beside it show nothing but the background.
  int64_t beside = 0, inside = 0;
  // Counts pixels that are not background: in columns 0 to 99 and, mirrored, 300 to 399, where
  // there must be none, and in columns 180 to 219, well inside the strip.
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth / 4; ++x)
      beside += (zoomed.at(x, y) != 0xFFFFFFu) + (zoomed.at(kWidth - 1 - x, y) != 0xFFFFFFu);
    for (int32_t x = kWidth / 2 - 20; x < kWidth / 2 + 20; ++x)
      inside += zoomed.at(x, y) != 0xFFFFFFu;
  }
  EXPECT_EQ(beside, 0);
  EXPECT_GT(inside, 100) << "the strip's entities are drawn";
  EXPECT_GT(sharedFraction(windowPixels(), before), 0.999) << "the view's camera is put back";
}

TEST_F(ExportsOnAWindow, ASnapshotStatesTheDepthItHas) {
  for (const auto& format :
       {KvGiRasterImage::tagPixelFormatInfo::bgr24(), KvGiRasterImage::tagPixelFormatInfo::bgra32()}) {
    auto descriptor = KvGiRasterImageDesc::createObject(kWidth, kHeight, format);
    KvSmartPtr<KvGiRasterImage> image(surface->snapshotImage(descriptor.get()), kKvRxObjAttach);
    ASSERT_TRUE(image);
    // The depth is stated in two places, as a number and in the pixel format, and both must follow
    // the format that was asked for.
    EXPECT_EQ(image->colorDepth(), uint32_t(format.bitsPerPixel));
    EXPECT_EQ(image->pixelFormat().bitsPerPixel, format.bitsPerPixel);
  }
}

// The plan's sheet: the exports reach its views by number, and an image of it at another size puts every view's
// clip region and the window's picture back.
TEST_F(HostExports, OnASheetReachItsViewsAndAnImagePutsTheClipRegionsBack) {
  // The layout is chosen before the drawing is built, so that its surface starts out on the sheet.
  // That is why this test makes its own window and does not use ExportsOnAWindow.
  ASSERT_EQ(scene.database->layoutManager()->setCurrentLayout(L"Sheet"), Kvix::eOk);
  // As locals the two are destroyed in reverse order, the drawing before its window, just as
  // TearDown does in the other fixture.
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(scene.database.get(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  ASSERT_TRUE(surface.overallView()) << "the sheet is drawn by a paper-space layout";
  surface.regenAll(false);
  surface.updateImmediately();
  KvHostWindow::pumpMessages();
  const Pixels before = grab(window.dc(), kWidth, kHeight);

  auto getView = exports().get<decltype(&kvgsGetGsView)>("kvgsGetGsView");
  const int number = surface.activeViewportNumber();
  EXPECT_EQ(getView(number, false), surface.viewForViewportNumber(number));
  EXPECT_NE(getView(number, false), nullptr);

  struct Clip {
    KvGsView* view;
    std::vector<int> counts;
    std::vector<KvGePoint2d> points;
  };
  std::vector<Clip> clips;
  KvGsDevice* device = surface.device();
  for (int i = 0; i < device->numViews(); ++i) {
    // The view pointer is kept with its clip region, so the second reading asks the same view
    // again whatever its place in the device's list.
    Clip clip{device->viewAt(i), {}, {}};
    clip.view->viewportClipRegion(clip.counts, clip.points);
    clips.push_back(std::move(clip));
  }
  ASSERT_GE(clips.size(), 2u) << "the sheet and its viewport";
  auto descriptor =
      KvGiRasterImageDesc::createObject(2 * kWidth, 2 * kHeight, KvGiRasterImage::tagPixelFormatInfo::bgr24());
  KvSmartPtr<KvGiRasterImage> image(surface.renderLayoutImage(descriptor.get(), 0xFFFFFF, nullptr), kKvRxObjAttach);
  ASSERT_TRUE(image);
  for (const Clip& clip : clips) {
    std::vector<int> counts;
    std::vector<KvGePoint2d> points;
    clip.view->viewportClipRegion(counts, points);
    EXPECT_EQ(counts, clip.counts);
    // An ASSERT, because the loop below indexes both lists and needs them equally long. The points
    // are then compared within a tolerance, not bit by bit.
    ASSERT_EQ(points.size(), clip.points.size());
    for (size_t k = 0; k < points.size(); ++k)
      EXPECT_TRUE(points[k].isEqualTo(clip.points[k])) << k;
  }
  KvHostWindow::pumpMessages();
  EXPECT_GT(sharedFraction(grab(window.dc(), kWidth, kHeight), before), 0.999);
  // The image holds the white paper somewhere.
  const Pixels rendered = imagePixels(*image);
  int64_t white = 0;
  for (int32_t y = 0; y < rendered.height; ++y)
    for (int32_t x = 0; x < rendered.width; ++x)
      white += rendered.at(x, y) == 0xFFFFFF;
  // At 800 by 600 this asks for more than 48000 white pixels, far more than lines or text on the
  // sheet would give.
  EXPECT_GT(white, int64_t(rendered.width) * rendered.height / 10);
}

}  // namespace
