// The exception that base-library operations throw: a status code and a description.
#pragma once

#include <exception>
#include <string>

#include "kvbase/rx/basics/KvErrorContext.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvixErrorStatus.h"

class KvError : public std::exception {
 public:
  explicit KvError(int code, std::string description = {});
  // An error described by its context: the code and the description (as UTF-8) are the context's.
  explicit KvError(const KvSmartPtr<KvErrorContext>& context);

  // The status as given; for the extended codes this lies outside Kvix::ErrorStatus.
  int code() const { return m_code; }
  Kvix::ErrorStatus status() const { return static_cast<Kvix::ErrorStatus>(m_code); }
  const std::string& description() const { return m_description; }
  const char* what() const noexcept override { return m_what.c_str(); }
  // The context the error was made from, or null.
  const KvErrorContext* context() const { return m_context.get(); }

 private:
  int m_code;
  std::string m_description;
  std::string m_what;
  KvSmartPtr<KvErrorContext> m_context;
};

// Raised when an object is not of the class that a cast or a protocol extension asks for.
class KvError_NotThatKindOfClass : public KvError {
 public:
  KvError_NotThatKindOfClass(const wchar_t* actual = nullptr, const wchar_t* wanted = nullptr);
};

// Raised for an index outside an array.
class KvError_InvalidIndex : public KvError {
 public:
  KvError_InvalidIndex();
};
