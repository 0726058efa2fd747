/*
 * Rethrows the exception being handled and sorts it by type, so the commands share one mapping
 * from a failure to its message and exit code.
 */
#include "commands/KvHostCommandErrors.h"

#include <new>
#include <ostream>

#include "kvbase/rx/basics/KvError.h"
#include "lib/KvHostMain.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneError.h"

int kvhostReportCurrentError(std::ostream& err) {
  try {
    // Needs an exception being handled: a bare throw with none ends the process through
    // std::terminate.
    throw;
  } catch (const KvSceneError& error) {
    err << "kvhost: " << error.what() << "\n";
    return kKvHostBadInput;
  } catch (const KvHostError& error) {
    err << "kvhost: " << error.what() << "\n";
    return kKvHostFailure;
  } catch (const KvError& error) {
    err << "kvhost: " << error.what() << "\n";
    return kKvHostFailure;
  } catch (const std::bad_alloc&) {
    err << "kvhost: " << kKvHostOutOfMemory << "\n";
    return kKvHostFailure;
  }
}
