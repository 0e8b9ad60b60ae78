#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace {

// Qt's painting and image plugins expect an application object; the suite's shared main does not
// make one, so the whole binary gets one here (offscreen platform, set by the test runner).
class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QGuiApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[12] = "assets_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace
