// The simple curve entities: line, ray, construction line, point, circle and arc. Each keeps its
// geometry in world coordinates and draws it as the one primitive of the graphics interface that matches it, so
// that the graphics system can break and cache it as it sees fit.
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbLine : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLine);
  KvDbLine() = default;
  KvDbLine(const KvGePoint3d& start, const KvGePoint3d& end) : m_start(start), m_end(end) {}

  KvGePoint3d startPoint() const { return m_start; }
  KvGePoint3d endPoint() const { return m_end; }
  Kvix::ErrorStatus setStartPoint(const KvGePoint3d& point);
  Kvix::ErrorStatus setEndPoint(const KvGePoint3d& point);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGePoint3d m_start;
  KvGePoint3d m_end;
};

// The shared part of the ray and the construction line: a base point and a unit direction.
class KvDbBaseAndDirection : public KvDbEntity {
 public:
  KvGePoint3d basePoint() const { return m_base; }
  KvGeVector3d unitDir() const { return m_direction; }
  Kvix::ErrorStatus setBasePoint(const KvGePoint3d& point);
  // The direction is kept as a unit vector; a zero vector is refused with eInvalidInput.
  Kvix::ErrorStatus setUnitDir(const KvGeVector3d& direction);

 protected:
  KvGePoint3d m_base;
  KvGeVector3d m_direction{1.0, 0.0, 0.0};
};

// A half-infinite line from its base point along its direction.
class KvDbRay : public KvDbBaseAndDirection {
 public:
  KVRX_DECLARE_MEMBERS(KvDbRay);

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
};

// An infinite construction line through its base point along its direction.
class KvDbXline : public KvDbBaseAndDirection {
 public:
  KVRX_DECLARE_MEMBERS(KvDbXline);

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
};

class KvDbPoint : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPoint);

  KvGePoint3d position() const { return m_position; }
  Kvix::ErrorStatus setPosition(const KvGePoint3d& point);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGePoint3d m_position;
};

class KvDbCircle : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbCircle);

  KvGePoint3d center() const { return m_center; }
  double radius() const { return m_radius; }
  KvGeVector3d normal() const { return m_normal; }
  Kvix::ErrorStatus setCenter(const KvGePoint3d& center);
  // A radius that is not positive is refused with eInvalidInput.
  Kvix::ErrorStatus setRadius(double radius);
  Kvix::ErrorStatus setNormal(const KvGeVector3d& normal);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGePoint3d m_center;
  double m_radius = 1.0;
  KvGeVector3d m_normal{0.0, 0.0, 1.0};
};

// A circular arc in the plane of its normal, counter-clockwise from the start angle to the end angle (radians,
// measured from the plane's x axis, which is the world x axis for the usual normal (0, 0, 1)).
class KvDbArc : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbArc);

  KvGePoint3d center() const { return m_center; }
  double radius() const { return m_radius; }
  KvGeVector3d normal() const { return m_normal; }
  double startAngle() const { return m_startAngle; }
  double endAngle() const { return m_endAngle; }
  Kvix::ErrorStatus setCenter(const KvGePoint3d& center);
  Kvix::ErrorStatus setRadius(double radius);
  Kvix::ErrorStatus setNormal(const KvGeVector3d& normal);
  Kvix::ErrorStatus setStartAngle(double angle);
  Kvix::ErrorStatus setEndAngle(double angle);
  // The counter-clockwise sweep from start to end, in (0, 2 pi].
  double sweepAngle() const;
  KvGePoint3d startPoint() const;
  KvGePoint3d endPoint() const;

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGePoint3d m_center;
  double m_radius = 1.0;
  KvGeVector3d m_normal{0.0, 0.0, 1.0};
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};
