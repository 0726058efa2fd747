// A draw-order device with renderer views, models of the base library and plain drawables, for the tests of the
// draw-order layer and the renderer views.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "registration/KvGsClassRegistration.h"
#include "renderer/device/KvBaseTrVecView.h"
#include "renderer/device/KvDrawOrderBaseDevice.h"
#include "util/KvGiDrawableImpl.h"

class TestShape : public KvGiDrawableImpl {
 public:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

// A drawable with a database identity.
class TestPersistentShape : public TestShape {
 public:
  explicit TestPersistentShape(uintptr_t id) : m_id(reinterpret_cast<KvGiObjectId>(id)) {}
  bool isPersistent() const override { return true; }
  KvGiObjectId id() const override { return m_id; }

 private:
  KvGiObjectId m_id;
};

// Counts the reactors its views register.
class TestModel : public KvGsBaseModel {
 public:
  void addModelReactor(KvGsModelReactor* reactor) override {
    ++attached;
    KvGsBaseModel::addModelReactor(reactor);
  }
  void removeModelReactor(KvGsModelReactor* reactor) override {
    ++detached;
    KvGsBaseModel::removeModelReactor(reactor);
  }
  int attached = 0;
  int detached = 0;
};

// A renderer view that records the splices it would hand to the rendition and the steps the device runs.
class RecordingView : public KvBaseTrVecView {
 public:
  struct Splice {
    int overlay;
    uint32_t position;
    uint32_t removed;
    uint32_t inserted;
    bool operator==(const Splice&) const = default;
  };
  void onOverlayItemsSpliced(int overlay, uint32_t position, uint32_t removed, const uint64_t*,
                             uint32_t inserted) override {
    splices.push_back({overlay, position, removed, inserted});
  }
  void syncOverlayEntries() override {
    ++syncs;
    KvBaseTrVecView::syncOverlayEntries();
  }
  void updateDrawOrder() override { ++drawOrderSteps; }

  // Gives every entry of an overlay one item, as the renderer view's draw-order step does, and clears the marks.
  void commitItems(int overlay) {
    DrawOrderOverlayData* data = drawOrderData(overlay);
    data->items.clear();
    for (DrawOrderEntry& entry : data->entries) {
      entry.start = static_cast<uint32_t>(data->items.size());
      entry.count = 1;
      entry.mark = kMarkClean;
      data->items.push_back(data->items.size() + 100);
    }
    data->inSync = true;
  }

  std::vector<Splice> splices;
  int syncs = 0;
  int drawOrderSteps = 0;
};

template <class T, class... Args>
KvSmartPtr<T> makeObject(Args&&... args) {
  return KvRxObjectImpl<T>::createObject(std::forward<Args>(args)...);
}

struct DrawOrderFixture : ::testing::Test {
  static void SetUpTestSuite() { kvgsRegisterClasses(rows()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(rows()); }
  static std::span<const KvGsClassRow> rows() {
    static const KvGsClassRow table[] = {kvgsClassRow<KvGsBaseTrDevice, KvGsBaseDevice>(),
                                         kvgsClassRow<KvGsBaseTrView, KvGsBaseVectorizeView>()};
    return table;
  }

  KvSmartPtr<RecordingView> addView() {
    KvSmartPtr<RecordingView> view = makeObject<RecordingView>();
    EXPECT_TRUE(device->add(view.get()));
    return view;
  }
  // A root drawable whose node is a container with one recorded child in the view.
  KvSmartPtr<TestShape> addContainer(RecordingView& view, TestModel& onModel) {
    KvSmartPtr<TestShape> root = makeObject<TestShape>();
    view.add(root.get(), &onModel);
    KvGsContainerNode* container = onModel.containerNode(root.get(), true);
    KvSmartPtr<TestShape> child = makeObject<TestShape>();
    children.push_back(child);
    KvGsEntityNode* node = onModel.entityNode(child.get(), true);
    container->append(node);
    container->setChildrenUpToDate(true);
    const uint32_t localId = view.localViewportId(&onModel);
    node->reserveSlots(localId + 1);
    node->setMetafile(localId, nullptr, KvGeExtents3d());
    return root;
  }

  KvSmartPtr<KvDrawOrderBaseDevice> device = makeObject<KvDrawOrderBaseDevice>();
  KvSmartPtr<TestModel> model = makeObject<TestModel>();
  std::vector<KvSmartPtr<TestShape>> children;
};
