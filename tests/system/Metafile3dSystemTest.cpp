// A classic window view doing three-dimensional work (wireframe through the loaded kvgs.dll's window device): each
// entity is recorded once into a three-dimensional metafile, and every redraw plays the metafiles back with exactly
// the pixels that drawing the entities directly gives, on one regeneration thread and on four.
#include <gmock/gmock.h>
#include <windows.h>

#include <vector>

#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvgs/KvixGraphicSystemService.h"
#include "lib/KvHostModules.h"
#include "support/gdi/WindowPixels.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

KvGsBaseModule* classicModule() {
  const auto* service =
      dynamic_cast<const KvixGraphicSystemService*>(kvrxSysRegistry()->at(kKvixGraphicsSystemServiceKey));
  return service ? kvrxCast<KvGsBaseModule>(service->graphicsModule()) : nullptr;
}

template <class T>
KvSmartPtr<T> make() {
  return KvRxObjectImpl<T>::createObject();
}

class Wireframe3dView : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    CJnSystem::instance()->settings()->setRegenThreadCount(1);
    CJnSystem::instance()->settings()->setRegenFlags(0);
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    KvGsBaseModule* classic = classicModule();
    ASSERT_TRUE(classic);
    device = KvSmartPtr<KvGsDevice>(classic->createDevice(), kKvRxObjAttach);
    ASSERT_TRUE(device);
    window = CreateWindowExW(0, L"STATIC", L"3d metafiles", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    dc = GetDC(window);
    put(L"WindowHWND", static_cast<int64_t>(reinterpret_cast<intptr_t>(window)));
    put(L"WindowHDC", static_cast<int64_t>(reinterpret_cast<intptr_t>(dc)));
    const int threads = GetParam();
    put(L"EnableMultithread", threads > 1);
    put(L"MaxRegenThreads", int32_t{threads});
    device->onSize(KvGsDCRect(0, kWidth, kHeight, 0));

    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(space);
    for (const KvDbEntityPtr& entity : entities())
      space->appendKvDbEntity(entity.get());
    model = KvSmartPtr<KvGsModel>(device->createModel(), kKvRxObjAttach);
    view = KvSmartPtr<KvGsView>(classic->createView(), kKvRxObjAttach);
    ASSERT_TRUE(model && view);
    view->add(space.get(), model.get());
    space->close();
    context->setDatabase(database.get());
    device->setUserGiContext(context.get());
    ASSERT_TRUE(device->add(view.get()));
    view->setViewport(KvGsDCRect(0, kWidth, kHeight, 0));
    view->setView(KvGePoint3d(50, 40, 100), KvGePoint3d(50, 40, 0), KvGeVector3d::kYAxis, 120, 90);
    view->setMode(KvGsView::kWireframe);
    baseView = KvGsBaseVectorizeView::safeCast(view.get());
    ASSERT_TRUE(baseView);
  }
  void TearDown() override {
    if (device)
      device->eraseAll();
    view = nullptr;
    model = nullptr;
    device = nullptr;
    if (module)
      module->unload();
    CJnSystem::instance()->resetSettings();
    if (dc)
      ReleaseDC(window, dc);
    if (window)
      DestroyWindow(window);
  }

  // A solid box with coloured faces, a circle, a wide polyline with an arc and a line of text, in colours of their
  // own.
  static std::vector<KvDbEntityPtr> entities() {
    auto box = make<KvDb3dSolid>();
    box->createBox(KvGePoint3d(5, 5, 0), KvGeVector3d(30, 25, 20));
    box->setFaceColor(1, KvCmColor::fromRGB(255, 0, 0));
    box->setColor(KvCmColor::fromRGB(0, 255, 0));
    auto circle = make<KvDbCircle>();
    circle->setCenter(KvGePoint3d(70, 25, 0));
    circle->setRadius(15);
    circle->setColor(KvCmColor::fromRGB(0, 255, 255));
    auto pline = make<KvDbPolyline>();
    pline->setVertices({{{5, 45}}, {{40, 45}, 0.6}, {{60, 70}}});
    pline->setConstantWidth(2.5);
    pline->setColor(KvCmColor::fromRGB(255, 0, 255));
    auto text = make<KvDbText>();
    text->setPosition(KvGePoint3d(55, 55, 0));
    text->setHeight(8);
    text->setTextString(L"Mf 3d");
    text->setColor(KvCmColor::fromRGB(255, 255, 0));
    return {box, circle, pline, text};
  }

  void put(const wchar_t* key, const KvVariant& value) {
    KvSmartPtr<KvRxDictionary> properties = device->properties();
    ASSERT_TRUE(properties && properties->putAt(KvString(key), makeRxVariant(value).get())) << "put refused";
  }
  // Redraws everything and reads the window back.
  std::vector<uint32_t> redraw() {
    // The window paints itself first, so that nothing paints over the device's picture afterwards.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    device->invalidate();
    view->invalidate();
    device->update();
    return kvtestWindowPixels(dc, kWidth, kHeight);
  }
  static size_t colouredPixels(const std::vector<uint32_t>& pixels) {
    size_t n = 0;
    for (uint32_t p : pixels)
      n += p != pixels.front();
    return n;
  }
  static size_t differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      n += a[i] != b[i];
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  }
  // The pixels of a whose colour b has nowhere within two pixels, both ways: curves cached at the view's deviation
  // and text cached as glyph outlines may move an edge by a pixel or two against what the device draws at its own.
  static size_t unmatched(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    constexpr int kNear = 2;
    auto missing = [](const std::vector<uint32_t>& from, const std::vector<uint32_t>& in) {
      size_t n = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          bool found = false;
          for (int dy = -kNear; dy <= kNear && !found; ++dy)
            for (int dx = -kNear; dx <= kNear && !found; ++dx) {
              const int u = x + dx, v = y + dy;
              found = u >= 0 && v >= 0 && u < kWidth && v < kHeight && in[v * kWidth + u] == from[y * kWidth + x];
            }
          n += !found;
        }
      return n;
    };
    return missing(a, b) + missing(b, a);
  }

  std::unique_ptr<KvHostModule> module;
  KvSmartPtr<KvGsDevice> device;
  HWND window = nullptr;
  HDC dc = nullptr;
  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<KvGiContextForDbDatabase> context = KvRxObjectImpl<KvGiContextForDbDatabase>::createObject();
  KvSmartPtr<KvGsModel> model;
  KvSmartPtr<KvGsView> view;
  KvGsBaseVectorizeView* baseView = nullptr;
};

TEST_P(Wireframe3dView, RecordsEachEntityOnceAndPlaysItBackAsDrawnDirectly) {
  const std::vector<uint32_t> first = redraw();
  EXPECT_EQ(baseView->statistics().recorded, 4u);
  EXPECT_EQ(baseView->statistics().played, 4u);
  EXPECT_GT(colouredPixels(first), 500u);

  const std::vector<uint32_t> cached = redraw();
  EXPECT_EQ(baseView->statistics().recorded, 0u);
  EXPECT_EQ(baseView->statistics().played, 4u);
  EXPECT_EQ(differences(first, cached), 0u);

  baseView->setMetafileCacheEnabled(false);
  const std::vector<uint32_t> direct = redraw();
  // Without the cache the view vectorizes model space itself, straight to the window.
  EXPECT_EQ(baseView->statistics().recorded, 0u);
  EXPECT_EQ(baseView->statistics().direct, 1u);
  EXPECT_EQ(unmatched(first, direct), 0u);
  EXPECT_LT(differences(first, direct), colouredPixels(direct) / 20);
}

INSTANTIATE_TEST_SUITE_P(Metafile3d, Wireframe3dView, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Threads";
                         });

}  // namespace
