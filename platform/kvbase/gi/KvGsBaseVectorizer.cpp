// Line weights of a graphics-system vectorizer.
#include "kvbase/gi/KvGsBaseVectorizer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The standard line weights, in the order a view's line-weight table lists their pixel widths.
constexpr std::array<int32_t, 24> kStandardWeights = {0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                                      53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

}  // namespace

KvRxClass* KvGsBaseVectorizer::desc() {
  static KvRxClass* const cls = kvrxEnsureClass(L"KvGsBaseVectorizer", KvGiBaseVectorizer::desc(), nullptr);
  return cls;
}
KvRxClass* KvGsBaseVectorizer::isA() const { return desc(); }

KvGsBaseVectorizer::KvGsBaseVectorizer() = default;
KvGsBaseVectorizer::~KvGsBaseVectorizer() = default;

int32_t KvGsBaseVectorizer::lineweightToPixels(KvGiLineWeight lineWeight) const {
  const int32_t hundredths = static_cast<int32_t>(lineWeight);
  if (hundredths <= 0)
    return 0;
  if (!m_lineweightTable.empty()) {
    // The table's entry for the nearest standard weight not above the given one.
    size_t index = 0;
    while (index + 1 < kStandardWeights.size() && kStandardWeights[index + 1] <= hundredths)
      ++index;
    return m_lineweightTable[std::min(index, m_lineweightTable.size() - 1)];
  }
  return static_cast<int32_t>(std::lround(hundredths / 100.0 * m_lineweightScale));
}

double KvGsBaseVectorizer::lineweightToPixels(double millimetres) const {
  if (!(millimetres > 0.0))
    return 0.0;
  if (!m_lineweightTable.empty())
    return lineweightToPixels(static_cast<KvGiLineWeight>(std::lround(millimetres * 100.0)));
  return millimetres * m_lineweightScale;
}
