// Text styles: the font (a TrueType file or a stroke font by name) and the height, width factor and obliquing that
// texts of the style use unless they give their own.
#pragma once

#include "kvdb/tables/KvDbSymbolTable.h"

class KvDbTextStyleTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbTextStyleTableRecord);

  // The font file name: a TrueType file ("DejaVuSans.ttf") or a stroke font ("romans").
  const std::wstring& fileName() const { return m_fileName; }
  Kvix::ErrorStatus setFileName(const wchar_t* fileName);
  // Whether the font is a TrueType font (its file name ends in ".ttf", ignoring case).
  bool isTrueType() const;
  // The fixed height; 0 lets each text give its own.
  double textSize() const { return m_textSize; }
  Kvix::ErrorStatus setTextSize(double size);
  double xScale() const { return m_xScale; }
  Kvix::ErrorStatus setXScale(double scale);
  // The obliquing angle in radians.
  double obliquingAngle() const { return m_obliquingAngle; }
  Kvix::ErrorStatus setObliquingAngle(double angle);

 private:
  std::wstring m_fileName = L"DejaVuSans.ttf";
  double m_textSize = 0.0;
  double m_xScale = 1.0;
  double m_obliquingAngle = 0.0;
};

using KvDbTextStyleTableRecordPtr = KvSmartPtr<KvDbTextStyleTableRecord>;

KVDB_DECLARE_SYMBOL_TABLE(KvDbTextStyleTable);
