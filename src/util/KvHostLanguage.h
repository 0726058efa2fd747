// The host's user-interface language as a small code: the navigation cube chooses its labels by it.
#pragma once

#include <cstdint>

enum class KvHostLanguage : int32_t { kOther = 0, kSimplifiedChinese = 1, kWorldEnglish = 2 };

// "zh-cn" or "en-ww", compared without regard to case; everything else is kOther.
KvHostLanguage hostLanguageCode();
