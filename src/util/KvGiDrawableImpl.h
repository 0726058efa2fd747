// The base of the module's own drawables (transient graphics, decorations, images). At construction it gives the
// drawable an accessory that carries its link to a cache node of a graphics model; when the drawable goes while
// still linked, the accessory takes the node out of its model, so that no model keeps a node of a gone drawable.
#pragma once

#include "kvbase/gi/KvGiDrawable.h"

class KvGiDrawableImplAccessory : public KvGiDrawableAccessory {
 public:
  ~KvGiDrawableImplAccessory() override;
};

class KvGiDrawableImpl : public KvGiDrawable {
 public:
  // Transient: no database and no id.
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  KvGiDrawableImpl();
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;
};
