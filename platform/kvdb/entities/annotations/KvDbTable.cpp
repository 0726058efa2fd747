/*
 * Keeps a grid of column widths, row heights and cell texts, and draws it downwards and to the
 * right from m_position. setGrid comes first: it sizes the three arrays together, and until then
 * the table has no bounds, draws nothing and refuses cell texts. The cells lie in one array, row
 * by row, so the cell setter, getter and drawing share the index row * columns + column. Texts are
 * neither wrapped nor clipped to their cells.
 */
#include "kvdb/entities/annotations/KvDbTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"

KVRX_DEFINE_MEMBERS(KvDbTable, KvDbEntity, nullptr)

namespace {

// The gap between a cell's left edge and its text, as a multiple of the text height.
constexpr double kCellMargin = 0.4;

bool isPositive(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

Kvix::ErrorStatus KvDbTable::setGrid(const KvGePoint3d& topLeft, std::vector<double> columnWidths,
                                     std::vector<double> rowHeights) {
  assertWriteEnabled();
  // Everything is checked before the first assignment, so a refused grid leaves the old one and
  // its texts in place.
  if (columnWidths.empty() || rowHeights.empty() ||
      !std::all_of(columnWidths.begin(), columnWidths.end(), isPositive) ||
      !std::all_of(rowHeights.begin(), rowHeights.end(), isPositive))
    return Kvix::eInvalidInput;
  m_position = topLeft;
  m_columns = std::move(columnWidths);
  m_rows = std::move(rowHeights);
  // Even a grid of the same size starts with empty cells, so texts have to be set after the grid.
  m_cells.assign(m_columns.size() * m_rows.size(), std::wstring());
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbTable::setTextString(uint32_t row, uint32_t column, std::wstring text) {
  assertWriteEnabled();
  if (row >= m_rows.size() || column >= m_columns.size())
    return Kvix::eInvalidIndex;
  // With 3 columns, row 1 and column 2 give index 1 * 3 + 2 = 5. The check above tests both
  // numbers, since a column of 3 would otherwise land in the next row.
  m_cells[row * m_columns.size() + column] = std::move(text);
  return Kvix::eOk;
}

std::wstring KvDbTable::textString(uint32_t row, uint32_t column) const {
  // Outside the grid the answer is the same empty string as for an empty cell.
  if (row >= m_rows.size() || column >= m_columns.size())
    return {};
  return m_cells[row * m_columns.size() + column];
}

Kvix::ErrorStatus KvDbTable::setTextHeight(double height) {
  assertWriteEnabled();
  if (!isPositive(height))
    return Kvix::eInvalidInput;
  m_textHeight = height;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbTable::setTextStyle(const KvDbObjectId& style) {
  assertWriteEnabled();
  m_styleId = style;
  return Kvix::eOk;
}

double KvDbTable::totalWidth() const { return std::accumulate(m_columns.begin(), m_columns.end(), 0.0); }

double KvDbTable::totalHeight() const { return std::accumulate(m_rows.begin(), m_rows.end(), 0.0); }

bool KvDbTable::bounds(KvGeExtents3d& extents) const {
  if (m_columns.empty())
    return false;
  // The position is the top-left corner, so the lower corner takes the height off y and the upper
  // one adds the width to x.
  extents.set(m_position - KvGeVector3d(0.0, totalHeight(), 0.0), m_position + KvGeVector3d(totalWidth(), 0.0, 0.0));
  return true;
}

bool KvDbTable::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_columns.empty())
    return true;
  KvGiWorldGeometry& geometry = worldDraw->geometry();
  const double width = totalWidth();
  const double height = totalHeight();
  const KvGePoint3d& p = m_position;
  double y = p.y;
  // One line more than there are rows: heights 10 and 5 from y = 100 give lines at 100, 90 and 85.
  for (size_t r = 0; r <= m_rows.size(); ++r) {
    const KvGePoint3d line[2] = {KvGePoint3d(p.x, y, p.z), KvGePoint3d(p.x + width, y, p.z)};
    geometry.polyline(2, line);
    if (r < m_rows.size())
      y -= m_rows[r];
  }
  double x = p.x;
  for (size_t c = 0; c <= m_columns.size(); ++c) {
    const KvGePoint3d line[2] = {KvGePoint3d(x, p.y, p.z), KvGePoint3d(x, p.y - height, p.z)};
    geometry.polyline(2, line);
    if (c < m_columns.size())
      x += m_columns[c];
  }
  const KvGiTextStyle style = KvDbTextDrawing::giStyle(m_styleId, m_textHeight, 1.0);
  double top = p.y;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    double left = p.x;
    for (size_t c = 0; c < m_columns.size(); ++c) {
      const std::wstring& text = m_cells[r * m_columns.size() + c];
      if (!text.empty()) {
        // Centres the text height in the row. For a row of 10 and a text of 2.5 the base line lies
        // 6.25 below the row's top, which leaves 3.75 above and below the text.
        const KvGePoint3d start(left + kCellMargin * m_textHeight, top - (m_rows[r] + m_textHeight) / 2.0, p.z);
        if (geometry.text(start, KvGeVector3d::kZAxis, KvGeVector3d::kXAxis, text.c_str(),
                          static_cast<int32_t>(text.size()), false, style))
          return true;
      }
      left += m_columns[c];
    }
    top -= m_rows[r];
  }
  return true;
}
