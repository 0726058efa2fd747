// Copies of fills: a hatch or gradient copy is an independent reference-counted object.
#include "kvbase/gi/simplifier/KvGiFill.h"

#include "kvbase/rx/basics/KvSmartPtr.h"

// Copies hatch and gradient fills: clone() creates a fresh object, lets copyFrom fill it and gives
// the reference up to the caller. Each derived copyFrom runs the base one first for the deviation,
// then takes its own fields only if the source has its own type.
void KvGiFill::copyFrom(const KvRxObject* other) {
  if (const auto* fill = dynamic_cast<const KvGiFill*>(other))
    m_deviation = fill->m_deviation;
}

KvRxObject* KvGiHatchPattern::clone() const {
  auto copy = KvRxObjectImpl<KvGiHatchPattern>::createObject();
  copy->copyFrom(this);
  return copy.detach();
}

void KvGiHatchPattern::copyFrom(const KvRxObject* other) {
  KvGiFill::copyFrom(other);
  // A gradient passed here hands over its deviation alone, and the pattern lines stay as they
  // were.
  if (const auto* hatch = dynamic_cast<const KvGiHatchPattern*>(other))
    m_lines = hatch->m_lines;
}

KvRxObject* KvGiGradientFill::clone() const {
  auto copy = KvRxObjectImpl<KvGiGradientFill>::createObject();
  copy->copyFrom(this);
  return copy.detach();
}

void KvGiGradientFill::copyFrom(const KvRxObject* other) {
  KvGiFill::copyFrom(other);
  if (const auto* gradient = dynamic_cast<const KvGiGradientFill*>(other)) {
    kind = gradient->kind;
    angle = gradient->angle;
    shift = gradient->shift;
    tint = gradient->tint;
    oneColor = gradient->oneColor;
    colors = gradient->colors;
    positions = gradient->positions;
  }
}
