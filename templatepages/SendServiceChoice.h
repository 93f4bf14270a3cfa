// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/SendBarModel.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

namespace lw {

class SendPageServices;
struct AiService;

// The AI services of the send page: those the bottom bar shows (the setting, in the
// services' table order) and the chooser's set, which starts from the setting each time it
// opens and keeps its own order while the user ticks and unticks.
class SendServiceChoice {
  public:
    explicit SendServiceChoice(SendPageServices& services) : m_services(services) {}

    // The service's mark on its tile: the shortest start of its name that no other
    // service's name shares ("Ch", "Cl" and "Co" rather than three "C").
    [[nodiscard]] static QString mark(const AiService& service);

    // [{name, icon, mark}] in table order.
    [[nodiscard]] QVariantList enabled() const;
    // [{name, icon, mark, enabled}] for every service.
    [[nodiscard]] QVariantList chooser() const;
    [[nodiscard]] QList<SendBarModel::Tile> barTiles() const;

    void openChooser();
    // The chooser's check box: the chooser's set and the setting.
    void setEnabled(const QString& name, bool enabled);

  private:
    SendPageServices& m_services;
    std::optional<QStringList> m_chooserSet;
};

} // namespace lw
