/*
 * Reads the host application's language tag and matches it against two fixed tags; without a host
 * or an application the tag is empty, matches neither and ends as kOther.
 */
#include "util/KvHostLanguage.h"

#include <cwctype>
#include <string>

#include "kvcore/CJnApplication.h"
#include "kvcore/CJnSystem.h"

namespace {

bool equalsIgnoringCase(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i]))
      return false;
  }
  // Both strings must end together, so a prefix fails: "zh" stops at i = 2 while b[2] is still
  // '-'.
  return i == a.size() && b[i] == L'\0';
}

std::wstring hostLanguageTag() {
  CJnSystem* host = CJnSystem::instance();
  CJnApplication* application = host != nullptr ? host->application() : nullptr;
  return application != nullptr ? application->languageTag() : std::wstring();
}

}  // namespace

KvHostLanguage hostLanguageCode() {
  if (equalsIgnoringCase(hostLanguageTag(), L"zh-cn"))
    return KvHostLanguage::kSimplifiedChinese;
  if (equalsIgnoringCase(hostLanguageTag(), L"en-ww"))
    return KvHostLanguage::kWorldEnglish;
  return KvHostLanguage::kOther;
}
