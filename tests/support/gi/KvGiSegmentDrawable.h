// A transient drawable that draws one segment as a world polyline: nothing of the database (the null id) and no
// attributes.
#pragma once

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"

class KvGiSegmentDrawable : public KvGiDrawable {
 public:
  KvGiSegmentDrawable(const KvGePoint3d& from, const KvGePoint3d& to) : m_points{from, to} {}
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    draw->geometry().polyline(2, m_points, nullptr, kKvGiNoMarker);
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  KvGePoint3d m_points[2];
};
