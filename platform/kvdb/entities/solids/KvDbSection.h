// A section plane: a line of vertices in plan, swept vertically, that cuts the drawing's solids when its live
// section is on. The graphics model regenerates every view when a live section changes, so the plane remembers
// whether its live section was on before its latest change.
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbSection : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSection);

  const std::vector<KvGePoint3d>& vertices() const { return m_vertices; }
  // eInvalidInput for fewer than 2 points or a non-finite one.
  Kvix::ErrorStatus setVertices(std::vector<KvGePoint3d> vertices);
  bool isLiveSectionEnabled() const { return m_live; }
  Kvix::ErrorStatus enableLiveSection(bool enable);
  // Whether the live section was on before the latest change of the section.
  bool wasLiveSectionEnabled() const { return m_liveBefore; }

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  // The section line through its vertices.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  // Every setter calls it first: the state before the change becomes the remembered one.
  void rememberLiveState() { m_liveBefore = m_live; }

  std::vector<KvGePoint3d> m_vertices;
  bool m_live = false;
  bool m_liveBefore = false;
};

// Whether the section's live section was on before its latest change; false for a null section.
bool kvdbSectionIsLiveSectionEnabledLast(const KvDbSection* section);
