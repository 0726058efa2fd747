// The base library's performance timer: it measures, in seconds, how long has passed since it was started. The clock
// behind it is the system's monotonic clock unless the creator hands another one (tests step a clock of their own).
#pragma once

#include <functional>
#include <memory>

class KvPerfTimerBase {
 public:
  // Seconds since any fixed moment; only differences are used.
  using Clock = std::function<double()>;

  virtual ~KvPerfTimerBase() = default;

  // Starts measuring; a second start measures from the new moment.
  virtual void start() = 0;
  // Stops measuring: the elapsed time stays as it was at the stop.
  virtual void stop() = 0;
  // Seconds from the start to now, or to the stop when stopped; 0 before the first start.
  virtual double countedSec() const = 0;

  // A new timer, not yet started, on the given clock (null: the system's monotonic clock).
  static std::unique_ptr<KvPerfTimerBase> createTiming(Clock clock = nullptr);
};
