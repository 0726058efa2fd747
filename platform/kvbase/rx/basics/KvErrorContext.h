// The context of an error: an object that a thrower attaches to KvError when the status alone does not say enough
// (the renderer's error texts). Reference counted; KvError keeps a reference.
#pragma once

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvString.h"

class KvErrorContext : public KvRxObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;

  // The error's text for a user.
  virtual KvString description() const = 0;
  // The error status, which may lie outside Kvix::ErrorStatus.
  virtual int code() const = 0;
};
