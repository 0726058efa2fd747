// Linetype and text-style records.
#include <cmath>
#include <cwctype>

#include "kvbase/gi/vectorizer/KvGiLinetypeTaker.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/tables/KvDbTextStyleTableRecord.h"

KVRX_DEFINE_MEMBERS(KvDbLinetypeTableRecord, KvDbSymbolTableRecord, nullptr)
KVRX_DEFINE_MEMBERS(KvDbLinetypeTable, KvDbSymbolTable, nullptr)
KVRX_DEFINE_MEMBERS(KvDbTextStyleTableRecord, KvDbSymbolTableRecord, nullptr)
KVRX_DEFINE_MEMBERS(KvDbTextStyleTable, KvDbSymbolTable, nullptr)

KvRxClass* KvDbLinetypeTable::recordClass() const { return KvDbLinetypeTableRecord::desc(); }
KvRxClass* KvDbTextStyleTable::recordClass() const { return KvDbTextStyleTableRecord::desc(); }

Kvix::ErrorStatus KvDbLinetypeTableRecord::setComments(const wchar_t* comments) {
  assertWriteEnabled();
  m_comments = comments ? comments : L"";
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLinetypeTableRecord::setDashes(std::vector<double> dashes) {
  for (double dash : dashes) {
    if (!std::isfinite(dash))
      return Kvix::eInvalidInput;
  }
  assertWriteEnabled();
  m_dashes = std::move(dashes);
  return Kvix::eOk;
}

uint32_t KvDbLinetypeTableRecord::subSetAttributes(KvGiSubEntityTraits* traits) const {
  auto* taker = kvrxCast<KvGiLinetypeTaker>(traits);
  if (!taker)
    return 0;
  const KvDbDatabase* db = database();
  if (db && db->byLayerLinetype() == objectId())
    taker->setLinetype(KvGiLinetypeTaker::Kind::kByLayer, {});
  else if (db && db->byBlockLinetype() == objectId())
    taker->setLinetype(KvGiLinetypeTaker::Kind::kByBlock, {});
  else
    taker->setLinetype(KvGiLinetypeTaker::Kind::kPattern, m_dashes);
  return 0;
}

double KvDbLinetypeTableRecord::patternLength() const {
  double length = 0.0;
  for (double dash : m_dashes)
    length += std::fabs(dash);
  return length;
}

Kvix::ErrorStatus KvDbTextStyleTableRecord::setFileName(const wchar_t* fileName) {
  if (!fileName || !*fileName)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_fileName = fileName;
  return Kvix::eOk;
}

bool KvDbTextStyleTableRecord::isTrueType() const {
  constexpr std::wstring_view kSuffix = L".ttf";
  if (m_fileName.size() < kSuffix.size())
    return false;
  const std::wstring_view tail = std::wstring_view(m_fileName).substr(m_fileName.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    if (static_cast<wchar_t>(std::towlower(tail[i])) != kSuffix[i])
      return false;
  }
  return true;
}

Kvix::ErrorStatus KvDbTextStyleTableRecord::setTextSize(double size) {
  if (!std::isfinite(size) || size < 0.0)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_textSize = size;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbTextStyleTableRecord::setXScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0.0)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_xScale = scale;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbTextStyleTableRecord::setObliquingAngle(double angle) {
  // Obliquing beyond 85 degrees either way would shear the glyphs flat.
  constexpr double kLimit = 85.0 * 3.14159265358979323846 / 180.0;
  if (!std::isfinite(angle) || std::fabs(angle) > kLimit)
    return Kvix::eInvalidInput;
  assertWriteEnabled();
  m_obliquingAngle = angle;
  return Kvix::eOk;
}
