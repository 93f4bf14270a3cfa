// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lw {

// The send page's bottom bar, tile by tile: Copy, Share, a separator, one tile per chosen AI service in the
// services' order, More. The page binds its row of tiles to this model; which tiles show is decided here.
class SendBarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The send page's controller makes its bar.")

  public:
    enum class Kind { Copy, Share, Separator, Service, More };
    Q_ENUM(Kind)
    struct Tile {
        Kind kind = Kind::Copy;
        // A service's name and its mark; empty for the other tiles.
        QString name;
        QString mark;
        bool operator==(const Tile&) const = default;
    };
    struct Service {
        QString name;
        QString mark;
    };
    // kind: "copy", "share", "separator", "service" or "more" (the tiles' object names end in
    // the kind, a service tile's in its name).
    enum Role { KindRole = Qt::UserRole + 1, NameRole, MarkRole };

    explicit SendBarModel(QObject* parent = nullptr);

    // The tiles for these services, in this order.
    [[nodiscard]] static QList<Tile> tilesFor(const QList<Service>& services);
    void setTiles(QList<Tile> tiles);
    [[nodiscard]] const QList<Tile>& tiles() const { return m_tiles; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  private:
    QList<Tile> m_tiles;
};

} // namespace lw
