// Linetypes: a repeating pattern of dashes, gaps and dots along a curve, in drawing units.
#pragma once

#include <vector>

#include "kvdb/tables/KvDbSymbolTable.h"

class KvDbLinetypeTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLinetypeTableRecord);

  const std::wstring& comments() const { return m_comments; }
  Kvix::ErrorStatus setComments(const wchar_t* comments);
  // The dash lengths: positive a dash, negative a gap, 0 a dot. An empty pattern is a continuous line.
  const std::vector<double>& dashes() const { return m_dashes; }
  // Refuses (eInvalidInput) a pattern with a non-finite length.
  Kvix::ErrorStatus setDashes(std::vector<double> dashes);
  // The sum of the absolute dash lengths.
  double patternLength() const;
  bool isContinuous() const { return m_dashes.empty(); }

 protected:
  // The pattern for the graphics system, and whether the record is the database's "ByLayer" or "ByBlock".
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override;

 private:
  std::wstring m_comments;
  std::vector<double> m_dashes;
};

using KvDbLinetypeTableRecordPtr = KvSmartPtr<KvDbLinetypeTableRecord>;

KVDB_DECLARE_SYMBOL_TABLE(KvDbLinetypeTable);
