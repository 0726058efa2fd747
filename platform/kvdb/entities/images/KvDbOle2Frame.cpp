/*
 * Stores the frame's rectangle and caption and leaves the picture to the painter member, which
 * drawing hands to the owner-draw primitive with the corner and two edge vectors. The painter
 * refers back to its frame and reads the caption when it paints.
 */
#include "kvdb/entities/images/KvDbOle2Frame.h"

#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"

KVRX_DEFINE_MEMBERS(KvDbOle2Frame, KvDbEntity, nullptr)

Kvix::ErrorStatus KvDbOle2Frame::setFrame(const KvGePoint3d& position, double width, double height) {
  assertWriteEnabled();
  // Everything is tested before the first assignment, so a rejected call keeps the old frame.
  if (!(std::isfinite(width) && width > 0.0 && std::isfinite(height) && height > 0.0) || !std::isfinite(position.x) ||
      !std::isfinite(position.y) || !std::isfinite(position.z))
    return Kvix::eInvalidInput;
  m_position = position;
  m_width = width;
  m_height = height;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbOle2Frame::setCaption(std::wstring caption) {
  assertWriteEnabled();
  m_caption = std::move(caption);
  return Kvix::eOk;
}

bool KvDbOle2Frame::bounds(KvGeExtents3d& extents) const {
  extents.set(m_position, m_position + KvGeVector3d(m_width, m_height, 0.0));
  return true;
}

bool KvDbOle2Frame::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  worldDraw->geometry().ownerDrawDc(m_position, KvGeVector3d(m_width, 0.0, 0.0), KvGeVector3d(0.0, m_height, 0.0),
                                    &m_painter);
  return true;
}
