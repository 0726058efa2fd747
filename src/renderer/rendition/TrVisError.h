// Errors that the shader renderer detects in its own terms (a pixel format it cannot read back, an image operation
// without input, an allocation that failed, an error text of the renderer) leave as KvError with the status
// KvixEx::eRendererError and a context that carries the text.
#pragma once

#include "kvbase/rx/basics/KvErrorContext.h"
#include "kvbase/rx/basics/KvString.h"

namespace TrVisError {

class TrVisErrorCtx : public KvErrorContext {
 public:
  explicit TrVisErrorCtx(KvAnsiString message) : m_message(std::move(message)) {}

  KvString description() const override;
  int code() const override;
  const KvAnsiString& message() const { return m_message; }

 private:
  KvAnsiString m_message;
};

}  // namespace TrVisError

// Throws KvError made from a context holding the message (null counts as empty).
[[noreturn]] void throwTrVisError(const char* message);
