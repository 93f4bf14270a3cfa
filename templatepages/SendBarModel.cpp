// SPDX-License-Identifier: MIT
#include "templatepages/SendBarModel.h"

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Turns a list of services into bar tiles and serves them to a view by role. tilesFor() builds the
// list without touching a model, setTiles() installs it, and data() reads it row by row, giving
// each kind as the word from kindName().
QString kindName(SendBarModel::Kind kind) {
    switch (kind) {
    case SendBarModel::Kind::Copy:
        return u"copy"_s;
    case SendBarModel::Kind::Share:
        return u"share"_s;
    case SendBarModel::Kind::Separator:
        return u"separator"_s;
    case SendBarModel::Kind::Service:
        return u"service"_s;
    case SendBarModel::Kind::More:
        break;
    }
    return u"more"_s;
}

} // namespace

SendBarModel::SendBarModel(QObject* parent) : QAbstractListModel(parent) {}

QList<SendBarModel::Tile> SendBarModel::tilesFor(const QList<Service>& services) {
    // Two services give six tiles: the three fixed ones, the two services, then More.
    QList<Tile> tiles{{Kind::Copy, {}, {}}, {Kind::Share, {}, {}}, {Kind::Separator, {}, {}}};
    for (const Service& service : services)
        tiles.append({Kind::Service, service.name, service.mark});
    tiles.append({Kind::More, {}, {}});
    return tiles;
}

void SendBarModel::setTiles(QList<Tile> tiles) {
    // An equal list stops here, as a reset would make the view rebuild its tiles for nothing.
    if (tiles == m_tiles)
        return;
    // The bar is a handful of tiles: a change lays them out again.
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

int SendBarModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a tile and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_tiles.size());
}

QVariant SendBarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tiles.size())
        return {};
    const Tile& tile = m_tiles.at(index.row());
    switch (role) {
    case KindRole:
        return kindName(tile.kind);
    case NameRole:
        return tile.name;
    case MarkRole:
        return tile.mark;
    default:
        return {};
    }
}

QHash<int, QByteArray> SendBarModel::roleNames() const {
    return {{KindRole, "kind"}, {NameRole, "name"}, {MarkRole, "mark"}};
}

} // namespace lw
