// A test of a drawing surface on a real window, with the module loaded in-process: SetUp calls openSurface, which
// loads the module, opens a document and attaches a new surface to a shown window of its own; TearDown lets all of
// them go again in the opposite order.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "surface/KvGsDrawingSurface.h"
#include "views/KvGsVisualView.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvgs/KvgsExports.h"
#include "layouts/KvGsLayout.h"

class KvGsSurfaceFixture : public ::testing::Test {
 protected:
  // The module the entry point is loaded as.
  class LoadingModule : public KvRxModule {
   public:
    void* moduleHandle() const override { return const_cast<LoadingModule*>(this); }
  };

  // Call through ASSERT_NO_FATAL_FAILURE: a failed step stops the set-up.
  void openSurface(const wchar_t* title, int width, int height) {
    kvrxSetLoadingModule(&m_loadingModule);
    ASSERT_EQ(kvrxEntryPoint(static_cast<uint32_t>(KvRxAppMessage::kLoad)), 0u);
    kvrxSetLoadingModule(nullptr);
    document = CJnSystem::instance()->documentManager()->openDocument();
    window = CreateWindowExW(0, L"STATIC", title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(window);
    surface = new KvGsDrawingSurface(nullptr, false);
    surface->attachWindow(window, document->database());
    ASSERT_TRUE(surface->hasLayout());
  }

  void TearDown() override {
    if (surface) {
      surface->detach();
      surface->release();
    }
    if (window)
      DestroyWindow(window);
    CJnSystem::instance()->resetHostParts();
    kvrxEntryPoint(static_cast<uint32_t>(KvRxAppMessage::kUnload));
  }

  // The module's class creator makes no window view yet: the tiled view of model space is added as the drawing
  // database would add it, over the whole window, looking straight down at target across 20 x 15 drawing units,
  // and made active.
  void addTiledView(const KvGePoint3d& target) {
    KvGsLayoutHelper* helper = surface->currentLayout()->helper();
    KvSmartPtr<KvGsVisualView> view = KvRxObjectImpl<KvGsVisualView>::createObject();
    view->init(kvrxCast<KvGsBaseVectorizeDevice>(surface->device()), nullptr, false);
    ASSERT_TRUE(helper->add(view.get()));
    view->setUserGiContext(helper->userGiContext());
    view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(1, 1));
    view->setView(target + KvGeVector3d(0, 0, 10), target, KvGeVector3d(0, 1, 0), 20, 15);
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId());
    view->add(space.get(), helper->gsModel());
    space->close();
    helper->makeViewActive(view.get());
  }

  CJnDocument* document = nullptr;
  HWND window = nullptr;
  KvGsDrawingSurface* surface = nullptr;

 private:
  LoadingModule m_loadingModule;
};
