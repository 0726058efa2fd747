// A shader window device (or bitmap device) of 80 x 50 pixels on a recording rendition, with renderer views, for
// the tests of the device's update cycle, views, materials and snapshots.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registration/KvGsClassRegistration.h"
#include "renderer/device/KvBaseTrVecView.h"
#include "renderer/device/KvBitmapTrVecDevice.h"
#include "support/renderer/RecordingRendition.h"

template <class Device, class Rendition = RecordingRendition>
struct TrDeviceFixture : ::testing::Test {
  static void SetUpTestSuite() {
    // The parents are described by the base library on first use; the registration needs them.
    KvGsBaseDevice::desc();
    KvGsBaseVectorizeView::desc();
    kvgsRegisterClasses(rows());
  }
  static void TearDownTestSuite() { kvgsDeleteClasses(rows()); }
  static std::span<const KvGsClassRow> rows() {
    static const KvGsClassRow table[] = {kvgsClassRow<KvGsBaseTrDevice, KvGsBaseDevice>(),
                                         kvgsClassRow<KvGsBaseTrView, KvGsBaseVectorizeView>(),
                                         kvgsClassRow<KvBaseTrVecView, KvGsBaseTrView>()};
    return table;
  }

  TrDeviceFixture() {
    device->onSize(KvGsDCRect(0, 80, 50, 0));
    device->setRendition(rendition.get());
    rendition->clear();
  }

  KvBaseTrVecView* addView() {
    KvSmartPtr<KvBaseTrVecView> view = KvRxObjectImpl<KvBaseTrVecView>::createObject();
    device->add(view.get());
    views.push_back(view);
    return view.get();
  }

  // The calls of the rendition that the test looks at, in order.
  std::vector<std::string> callsAmong(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const std::string& call : rendition->calls())
      if (std::find(names.begin(), names.end(), call) != names.end())
        out.push_back(call);
    return out;
  }

  // The device is a runtime object twice over (device and property set); it is held through its device face.
  Device* device = new KvRxObjectImpl<Device>();
  KvSmartPtr<KvGsBaseTrDevice> holder{static_cast<KvGsBaseTrDevice*>(device), kKvRxObjAttach};
  KvSmartPtr<Rendition> rendition = KvRxObjectImpl<Rendition>::createObject();
  std::vector<KvSmartPtr<KvBaseTrVecView>> views;
};
