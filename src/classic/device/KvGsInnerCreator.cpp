/*
 * Hands out one function-local static, which callers must not delete.
 */
#include "classic/device/KvGsInnerCreator.h"

KvGsInnerCreator* kvgsInnerCreator() {
  static KvGsInnerCreator creator;
  return &creator;
}
