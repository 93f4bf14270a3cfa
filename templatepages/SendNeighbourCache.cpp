// SPDX-License-Identifier: MIT
#include "templatepages/SendNeighbourCache.h"

#include "templates/TemplateField.h"

#include <QSet>

namespace lw {

// Keeps parsed prompts keyed by direction and prepares them one side at a time, so that the event
// loop runs between two parses. schedule() sets the queue and starts a single-shot timer; the
// timeout asks the source for that side's prompt and parses it when it differs from the one held.
// take() gives the segments away if prompt and category still match. Segments that are dropped
// instead go through releaseFieldControls().
bool samePromptContent(const PromptEntry& a, const PromptEntry& b) {
    return a.id == b.id && a.title == b.title && a.prompt == b.prompt && a.categoryId == b.categoryId &&
           a.timestamp == b.timestamp && a.whenDeleted == b.whenDeleted;
}

bool sameCategoryContent(const PromptCategory& a, const PromptCategory& b) {
    return a.id == b.id && a.name == b.name && a.color == b.color && a.icon == b.icon &&
           a.whenDeleted == b.whenDeleted;
}

QStringList navigationOrder(const QList<PromptEntry>& prompts, const QStringList& openerIds,
                            const QString& shownId) {
    // Prompts in the trash are left out here. With opener ids a, b, c, where b is in the trash,
    // and d shown, the order becomes a, c, d.
    QSet<QString> live;
    for (const PromptEntry& p : prompts) {
        if (!p.whenDeleted)
            live.insert(p.id);
    }
    QStringList order;
    for (const QString& id : openerIds) {
        if (live.contains(id))
            order.append(id);
    }
    // A shown prompt that is itself in the trash is not appended; stepInOrder() then does not find
    // it and gives no neighbour on either side.
    if (live.contains(shownId) && !order.contains(shownId))
        order.append(shownId);
    return order;
}

std::optional<QString> stepInOrder(const QStringList& order, const QString& shownId, int n) {
    const qsizetype i = order.indexOf(shownId);
    // The test for i < 0 must stay: for an unknown id i is -1, and with n = 1 the sum 0 would pass
    // as a valid place.
    if (i < 0 || i + n < 0 || i + n >= order.size())
        return std::nullopt;
    return order.at(i + n);
}

std::optional<PromptEntry> promptById(const QList<PromptEntry>& prompts, const QString& id) {
    for (const PromptEntry& p : prompts) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

std::optional<PromptCategory> categoryById(const QList<PromptCategory>& categories, const QString& id) {
    for (const PromptCategory& c : categories) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

void releaseFieldControls(TemplateSegments& segments) {
    for (TemplateSegment& segment : segments) {
        // The control is reset through the field, since another list may still hold the same field
        // pointer and emptying the segments alone would not let the control go.
        if (segment.isField() && segment.fieldPtr()->controller)
            segment.fieldPtr()->controller.reset();
    }
    segments.clear();
}

SendNeighbourCache::SendNeighbourCache(Source source, QObject* parent)
    : QObject(parent), m_source(std::move(source)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPrepareDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &SendNeighbourCache::prepareNext);
}

SendNeighbourCache::~SendNeighbourCache() {
    for (auto& [direction, prepared] : m_prepared)
        releaseFieldControls(prepared.segments);
}

void SendNeighbourCache::schedule(QList<int> directions) {
    QList<int> queue;
    for (int d : directions) {
        // Other directions and repeats are skipped: {1, 0, 1, -1} becomes {1, -1}, and the order
        // given decides which side is prepared first.
        if ((d == -1 || d == 1) && !queue.contains(d))
            queue.append(d);
    }
    if (queue.isEmpty())
        return;
    // The new queue replaces sides still waiting, and start() restarts a running timer, so a burst
    // of calls leads to one wait after the last.
    m_queue = queue;
    m_timer.start();
}

const SendNeighbourCache::Prepared* SendNeighbourCache::prepared(int direction) const {
    const auto it = m_prepared.find(direction);
    return it == m_prepared.end() ? nullptr : &it->second;
}

std::optional<TemplateSegments> SendNeighbourCache::take(int direction, const PromptEntry& entry,
                                                         const PromptCategory& category) {
    const auto it = m_prepared.find(direction);
    if (it == m_prepared.end())
        return std::nullopt;
    std::optional<TemplateSegments> taken;
    if (samePromptContent(it->second.entry, entry) && sameCategoryContent(it->second.category, category))
        taken = std::move(it->second.segments);
    else
        releaseFieldControls(it->second.segments);
    m_prepared.erase(it);
    return taken;
}

void SendNeighbourCache::put(int direction, Prepared prepared) {
    drop(direction);
    m_prepared[direction] = std::move(prepared);
}

void SendNeighbourCache::drop(int direction) {
    const auto it = m_prepared.find(direction);
    if (it == m_prepared.end())
        return;
    releaseFieldControls(it->second.segments);
    m_prepared.erase(it);
}

void SendNeighbourCache::prepareNext() {
    if (m_queue.isEmpty())
        return;
    const int d = m_queue.takeFirst();
    // Asked at the timeout and not in schedule(), so a store change during the delay is taken into
    // account.
    const std::optional<std::pair<PromptEntry, PromptCategory>> neighbour = m_source.neighbour(d);
    if (!neighbour) {
        drop(d);
    } else {
        const auto& [entry, category] = *neighbour;
        const Prepared* held = prepared(d);
        if (!held || !samePromptContent(held->entry, entry) ||
            !sameCategoryContent(held->category, category)) {
            // Parsed before the old one goes, as the page did it: the new parse is ready first.
            Prepared fresh{entry, category, m_source.prepare(entry)};
            put(d, std::move(fresh));
        }
    }
    if (!m_queue.isEmpty())
        m_timer.start();
}

} // namespace lw
