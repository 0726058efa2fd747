/*
 * Builds the shared counter on first use, once even when threads race.
 */
#include "kvbase/rx/basics/KvThreadsCounter.h"

KvThreadsCounter& kvThreadsCounter() {
  static KvThreadsCounter counter;
  return counter;
}
