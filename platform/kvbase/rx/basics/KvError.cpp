// Errors of the base library.
#include "kvbase/rx/basics/KvError.h"

#include <string>

#include "kvbase/rx/KvRxClass.h"

namespace {

std::string narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text)
    out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}

}  // namespace

KvError::KvError(int code, std::string description) : m_code(code), m_description(std::move(description)) {
  m_what = "error status " + std::to_string(code);
  if (!m_description.empty())
    m_what += ": " + m_description;
}

KvError::KvError(const KvSmartPtr<KvErrorContext>& context)
    : KvError(context ? context->code() : Kvix::eInvalidContext,
              context ? KvAnsiString(context->description()).str() : std::string()) {
  m_context = context;
}

KvError_NotThatKindOfClass::KvError_NotThatKindOfClass(const wchar_t* actual, const wchar_t* wanted)
    : KvError(Kvix::eNotThatKindOfClass,
              "not that kind of class" +
                  (actual && wanted ? " (" + narrow(actual) + " is no " + narrow(wanted) + ")" : std::string())) {}

KvError_InvalidIndex::KvError_InvalidIndex() : KvError(Kvix::eInvalidIndex, "invalid index") {}

KVRX_DEFINE_MEMBERS(KvErrorContext, KvRxObject, nullptr)
