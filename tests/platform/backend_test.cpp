#include "platform/backend.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/messages.h"

// A headless run that has ended leaves nothing behind that reaches it: a box asked for later (the
// next test's script, a teardown) is answered without the runner, and the time is the real clock's.
TEST(Backend, ARunnerThatEndsTakesItsServicesWithIt) {
  {
    plat::headless::Runner r(plat::headless::Config{});
    r.Install();
    EXPECT_EQ(plat::backend().dialogs, &r);
  }
  EXPECT_EQ(plat::backend().video, nullptr);
  EXPECT_EQ(plat::backend().dialogs, nullptr);
  EXPECT_EQ(plat::backend().audio, nullptr);
  EXPECT_EQ(plat::message_box(nullptr, "text", "caption", MB_OK, 0), IDOK);

  plat::headless::Runner first(plat::headless::Config{});
  first.Install();
  {
    plat::headless::Runner other(plat::headless::Config{});
  }
  EXPECT_EQ(plat::backend().dialogs, &first) << "a runner that was never installed takes nothing away";
}
