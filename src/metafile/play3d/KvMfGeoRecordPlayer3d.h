// The player through which cached three-dimensional records reach the device on redraw. It hands records the
// geometry to replay into: the device's current output geometry itself, or, while a block or view transform is in
// force, a transform node in front of it. When the view's own conveyor leads from eye coordinates to the output
// (clipping, projection, the screen transform), the transform node maps the world-space records into eye
// coordinates and feeds that conveyor, so that played records take the path that directly drawn geometry takes.
// It also keeps the model-to-device matrix with which records judge their size on screen, and answers the output's
// state (fast display modes, pen width) for the records' shortcuts.
//
// What the player asks of its target is KvMfPlayTarget3d.h's.
#pragma once

#include <cstdint>
#include <memory>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/KvGiXform.h"
#include "metafile/players/KvMfGeoRecordPlayer.h"

class KvGiConveyorContext;
class KvGsView;

class KvMfGeoRecordPlayer3d : public KvMfGeoRecordPlayer {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoRecordPlayer3d);
  static KvRxObject* pseudoConstructor();
  KvMfGeoRecordPlayer3d();
  ~KvMfGeoRecordPlayer3d() override;

  // Traits forwarded to the target.
  void setEntityColor(const KvCmEntityColor& color) override;
  void setLineWeight(KvGiLineWeight lineWeight) override;
  void setTransparency(const KvCmTransparency& transparency) override;
  void setPlotStyle(const KvPsPlotStyleData& plotStyle) override {}
  void setOutputTraits(const KvGiSubEntityTraitsData& traits) override {}
  // Whether the target's highlighting is switched on; false without a target.
  bool targetHighlighted() const override;
  // Points the transform node at the target, or at the empty geometry without one.
  void connectTarget() override;

  // The output geometry (not owned), null when detached.
  KvGiConveyorGeometry* target() const { return m_target; }
  void setTarget(KvGiConveyorGeometry* target) { m_target = target; }
  const KvGsView* view() const { return m_view; }
  void setView(const KvGsView* view) { m_view = view; }
  // The block transform of the metafile transform stack and the view's extra output transform.
  void setBlockTransform(const KvGeMatrix3d& transform, bool inUse);
  void setViewTransform(const KvGeMatrix3d& transform, bool inUse);
  bool isBlockTransformInUse() const { return m_blockInUse; }
  bool isViewTransformInUse() const { return m_viewInUse; }
  // Sets the transform node from the transforms in use and the model-to-device matrix from the view.
  void recomputeTransform();
  // Feeds the view's conveyor (its eye-coordinate input, null: none) through the transform node, which then maps
  // world to eye coordinates. The view's extra output transform is then the conveyor's to apply.
  void routeThroughView(KvGiConveyorInput* eyeInput, const KvGeMatrix3d& worldToEye);
  bool isRoutedThroughView() const { return m_viewInput != nullptr; }
  void setModelToDevice(const KvGeMatrix3d& matrix) { m_modelToDevice = matrix; }
  const KvGeMatrix3d& modelToDevice() const { return m_modelToDevice; }
  const KvGiXform& transformNode() const { return *m_transform; }

  // What records replay into: the transform node while a transform is in use, else the target; null without a
  // target. The draw context is the target's.
  KvGiConveyorGeometry* entryGeometry() const;
  KvGiConveyorContext* targetDrawContext() const;

  // The target's state for the records' shortcuts; all false (pen width 0) without a target.
  virtual bool isRealtimeDisplay() const;
  // The second fast display mode: the device draws a drag.
  virtual bool isFastDisplay() const;
  // Owner-drawn objects are skipped while it is set.
  virtual bool isFastDraw() const;
  virtual int32_t targetPenWidth() const;

 private:
  KvGiConveyorGeometry* m_target = nullptr;
  const KvGsView* m_view = nullptr;
  bool m_blockInUse = false;
  KvGeMatrix3d m_blockTransform;
  bool m_viewInUse = false;
  KvGeMatrix3d m_viewTransform;
  KvGeMatrix3d m_modelToDevice;
  std::unique_ptr<KvGiXform> m_transform;
  KvGiConveyorInput* m_viewInput = nullptr;
  KvGeMatrix3d m_worldToEye;
};
