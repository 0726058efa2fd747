// The renderer's error context and its one thrower.
#include "renderer/rendition/TrVisError.h"

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace TrVisError {

// The text stays an ANSI string and is converted on each request.
KvString TrVisErrorCtx::description() const { return KvString(m_message); }

int TrVisErrorCtx::code() const { return KvixEx::eRendererError; }

}  // namespace TrVisError

void throwTrVisError(const char* message) {
  // Null is replaced before the string is built, so the context always holds a text, if perhaps an
  // empty one.
  const KvSmartPtr<KvErrorContext> context =
      KvRxObjectImpl<TrVisError::TrVisErrorCtx>::createObject(KvAnsiString(message ? message : ""));
  throw KvError(context);
}
