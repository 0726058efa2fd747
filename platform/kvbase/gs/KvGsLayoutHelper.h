// Layout helpers: the object that the drawing database's view set-up answers for a layout. A helper wraps the
// layout's device (every device operation is passed on to it), holds the layout's graphics model and active view, and
// remembers the layout it was made for. The model-space helper's views show viewport records; the paper-space helper
// adds the overall view of the sheet and a second special view beside one view per viewport entity.
#pragma once

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGsBaseModel;

class KvGsLayoutHelper : public KvGsDevice {
 public:
  KVRX_DECLARE_MEMBERS(KvGsLayoutHelper);
  // The helper wraps the device without owning it; the model it owns.
  KvGsLayoutHelper(KvGsDevice* device, KvGiObjectId layoutId, KvSmartPtr<KvGsModel> model);
  ~KvGsLayoutHelper() override;

  KvGsDevice* underlyingDevice() const { return m_device; }
  KvGiObjectId layoutId() const { return m_layoutId; }
  KvGsModel* gsModel() const { return m_model.get(); }
  virtual bool isModelSpace() const = 0;

  KvGsView* activeView() const { return m_activeView; }
  // Makes a view of the device the active one; false for a view that is not the device's.
  virtual bool makeViewActive(KvGsView* view);
  // Lets go of the layout's picture: the device draws every view again at its next update, from the graphics that
  // the model keeps (views, nodes and recorded graphics stay).
  virtual void releaseCache();
  // Whether the helper vetoes an update right now (while it is being set up); the base never does.
  virtual bool isUpdateVetoed() const { return false; }

  // KvGsDevice, passed on to the wrapped device.
  KvSmartPtr<KvRxDictionary> properties() override;
  void invalidate() override;
  void invalidate(const KvGsDCRect& screenRect) override;
  bool isValid() const override;
  void update(KvGsDCRect* updatedRect = nullptr) override;
  void onSize(const KvGsDCRect& outputRect) override;
  void onSize(const KvGsDCRectDouble& outputRect) override;
  KvGsView* createView(const KvGsClientViewInfo* info = nullptr, bool enableLayerVisibilityPerView = false) override;
  KvGsModel* createModel() override;
  bool add(KvGsView* view) override;
  void insertView(int index, KvGsView* view) override;
  bool erase(KvGsView* view) override;
  bool eraseView(int index) override;
  void eraseAll() override;
  int numViews() const override;
  KvGsView* viewAt(int index) const override;
  bool setBackgroundColor(uint32_t color) override;
  uint32_t getBackgroundColor() const override;
  void setLogicalPalette(const uint32_t* palette, int count) override;
  const uint32_t* getLogicalPalette(int& count) const override;
  void setUserGiContext(KvGiContext* context) override;
  KvGiContext* userGiContext() const override;

 protected:
  // Chooses a new active view when the active one goes away.
  void forgetView(KvGsView* view);

  KvGsDevice* m_device;
  KvGiObjectId m_layoutId;
  KvSmartPtr<KvGsModel> m_model;
  KvGsView* m_activeView = nullptr;
};

class KvGsModelLayoutHelper : public KvGsLayoutHelper {
 public:
  KVRX_DECLARE_MEMBERS(KvGsModelLayoutHelper);
  using KvGsLayoutHelper::KvGsLayoutHelper;
  bool isModelSpace() const override { return true; }

  // What the device pixel (x, y) of the window lies on: kSplitter when it lies on the border between two tiled
  // views (within kSplitterReach pixels of both), where the border can be dragged and no drawing cursor shows;
  // kInView otherwise.
  enum PointKind : int32_t { kInView = 0, kSplitter = 1 };
  static constexpr int32_t kSplitterReach = 2;
  virtual int32_t pointQuery(int32_t x, int32_t y) const;
};

class KvGsPaperLayoutHelper : public KvGsLayoutHelper {
 public:
  KVRX_DECLARE_MEMBERS(KvGsPaperLayoutHelper);
  using KvGsLayoutHelper::KvGsLayoutHelper;
  bool isModelSpace() const override { return false; }

  // The view of the whole sheet, drawn first and under every viewport view.
  KvGsView* overallView() const { return m_overallView; }
  void setOverallView(KvGsView* view) { m_overallView = view; }
  // The second special view (the viewport being worked in while a viewport is maximised); null when none.
  KvGsView* innerView() const { return m_innerView; }
  void setInnerView(KvGsView* view) { m_innerView = view; }
  // The view that shows a viewport entity, found by its id in the views' client information; null when none.
  KvGsView* viewForViewport(KvGiObjectId viewportId) const;

  bool erase(KvGsView* view) override;
  bool eraseView(int index) override;
  void eraseAll() override;

 private:
  KvGsView* m_overallView = nullptr;
  KvGsView* m_innerView = nullptr;
};
