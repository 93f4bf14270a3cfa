// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"
#include "templates/TemplateSegment.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

namespace lw {

// Content equality of the send page: the origin id does not count.
[[nodiscard]] bool samePromptContent(const PromptEntry& a, const PromptEntry& b);
[[nodiscard]] bool sameCategoryContent(const PromptCategory& a, const PromptCategory& b);
// The navigation order: the opener's ids that are live, the shown prompt appended when missing.
[[nodiscard]] QStringList navigationOrder(const QList<PromptEntry>& prompts, const QStringList& openerIds,
                                          const QString& shownId);
// The id `n` places from `shownId` in `order`; none past an end or when it is not there.
[[nodiscard]] std::optional<QString> stepInOrder(const QStringList& order, const QString& shownId, int n);
[[nodiscard]] std::optional<PromptEntry> promptById(const QList<PromptEntry>& prompts, const QString& id);
[[nodiscard]] std::optional<PromptCategory> categoryById(const QList<PromptCategory>& categories,
                                                         const QString& id);
// The fields' controls of `segments` let go (they hold the inputs' views), and the
// segments emptied.
void releaseFieldControls(TemplateSegments& segments);

// The send page's two neighbours (the prompts before and after the shown one), parsed
// ahead in the event loop's spare time with their remembered inputs, so that a move shows
// the next prompt at once. A neighbour's fields belong to it until the page takes it.
class SendNeighbourCache : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPrepareDelayMs = 120;

    struct Prepared {
        PromptEntry entry;
        PromptCategory category;
        TemplateSegments segments;
    };
    // What the cache asks its page: the prompt on a side now with its category (none at an
    // end), and a prompt parsed with its remembered inputs restored.
    struct Source {
        std::function<std::optional<std::pair<PromptEntry, PromptCategory>>(int direction)> neighbour;
        std::function<TemplateSegments(const PromptEntry& entry)> prepare;
    };

    explicit SendNeighbourCache(Source source, QObject* parent = nullptr);
    ~SendNeighbourCache() override;

    // The sides (-1, 1) to prepare again, one at a time after a short delay.
    void schedule(QList<int> directions = {-1, 1});
    void stop() { m_timer.stop(); }

    [[nodiscard]] const Prepared* prepared(int direction) const;
    // The side's segments when they were prepared for `entry` in `category`, taken out of the
    // cache; otherwise what the side held is dropped and there are none.
    [[nodiscard]] std::optional<TemplateSegments> take(int direction, const PromptEntry& entry,
                                                       const PromptCategory& category);
    // `prepared` becomes the side's neighbour, in place of what it held.
    void put(int direction, Prepared prepared);

  private:
    void prepareNext();
    void drop(int direction);

    Source m_source;
    std::map<int, Prepared> m_prepared;
    QList<int> m_queue;
    QTimer m_timer;
};

} // namespace lw
