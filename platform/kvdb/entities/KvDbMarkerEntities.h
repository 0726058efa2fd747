// Entities that stand in a drawing without geometry of their own in world draw: the begin and end markers of a
// block definition's entity list, and the drawing's cameras and lights (the graphics system shows lights by their
// kind, not by primitives). The graphics system tells them apart by class.
#pragma once

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbBlockBegin : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockBegin);

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
};

class KvDbBlockEnd : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockEnd);

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
};

// A named view's camera: its position and target.
class KvDbCamera : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbCamera);

  KvGePoint3d position() const { return m_position; }
  KvGePoint3d target() const { return m_target; }
  Kvix::ErrorStatus setView(const KvGePoint3d& position, const KvGePoint3d& target);

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }

 private:
  KvGePoint3d m_position{0.0, 0.0, 1.0};
  KvGePoint3d m_target;
};

// A light of the drawing: point, spot or distant, at a position.
class KvDbLight : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLight);

  enum class Kind { kPoint, kSpot, kDistant };
  Kind kind() const { return m_kind; }
  KvGePoint3d position() const { return m_position; }
  Kvix::ErrorStatus set(Kind kind, const KvGePoint3d& position);

  KvGiDrawableType drawableType() const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }

 private:
  Kind m_kind = Kind::kPoint;
  KvGePoint3d m_position;
};
