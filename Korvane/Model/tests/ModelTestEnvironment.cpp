#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStandardPaths>
#include <memory>

namespace {

// The model needs an application object (event loop, text document fonts, settings). Settings and
// data folders are redirected to a test location so a run never touches the user's own files.
class ModelTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("Korvane");
    QCoreApplication::setApplicationName("Korvane");
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[12] = "model_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ModelTestEnvironment);

}  // namespace
