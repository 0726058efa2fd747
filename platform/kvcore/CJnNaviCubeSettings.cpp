/*
 * Keeps profile integers in an in-memory map under section and key together; writing an existing
 * pair replaces its value.
 */
#include "kvcore/CJnNaviCubeSettings.h"

int32_t CJnProfile::readInt(const std::wstring& section, const std::wstring& key, int32_t defaultValue) const {
  const auto found = m_values.find({section, key});
  return found == m_values.end() ? defaultValue : found->second;
}

void CJnProfile::writeInt(const std::wstring& section, const std::wstring& key, int32_t value) {
  m_values[{section, key}] = value;
}
