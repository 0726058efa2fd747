/*
 * Measures elapsed time as the difference of two readings of one clock, which createTiming either
 * receives or fills in with the steady clock.
 */
#include "kvbase/rx/basics/KvPerfTimer.h"

#include <chrono>
#include <utility>

namespace {

double monotonicSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class KvPerfTimer final : public KvPerfTimerBase {
 public:
  explicit KvPerfTimer(Clock clock) : m_clock(clock ? std::move(clock) : Clock(monotonicSeconds)) {}

  void start() override {
    m_start = m_clock();
    m_running = true;
  }
  void stop() override {
    // A second stop keeps the first result: started at 10 and stopped at 12.5, it stays 2.5 even
    // when stopped again at 20.
    if (!m_running)
      return;
    m_stopped = m_clock() - m_start;
    m_running = false;
  }
  double countedSec() const override { return m_running ? m_clock() - m_start : m_stopped; }

 private:
  Clock m_clock;
  double m_start = 0.0;
  double m_stopped = 0.0;
  bool m_running = false;
};

}  // namespace

std::unique_ptr<KvPerfTimerBase> KvPerfTimerBase::createTiming(Clock clock) {
  return std::make_unique<KvPerfTimer>(std::move(clock));
}
