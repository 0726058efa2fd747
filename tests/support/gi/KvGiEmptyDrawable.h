// A transient drawable as the host makes them: nothing of the database (the null id), no attributes, and nothing to
// draw; what a test looks at is where it is listed and how often it is asked.
#pragma once

#include "kvbase/gi/KvGiDrawable.h"

class KvGiEmptyDrawable : public KvGiDrawable {
 public:
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};
