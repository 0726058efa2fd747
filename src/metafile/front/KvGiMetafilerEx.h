// The metafile front of a classic view: it decides at every view vectorization which metafiler records the view's
// entities (the optimized two-dimensional one or the three-dimensional one, each created once and kept, so that a
// view switching between 2D and 3D work keeps both writers), connects the view's vectorizer output to that
// metafiler while an entity is recorded and to a world-to-eye transform node otherwise, and keeps the stack of
// block transforms that the view's metafile-transform operations push and pop.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/KvGiXform.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/base/KvMfMetafilerBase.h"
#include "metafile/base/KvMfViewAccess.h"
#include "metafile/front/KvGiMetafileTransformStack.h"
#include "registration/KvGsClassCache.h"

class KvGiConveyorInput;
class KvGiConveyorOutput;
class KvGiTextStyle;

// What the front needs of the view it serves, beyond what a metafiler asks.
class KvGiMetafilerExView : public KvMfViewAccess {
 public:
  // 0 for two-dimensional work (the optimized 2D metafiler), non-zero when the view needs 3D.
  virtual int32_t frontMetafileKind() const = 0;
  virtual KvGeMatrix3d frontWorldToEye() const = 0;
  virtual KvGeMatrix3d frontEyeToWorld() const = 0;
  // The vectorizer's output (world coordinates) and the input of the view's geometry conveyor (eye coordinates).
  virtual KvGiConveyorOutput& vectorizerOutput() = 0;
  virtual KvGiConveyorInput& geometryConveyorInput() = 0;
  virtual void setVectorizerEyeToOutput(const KvGeMatrix3d& transform) = 0;
  // Whether the view's device runs its geometry update (regeneration without drawing).
  virtual bool deviceUpdatesGeometry() const = 0;
};

class KvGiMetafilerEx : public KvRxObject {
 public:
  KVGS_DECLARE_MEMBERS(KvGiMetafilerEx);
  KvGiMetafilerEx();
  ~KvGiMetafilerEx() override;

  // The writers' class names, created by name on first need.
  static constexpr const wchar_t* kOpt2dClass = L"KvMfMetafilerOpt2d";
  static constexpr const wchar_t* k3dClass = L"KvMfMetafiler3d";
  // Whether a writer for the view's metafile kind can be made (its class is registered).
  static bool canCreateMetafiler(int32_t metafileKind);

  // Makes the writer for the view's metafile kind current (null when its class cannot be created).
  void chooseMetafiler(KvGiMetafilerExView& view);
  // At the start of a view vectorization: false when this pass records no metafiles. Otherwise the writer is
  // chosen and attached to the view, and the vectorizer's output leads through the front's world-to-eye node into
  // the view's conveyor.
  bool setupForView(KvGiMetafilerExView& view, bool useMetafiles);
  // Reconnects the vectorizer's output to the world-to-eye node after a recording (only while connected to the
  // writer) and puts the current world-to-eye matrix into the stack base.
  void updateTransform(KvGiMetafilerExView& view);
  // Connects the vectorizer's output straight to the current writer's input for a recording; once per connection.
  void connectForRecording(KvGiMetafilerExView& view, const KvGiDeviation* deviation);
  // At the end of a view vectorization: the writer is detached and the connections undone.
  void endForView(KvGiMetafilerExView& view);

  KvMfMetafilerBase* current() const { return m_current.get(); }
  void releaseCurrent();
  bool isConnected() const { return m_connected; }
  bool updatesGeometry() const { return m_updateGeometry; }
  bool hasStack() const { return m_hasStack; }
  KvGiXform& xform() { return m_xform; }
  // The writers once made (null before).
  KvMfMetafilerBase* opt2dMetafiler() const { return m_opt2d.get(); }
  KvMfMetafilerBase* metafiler3d() const { return m_mf3d.get(); }

  // The metafile transform stack of block transforms. A push or pop whose flags carry kSkipStack changes nothing.
  static constexpr uint32_t kSkipStack = 0x2;
  void pushMetafileTransform(const KvGeMatrix3d& matrix, uint32_t flags);
  void popMetafileTransform(uint32_t flags);
  // The top pushed matrix, or the identity when nothing is pushed.
  const KvGeMatrix3d& metafileTransform() const { return m_stack.top(); }
  void setTransformForMetafileGeometry(const KvGeMatrix3d& matrix) { m_stack.setBase(matrix); }
  const KvGeMatrix3d& transformForMetafileGeometry() const { return m_stack.top(); }
  const KvGiMetafileTransformStack& transformStack() const { return m_stack; }

  // TrueType text notifications, passed to the current writer's processor.
  void beginTtfText(const KvGiTextStyle& style, bool deviceText);
  void endTtfText();

 private:
  KvMfMetafilerBase* writerFor(int32_t metafileKind);

  bool m_connected = false;
  KvSmartPtr<KvMfMetafilerBase> m_current;
  bool m_hasStack = true;
  KvGiMetafileTransformStack m_stack;
  KvGiXform m_xform;
  bool m_updateGeometry = false;
  KvSmartPtr<KvMfMetafilerBase> m_opt2d;
  KvSmartPtr<KvMfMetafilerBase> m_mf3d;
};

KvRxObject* createKvGiMetafilerEx();
