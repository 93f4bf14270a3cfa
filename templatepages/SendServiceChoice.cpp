// SPDX-License-Identifier: MIT
#include "templatepages/SendServiceChoice.h"

#include "templatepages/SendPageServices.h"
#include "templates/AiService.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Lists the AI services for the bar and the chooser, in the order of the services' table, and
// records the user's ticks. The bar side reads the setting on each call, while the chooser works
// on its own set once opened. Chosen names that are not in the table are left out.
QVariantMap serviceDescriptor(const AiService& service) {
    return {{u"name"_s, service.name},
            {u"icon"_s, QString(QChar(static_cast<char16_t>(service.icon)))},
            {u"mark"_s, SendServiceChoice::mark(service)}};
}

} // namespace

QString SendServiceChoice::mark(const AiService& service) {
    // Stops one short of the full name, which is the fallback when another name begins with it:
    // for services "Ab" and "Abc", "A" is shared, so the first gets "Ab".
    for (qsizetype length = 1; length < service.name.size(); ++length) {
        const QString start = service.name.left(length);
        bool shared = false;
        for (const AiService& other : AiService::all())
            shared = shared || (other.name != service.name && other.name.startsWith(start));
        if (!shared)
            return start;
    }
    return service.name;
}

QVariantList SendServiceChoice::enabled() const {
    const QStringList chosen = m_services.aiEngines();
    QVariantList out;
    for (const AiService& service : AiService::all()) {
        if (chosen.contains(service.name))
            out.append(serviceDescriptor(service));
    }
    return out;
}

QVariantList SendServiceChoice::chooser() const {
    // Before openChooser or setEnabled has run there is no own set, and the setting stands in.
    const QStringList enabled = m_chooserSet.value_or(m_services.aiEngines());
    QVariantList out;
    for (const AiService& service : AiService::all()) {
        QVariantMap row = serviceDescriptor(service);
        row.insert(u"enabled"_s, enabled.contains(service.name));
        out.append(row);
    }
    return out;
}

QList<SendBarModel::Tile> SendServiceChoice::barTiles() const {
    const QStringList chosen = m_services.aiEngines();
    QList<SendBarModel::Service> services;
    for (const AiService& service : AiService::all()) {
        if (chosen.contains(service.name))
            services.append({service.name, mark(service)});
    }
    return SendBarModel::tilesFor(services);
}

void SendServiceChoice::openChooser() {
    m_chooserSet = m_services.aiEngines();
}

void SendServiceChoice::setEnabled(const QString& name, bool enabled) {
    QStringList set = m_chooserSet.value_or(m_services.aiEngines());
    // Removing first keeps a name from being listed twice when it is ticked again.
    set.removeAll(name);
    if (enabled)
        set.append(name);
    // Stored before the setting is written, so a chooser list read in response already has the new
    // tick.
    m_chooserSet = set;
    m_services.setAiEngineEnabled(name, enabled);
}

} // namespace lw
