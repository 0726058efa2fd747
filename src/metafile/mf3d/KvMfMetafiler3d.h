// The metafiler that a vectorize view uses when it needs three-dimensional metafiles: it records entities through
// its three-dimensional geometry processor into KvMfGeoContainer3d containers and plays them through its record
// player into the device's current output geometry, through a transform node while a block or view transform is in
// force. In select mode its record selector replays the records into the select processor.
#pragma once

#include <memory>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/base/KvMfMetafilerBase.h"

class KvMfGeometryProcessor3d;
class KvMfGeoRecordPlayer3d;
class KvMfGeoRecordSelector3d;

class KvMfMetafiler3d : public KvMfMetafilerBase {
 public:
  KVGS_DECLARE_MEMBERS(KvMfMetafiler3d);
  static KvRxObject* pseudoConstructor();
  KvMfMetafiler3d();
  ~KvMfMetafiler3d() override;

  int32_t metafilerKind() const override { return k3d; }
  // A new empty container made through its runtime class; null when the class is not registered.
  KvSmartPtr<KvMfGeometryContainer> newContainer() override;
  // Gives the processor the view's draw context and deviation, and the player the view with no transform.
  void attachView(KvMfViewAccess* view) override;
  void detachView() override;
  // Playback goes to the current output geometry of the view's device, through the view's extra output transform
  // when it has one switched on.
  void setPlayTarget(KvMfViewAccess* view) override;
  // A block transform (kind kBlockTransform) pushed (depth above 0) or popped (the complement of the depth left)
  // on the metafile transform stack: playback goes through it while the stack is not empty. Other kinds change
  // nothing.
  void setModelTransform(const KvGeMatrix3d& matrix, uint32_t kind, int32_t depth) override;
  // Select mode: the record selector begins against the view and the processor, and ends with it.
  void beginSelect(KvMfViewAccess* view, KvGiSelectProc* selectProc) override;
  void endSelect() override;
  // Without a transform in use the polyline goes straight to the output with its colour and lineweight; with one,
  // through the transform node.
  void drawPolylineDirect(const KvGePoint3d* points, int32_t count, const KvCmEntityColor& color,
                          KvGiLineWeight lineWeight) override;

  static constexpr uint32_t kBlockTransform = 1;

  KvMfGeoRecordPlayer3d* player() const { return m_player.get(); }
  KvMfGeometryProcessor3d* processor3d() const { return m_processor.get(); }
  KvMfGeoRecordSelector3d* recordSelector() const { return m_selector.get(); }

 private:
  std::unique_ptr<KvMfGeometryProcessor3d> m_processor;
  KvSmartPtr<KvMfGeoRecordPlayer3d> m_player;
  KvSmartPtr<KvMfGeoRecordSelector3d> m_selector;
};
