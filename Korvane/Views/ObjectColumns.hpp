#pragma once

#include <array>
#include <string>

#include "Localization/L10n.hpp"

namespace korvane {

// The object table's columns in order: title and width limits in pixels (no maximum: 0).
struct ObjectColumnLayout {
  std::string (*title)(l10n::Language);
  int minimum;
  int ideal;
  int maximum;
};

inline const std::array<ObjectColumnLayout, 9> objectColumns{{
    {&l10n::Table::type, 90, 170, 220},
    {&l10n::Table::number, 44, 64, 110},
    {&l10n::Table::name, 90, 200, 0},
    {&l10n::Table::value, 70, 120, 220},
    {&l10n::Table::unit, 60, 100, 160},
    {&l10n::Table::simulation, 60, 110, 160},
    {&l10n::Table::priority, 50, 70, 110},
    {&l10n::Table::outOfService, 60, 90, 130},
    {&l10n::Table::description, 60, 200, 0},
}};

}  // namespace korvane
