/*
 * Test base for the table tests. Each test gets a model over its own temporary data folder and
 * settings file, the command actions over that model, and the object table view on top. Members
 * are built in declaration order (folder, parts, model, actions), and each initialiser uses the
 * ones before it. Tests collect objects with makeObject, hand them to the document with publish,
 * then open a shown view with makeView.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Korvane/Views/Table/ObjectTableView.hpp"

namespace korvane::testing {

// A model with its own data folder and settings file, its commands, and the object table over them.
class TableFixture : public ::testing::Test {
 protected:
  // parts is initialised from folder, which works because folder is declared, and so built, before
  // it.
  TableFixture()
      : parts(ModelEnvironment{
            .dataFolder = folder.path(),
            .settings = AppSettings::inFile(folder.filePath(QStringLiteral("settings.ini")))}) {}

  // The returned reference points into the objects vector, and a later makeObject may reallocate
  // it. Edit each object before adding the next, then call publish.
  simulator::SimulatedObject& makeObject(simulator::ObjectKind kind, std::uint32_t instance) {
    simulator::SimulatedObject object;
    object.kind = kind;
    object.instance = instance;
    object.name = "Object " + std::to_string(instance);
    object.value = simulator::isMultiState(kind) ? 1 : 0;
    objects.push_back(object);
    return objects.back();
  }
  // Objects reach the document only here, so edits made after a publish need another publish.
  void publish() { parts.document().setObjects(objects); }

  // The view is resized to 1100×500 and shown; the caller owns it, and it closes when the pointer
  // is reset or replaced.
  std::unique_ptr<ObjectTableView> makeView() {
    auto view = std::make_unique<ObjectTableView>(model, actions);
    view->resize(1100, 500);
    view->show();
    return view;
  }

  QModelIndex cell(const ObjectTableView& view, int row, ObjectColumn column) const {
    return view.tableModel().index(row, static_cast<int>(column));
  }

  QTemporaryDir folder;
  ModelParts parts;
  SimulatorModel model{parts};
  CommandActions actions{model, parts.settings()};
  std::vector<simulator::SimulatedObject> objects;
};

}  // namespace korvane::testing
