// Annotation scaling as protocol extensions of object classes: whether an object scales with the annotation scale of
// the viewport that shows it, and whether such an object keeps its orientation to the paper. The host attaches them
// to the classes it makes annotative; an object whose class has none is neither.
#pragma once

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxObject.h"

class KvDbObject;

class KvDbAnnotativeObjectPE : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbAnnotativeObjectPE);
  virtual bool annotative(const KvDbObject* object) const { return false; }

  // The extension of an object's class, or null.
  static const KvDbAnnotativeObjectPE* of(const KvDbObject* object);
};

class KvDbPaperOrientationPE : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPaperOrientationPE);
  virtual bool paperOrientation(const KvDbObject* object) const { return false; }

  static const KvDbPaperOrientationPE* of(const KvDbObject* object);
};
