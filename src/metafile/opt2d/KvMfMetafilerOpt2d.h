// The optimized two-dimensional metafiler: records entities for 2D views into chains of two-dimensional records
// (through its Opt2d geometry processor) and plays them through its record player, mapping world points to pixels
// with the transform chosen from the attached view.
#pragma once

#include <memory>

#include "metafile/base/KvMfMetafilerBase.h"
#include "metafile/base/KvMfTransformSet2d.h"

class KvMfGeoContainerOpt2d;
class KvMfGeometryProcessorOpt2d;
class KvMfGeoRecordPlayerOpt2d;
class KvMfGeoRecordSelectorOpt2d;
class KvddPixelOutput2d;

class KvMfMetafilerOpt2d : public KvMfMetafilerBase {
 public:
  KVGS_DECLARE_MEMBERS(KvMfMetafilerOpt2d);
  KvMfMetafilerOpt2d();
  ~KvMfMetafilerOpt2d() override;

  int32_t metafilerKind() const override { return kOpt2d; }
  KvMfMetafilerOpt2d* asOpt2d() override { return this; }
  KvSmartPtr<KvMfGeometryContainer> newContainer() override;
  void attachView(KvMfViewAccess* view) override;
  void detachView() override;
  void setPlayTarget(KvMfViewAccess* view) override;
  void beginSelect(KvMfViewAccess* view, KvGiSelectProc* selectProc) override;
  void endSelect() override;
  KvGeMatrix3d metafileMatrix() const override { return m_transforms.metafileMatrix; }
  void setModelTransform(const KvGeMatrix3d& matrix, uint32_t kind, int32_t depth) override;
  // Converts with the attached view's fast transform and draws integer pixels straight to the output; nothing while
  // the view keeps no valid fast transform. In select mode the pixels go to the record selector.
  void drawPolylineDirect(const KvGePoint3d* points, int32_t count, const KvCmEntityColor& color,
                          KvGiLineWeight lineWeight) override;

  KvMfGeoRecordPlayerOpt2d* player() const { return m_player.get(); }
  KvMfGeometryProcessorOpt2d* opt2dProcessor() const { return m_processor.get(); }
  // The record selector of select mode; null when its class is not registered.
  KvMfGeoRecordSelectorOpt2d* recordSelector() const { return m_selector.get(); }
  // maySelectCached of a container of this metafiler's own class, answered as the container's maySelect answers it
  // but without the calls through the container's and the metafiler's classes: a pick tries most candidates so.
  bool maySelectOwnCached(const KvMfGeoContainerOpt2d& container);
  // maySelectOwnCached of a container that holds trait records and one line between the two ends
  // (KvMfGeoContainerOpt2d::isOneLine), answered from the ends alone, without reading the container.
  bool maySelectOwnLine(const KvGePoint3d (&ends)[2]);
  // In select mode, right after maySelectOwnLine hit those ends in the entity now selected: selects that entity's
  // container, whose trait records name `marker` for the line (KvMfGeoContainerOpt2d::isOneLine), as playCached
  // would select it, without reading the container. False, with nothing done, when playCached would not take the
  // trial's answer that way; the caller then plays the container.
  bool selectDecidedLine(const KvGePoint3d (&ends)[2], KvGsMarker marker);
  KvMfTransformSet2d& transformSet() { return m_transforms; }
  // An output that setPlayTarget uses in place of the device's (null: the device's again).
  void setFixedOutput(KvddPixelOutput2d* output) { m_fixedOutput = output; }

 private:
  std::unique_ptr<KvMfGeometryProcessorOpt2d> m_processor;
  KvSmartPtr<KvMfGeoRecordPlayerOpt2d> m_player;
  KvSmartPtr<KvMfGeoRecordSelectorOpt2d> m_selector;
  KvMfTransformSet2d m_transforms;
  KvddPixelOutput2d* m_fixedOutput = nullptr;
};

KvRxObject* kvMfCreateMetafilerOpt2d();
