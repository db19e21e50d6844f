// The main of every Qt test program: GoogleTest with one listener more. A failed expectation (or a skip)
// ends every running loop of the windowing layer at once, modal dialogs, message boxes and waits alike,
// and keeps loops that start later from waiting, until the test ends; so a test that fails inside a modal
// loop ends in moments instead of waiting for an answer that will never come. The tasks a failed test
// left waiting are dropped at its end: they point into the test's own objects.
#include <gtest/gtest.h>

#include "platform/window/application.h"

namespace {

class LoopEnder : public ::testing::EmptyTestEventListener {
 public:
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.type() == ::testing::TestPartResult::kSuccess) return;
    if (csk::Application* app = csk::Application::Instance()) app->EndAllLoops();
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    csk::Application* app = csk::Application::Instance();
    if (app == nullptr) return;
    if (app->LoopsEnded() || info.result()->Failed()) app->DropPending();
    app->ResumeLoops();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new LoopEnder);
  return RUN_ALL_TESTS();
}
