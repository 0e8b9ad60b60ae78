#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QHostAddress>
#include <QUdpSocket>
#include <memory>
#include <string>

#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Korvane/Views/Window/WindowCoordinator.hpp"

namespace korvane::testing {

// The program's windows over a model whose files and settings live in a temporary folder.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(files.folder.isValid());
    model = &files.make();
    openWindows();
  }

  void TearDown() override {
    if (model->isRunning()) model->stop();
    windows.reset();
  }

  // Builds the windows afresh over the same model and settings, as a relaunch would.
  void openWindows() {
    windows.reset();
    windows = std::make_unique<WindowCoordinator>(*model, files.parts->settings());
    windows->showMainWindow();
    QApplication::setActiveWindow(&window());
  }

  MainWindow& window() { return windows->mainWindow(); }
  CommandActions& actions() { return windows->actions(); }

  // A loopback port nobody listens on right now, in the notation the port field takes.
  static std::string freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return std::to_string(probe.localPort());
  }

  ModelFixture files;
  SimulatorModel* model = nullptr;
  std::unique_ptr<WindowCoordinator> windows;
};

// The windows of a test that sets the desktop's font: the font the suite had is put back after it.
class FontChangingWindowFixture : public WindowFixture {
 protected:
  void SetUp() override {
    before_ = QApplication::font();
    WindowFixture::SetUp();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    QApplication::setFont(before_);
  }

  QFont before_;
};

}  // namespace korvane::testing
