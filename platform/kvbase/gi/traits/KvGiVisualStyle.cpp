/*
 * Reads and writes a visual style's slots by property index. Both methods test the index first, so
 * -1 or 58 never reaches the array: a read answers one shared empty value with kInherit, a write
 * returns false.
 */
#include "kvbase/gi/traits/KvGiVisualStyle.h"

const KvGiVisualStyleValue& KvGiVisualStyle::trait(int32_t index, KvGiVisualStyleOperation* operation) const {
  static const KvGiVisualStyleValue kEmpty;
  if (index < 0 || index >= kPropertyCount) {
    if (operation)
      *operation = KvGiVisualStyleOperation::kInherit;
    return kEmpty;
  }
  const Slot& slot = m_slots[static_cast<size_t>(index)];
  if (operation)
    *operation = slot.operation;
  return slot.value;
}

bool KvGiVisualStyle::setTrait(int32_t index, KvGiVisualStyleValue value, KvGiVisualStyleOperation operation) {
  if (index < 0 || index >= kPropertyCount)
    return false;
  m_slots[static_cast<size_t>(index)] = {std::move(value), operation};
  return true;
}
