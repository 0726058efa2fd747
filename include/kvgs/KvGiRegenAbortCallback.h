// The host's answer to whether the user asked to stop a regeneration, installed on a drawing surface
// (IKvixDrawingSurface::setRegenAbortCallback) and polled while the layout's views regenerate, also from worker
// threads.
#pragma once

#include <cstdint>

class KvGiRegenAbortCallback {
 public:
  virtual ~KvGiRegenAbortCallback() = default;
  // Non-zero: stop.
  virtual int32_t shouldAbort() = 0;
};
