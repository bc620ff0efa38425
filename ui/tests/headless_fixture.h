// Puts a fresh headless backend under the application for one test.
#pragma once

#include <gtest/gtest.h>

#include "ui/application.h"
#include "ui/headless_backend.h"

namespace zub::ui::testing {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<HeadlessBackend>();
    // Keeps a raw pointer before ownership moves into the application, so tests can still reach
    // the backend the application now owns.
    backend_ = backend.get();
    App().SetBackend(std::move(backend));
    App().SetTitle("Test App");
    // Dialog boxes take their answers from answers_, which each test fills before a box is shown.
    backend_->Boxes().SetAnswerSource(&answers_);
  }
  // Destroys the forms created through App() so none carry over into the next test.
  void TearDown() override { App().DestroyForms(); }
  HeadlessBackend& Backend() { return *backend_; }
  const std::vector<BoxRecord>& Boxes() { return backend_->Boxes().Record(); }

  HeadlessBackend* backend_ = nullptr;
  ScriptedAnswers answers_;
};

}  // namespace zub::ui::testing
