// Renderer errors carry their text to whoever catches KvError.
#include <gtest/gtest.h>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/rendition/TrVisError.h"

namespace {

TEST(RenditionErrors, ThrownErrorsCarryTheRendererStatusAndTheText) {
  for (const char* message : {"Unknown pixel format", "", "No input image"}) {
    // An error of another type is not caught here and fails the test by itself.
    try {
      throwTrVisError(message);
    } catch (const KvError& error) {
      EXPECT_EQ(error.code(), 3041);
      EXPECT_EQ(error.description(), message);
      // Asserted, because the following checks dereference the context.
      ASSERT_NE(error.context(), nullptr);
      EXPECT_EQ(error.context()->code(), 3041);
      EXPECT_EQ(KvAnsiString(error.context()->description()), KvAnsiString(message));
      // Skips the failure below, which is thus reached only if throwTrVisError returns normally.
      continue;
    }
    ADD_FAILURE() << "nothing thrown";
  }
}

}  // namespace
