// Block references: a block definition placed at a point with a scale and a rotation, together with the attributes
// that the reference owns; and the array of references (rows and columns of the same block).
#pragma once

#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeScale3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbAttribute;

class KvDbBlockReference : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockReference);

  KvDbObjectId blockTableRecord() const { return m_blockId; }
  Kvix::ErrorStatus setBlockTableRecord(const KvDbObjectId& block);
  KvGePoint3d position() const { return m_position; }
  Kvix::ErrorStatus setPosition(const KvGePoint3d& position);
  KvGeScale3d scaleFactors() const { return m_scale; }
  // eInvalidInput for a zero or non-finite factor.
  Kvix::ErrorStatus setScaleFactors(const KvGeScale3d& scale);
  // Radians about the z axis.
  double rotation() const { return m_rotation; }
  Kvix::ErrorStatus setRotation(double rotation);

  // Block coordinates to the reference's space: the block's base point to the position, then scaled and rotated.
  KvGeMatrix3d blockTransform() const;

  // Attributes, drawn in the reference's space after the block. The reference must be in a database; the
  // attribute joins it, owned by the reference. eNotApplicable for a reference outside a database.
  Kvix::ErrorStatus appendAttribute(KvDbObjectId& attributeId, KvDbAttribute* attribute);
  const std::vector<KvDbObjectId>& attributeIds() const { return m_attributes; }

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  // The entity's traits; a reference is a compound drawable, whose entities on other layers show when its own
  // layer is off.
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  // Draws the block's entities through the transform (attribute definitions are not drawn). Answers true when
  // the regeneration was aborted.
  bool drawBlock(KvGiWorldDraw* worldDraw, const KvGeMatrix3d& transform) const;
  // The extents of the block's entities through the transform, added to extents.
  void addBlockExtents(KvGeExtents3d& extents, const KvGeMatrix3d& transform) const;
  bool drawAttributes(KvGiWorldDraw* worldDraw) const;
  void addAttributeExtents(KvGeExtents3d& extents) const;

 private:
  KvDbObjectId m_blockId;
  KvGePoint3d m_position;
  KvGeScale3d m_scale;
  double m_rotation = 0.0;
  std::vector<KvDbObjectId> m_attributes;
};

using KvDbBlockReferencePtr = KvSmartPtr<KvDbBlockReference>;

// A rectangular array of one block: columns along the reference's rotated x axis, rows along its y axis, the
// spacings in the reference's space (not scaled).
class KvDbMInsertBlock : public KvDbBlockReference {
 public:
  KVRX_DECLARE_MEMBERS(KvDbMInsertBlock);

  uint16_t columns() const { return m_columns; }
  uint16_t rows() const { return m_rows; }
  double columnSpacing() const { return m_columnSpacing; }
  double rowSpacing() const { return m_rowSpacing; }
  // eInvalidInput for 0 columns or rows or a non-finite spacing.
  Kvix::ErrorStatus setArray(uint16_t columns, uint16_t rows, double columnSpacing, double rowSpacing);
  // The transform of the copy in the given column and row.
  KvGeMatrix3d cellTransform(uint16_t column, uint16_t row) const;

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGeMatrix3d cellOffset(uint16_t column, uint16_t row) const;

  uint16_t m_columns = 1;
  uint16_t m_rows = 1;
  double m_columnSpacing = 0.0;
  double m_rowSpacing = 0.0;
};
