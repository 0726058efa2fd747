// The base of the module's metafilers (the optimized two-dimensional and the three-dimensional one). A metafiler
// serves one view: attached to it, it records entities into containers through its geometry processor (it is the
// conveyor node the view's vectorizer output is connected to while recording), plays cached containers through its
// record player into the device, and in select mode hands them to its record selector.
//
// States: detached -> attached (attachView) -> playing (setPlayTarget) or selecting (beginSelect .. endSelect) ->
// detached (detachView). Recording (beginRecording .. endRecording) happens while attached; playCached refuses to
// play while recording.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/base/KvMfConveyorNode.h"
#include "metafile/base/KvMfGeometryContainer.h"

class KvCmEntityColor;
class KvGePoint3d;
class KvGeVector3d;
class KvGiSelectProc;
class KvGiSubEntityTraitsData;
class KvMfMetafilerOpt2d;
class KvMfViewAccess;
class KvPsPlotStyleData;

class KvMfMetafilerBase : public KvMfConveyorNode {
 public:
  KVGS_DECLARE_MEMBERS(KvMfMetafilerBase);
  explicit KvMfMetafilerBase(KvMfGeometryProcessor* processor) : KvMfConveyorNode(processor) {}

  enum Kind : int32_t { kOpt2d = 0, k3d = 1 };
  virtual int32_t metafilerKind() const = 0;
  // This metafiler as the optimized two-dimensional one, null for the others: each played container asks, and a
  // class check across the modules would cost more than the playback of a short entity.
  virtual KvMfMetafilerOpt2d* asOpt2d() { return nullptr; }
  // A new empty container of this metafiler's kind; null when its class cannot be created.
  virtual KvSmartPtr<KvMfGeometryContainer> newContainer() = 0;
  // The processor's mode.
  virtual void setMode(int32_t mode);
  virtual int32_t mode() const;

  // Plays a cached container for the view whose vectorization draws it (null: no view), or in select mode hands it
  // to the record selector. While recording, or when called from inside a playback, it does nothing and answers
  // isRecording(). Neither this nor isRecording is meant to be overridden: every hit of a pick plays here, and the
  // calls are direct.
  bool playCached(KvMfGeometryContainer* container, KvMfViewAccess* view);
  // In select mode: false when it is certain that playCached would report no hit of the container and change
  // nothing (KvMfGeometryContainer::maySelect); true in every other case.
  bool maySelectCached(KvMfGeometryContainer* container);
  virtual void beginRecording(KvMfGeometryContainer* container);
  virtual void endRecording(KvMfGeometryContainer* container);
  bool isRecording() const;
  // The traits of the geometry that follows, handed on to the processor unchanged.
  virtual bool setPendingTraits(uint32_t changedFlags, const KvGiSubEntityTraitsData* traits,
                                const KvGiSubEntityTraitsData* blockTraits, const KvPsPlotStyleData* plotStyle,
                                const KvGeVector3d* fillPlaneNormal = nullptr);

  virtual void attachView(KvMfViewAccess* view);
  virtual void detachView();
  // Points playback at the current output of the view's device.
  virtual void setPlayTarget(KvMfViewAccess* view) {}
  // Select mode: cached containers are hit-tested by the record selector against the processor's selection.
  virtual void beginSelect(KvMfViewAccess* view, KvGiSelectProc* selectProc);
  virtual void endSelect();
  // The matrix that maps recorded coordinates to world coordinates.
  virtual KvGeMatrix3d metafileMatrix() const { return KvGeMatrix3d::kIdentity; }
  // A block transform pushed or popped on the metafile transform stack: the new top matrix, the push flags and the
  // stack depth; a pop passes the bitwise complement of the remaining depth (so -1 is a pop back to no transform).
  virtual void setModelTransform(const KvGeMatrix3d& matrix, uint32_t kind, int32_t depth) {}
  // Draws (or, in select mode, hit-tests) a polyline that is not recorded, with its own colour and lineweight.
  virtual void drawPolylineDirect(const KvGePoint3d* points, int32_t count, const KvCmEntityColor& color,
                                  KvGiLineWeight lineWeight) {}

  bool isSelectMode() const { return m_selectMode; }
  bool isBusy() const { return m_busy; }
  // The attached view, or in select mode the view being picked in.
  KvMfViewAccess* target() const { return m_target; }

 protected:
  void setSelectMode(bool on) { m_selectMode = on; }
  void setBusy(bool on) { m_busy = on; }
  bool& busyFlag() { return m_busy; }
  void setTarget(KvMfViewAccess* target) { m_target = target; }

 private:
  bool m_selectMode = false;
  bool m_busy = false;
  KvMfViewAccess* m_target = nullptr;
};
