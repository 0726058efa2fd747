// A table: a grid of cells below and to the right of its top-left corner, with a text in each cell, drawn as its
// grid lines and the cell texts (each at the left of its cell, centred in the row's height).
#pragma once

#include <string>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbTable : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbTable);

  KvGePoint3d position() const { return m_position; }
  const std::vector<double>& columnWidths() const { return m_columns; }
  const std::vector<double>& rowHeights() const { return m_rows; }
  // eInvalidInput for no columns or rows, or a size that is not positive and finite.
  Kvix::ErrorStatus setGrid(const KvGePoint3d& topLeft, std::vector<double> columnWidths,
                            std::vector<double> rowHeights);
  // The text of a cell; eInvalidIndex outside the grid.
  Kvix::ErrorStatus setTextString(uint32_t row, uint32_t column, std::wstring text);
  std::wstring textString(uint32_t row, uint32_t column) const;
  double textHeight() const { return m_textHeight; }
  Kvix::ErrorStatus setTextHeight(double height);
  KvDbObjectId textStyle() const { return m_styleId; }
  Kvix::ErrorStatus setTextStyle(const KvDbObjectId& style);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  double totalWidth() const;
  double totalHeight() const;

  KvGePoint3d m_position;
  std::vector<double> m_columns;
  std::vector<double> m_rows;
  std::vector<std::wstring> m_cells;  // row by row
  double m_textHeight = 2.5;
  KvDbObjectId m_styleId;
};
