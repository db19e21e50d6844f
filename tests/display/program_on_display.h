// The fixture of the display tests that start the real program with no more than the session's clean
// environment: the program started and its main window found before the test (skipped where there is no
// X display), and the program ended again the way a user ends it, with "e&Xit" from the Files menu by keys.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "display/display_session.h"

namespace csk::test {

class ProgramOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session.Ready()) GTEST_SKIP() << "no X display for the test: " << session.Problem();
    ASSERT_TRUE(session.Start(CSK_CASKELL_PATH));
    const auto found = session.FindWindow("^Caskell$");
    ASSERT_TRUE(found) << "the main window did not appear\n" << session.Output();
    frame = *found;
  }

  // Alt+F, X to the main window; the program's exit code once it has ended (nullopt: it did not end, or
  // the keys could not be given).
  std::optional<int> ExitByKeys() {
    const bool keyed = session.Focus(frame) && session.Key("alt+f") && session.Key("x");
    EXPECT_TRUE(keyed) << "e&Xit could not be chosen by keys";
    if (!keyed) return std::nullopt;
    return session.WaitForExit();
  }

  DisplaySession session;
  XWindow frame = 0;
};

}  // namespace csk::test
