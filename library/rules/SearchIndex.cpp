// SPDX-License-Identifier: MIT
#include "library/rules/SearchIndex.h"

#include <cstring>

namespace lw {

namespace {

bool isAscii(QStringView text) {
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    return ascii;
}

bool isLatin1(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// What QString::toLower() gives for an ASCII text, a byte a character.
void appendAsciiLower(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    const char16_t* from = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = from[i];
        to[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
}

void appendLatin1(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = char(text[i].unicode());
}

bool holdsBytes(const char* text, qsizetype length, const QByteArray& needle) {
    return memmem(text, size_t(length), needle.constData(), size_t(needle.size())) != nullptr;
}

} // namespace

QVarLengthArray<bool, 64> categoryNameMatches(const QStringList& names, const QString& query) {
    QVarLengthArray<bool, 64> matches(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        matches[i] = names[i].contains(query);
    return matches;
}

std::shared_ptr<const SearchIndex> SearchIndex::build(const Source& source) {
    auto made = std::shared_ptr<SearchIndex>(new SearchIndex);
    SearchIndex& index = *made;
    index.m_entries.resize(source.categorySlots.size());
    index.m_categorySlots = source.categorySlots;
    index.m_categoryNames = source.categoryNames;
    const SearchIndex* base = source.base.get();
    const auto reusable = [&](int key) {
        return base && size_t(key) < base->m_entries.size() && base->m_entries[size_t(key)].at >= 0 &&
               size_t(key) < source.refold.size() && !source.refold[size_t(key)];
    };

    // Nothing to fold (prompts went, moved or changed category): the texts stay where they
    // are, those of the prompts that went as unused runs, while those are no more than a
    // quarter of the texts.
    bool allReusable = base != nullptr;
    qsizetype used = 0;
    for (const auto& [key, at] : source.order) {
        if (!reusable(key)) {
            allReusable = false;
            break;
        }
        const Entry& e = base->m_entries[size_t(key)];
        used += e.titleLength + e.textLength + 2;
    }
    const qsizetype total = base ? base->m_narrow.size() + base->m_wide.size() : 0;
    if (allReusable && (total - used) * 4 <= total) {
        index.m_narrow = base->m_narrow;
        index.m_wide = base->m_wide;
        for (const auto& [key, at] : source.order)
            index.m_entries[size_t(key)] = base->m_entries[size_t(key)];
        const auto keep = [&index](const std::vector<int>& keys) {
            std::vector<int> kept;
            kept.reserve(keys.size());
            for (const int key : keys) {
                if (size_t(key) < index.m_entries.size() && index.m_entries[size_t(key)].at >= 0)
                    kept.push_back(key);
            }
            return kept;
        };
        index.m_narrowKeys = keep(base->m_narrowKeys);
        index.m_wideKeys = keep(base->m_wideKeys);
        index.m_byteCounts = base->m_byteCounts;
        return made;
    }

    // Texts kept from the base are copied; the others are lower-cased straight into the
    // arenas (ASCII without a temporary).
    qsizetype narrowSize = 0;
    qsizetype wideSize = 0;
    for (const auto& [key, at] : source.order) {
        if (reusable(key)) {
            const Entry& e = base->m_entries[size_t(key)];
            (e.wide ? wideSize : narrowSize) += e.titleLength + e.textLength + 2;
        } else {
            const PromptEntry& p = source.prompts[at];
            narrowSize += p.title.size() + p.prompt.size() + 2;
        }
    }
    index.m_narrow.reserve(narrowSize);
    index.m_wide.reserve(wideSize);
    index.m_narrowKeys.reserve(source.order.size());
    for (const auto& [key, at] : source.order) {
        Entry& entry = index.m_entries[size_t(key)];
        if (reusable(key)) {
            const Entry& e = base->m_entries[size_t(key)];
            const qsizetype length = e.titleLength + e.textLength + 2;
            entry = e;
            if (e.wide) {
                entry.at = index.m_wide.size();
                index.m_wide.append(QStringView(base->m_wide).mid(e.at, length));
                index.m_wideKeys.push_back(key);
            } else {
                entry.at = index.m_narrow.size();
                index.m_narrow.append(base->m_narrow.constData() + e.at, length);
                index.m_narrowKeys.push_back(key);
            }
            continue;
        }
        const PromptEntry& p = source.prompts[at];
        if (isAscii(p.title) && isAscii(p.prompt)) {
            entry = Entry{index.m_narrow.size(), int(p.title.size()), int(p.prompt.size()), false};
            appendAsciiLower(index.m_narrow, p.title);
            index.m_narrow.append('\0');
            appendAsciiLower(index.m_narrow, p.prompt);
            index.m_narrow.append('\0');
            index.m_narrowKeys.push_back(key);
            continue;
        }
        const QString title = p.title.toLower();
        const QString text = p.prompt.toLower();
        if (isLatin1(title) && isLatin1(text)) {
            entry = Entry{index.m_narrow.size(), int(title.size()), int(text.size()), false};
            appendLatin1(index.m_narrow, title);
            index.m_narrow.append('\0');
            appendLatin1(index.m_narrow, text);
            index.m_narrow.append('\0');
            index.m_narrowKeys.push_back(key);
        } else {
            entry = Entry{index.m_wide.size(), int(title.size()), int(text.size()), true};
            index.m_wide += title;
            index.m_wide += QChar(0);
            index.m_wide += text;
            index.m_wide += QChar(0);
            index.m_wideKeys.push_back(key);
        }
    }
    for (const char c : std::as_const(index.m_narrow))
        ++index.m_byteCounts[static_cast<unsigned char>(c)];
    index.m_narrow.squeeze();
    index.m_wide.squeeze();
    index.m_narrowKeys.shrink_to_fit();
    return made;
}

qsizetype SearchIndex::findNarrow(qsizetype from, const QByteArray& needle) const {
    // A match holds the needle's rarest byte at its place in the needle: the library's
    // texts are skipped from one of those to the next (memchr's pace) instead of being
    // compared at every byte, which a short needle of common letters would cost.
    qsizetype rare = 0;
    for (qsizetype i = 1; i < needle.size(); ++i) {
        if (m_byteCounts[static_cast<unsigned char>(needle[i])] <
            m_byteCounts[static_cast<unsigned char>(needle[rare])])
            rare = i;
    }
    const char* arena = m_narrow.constData();
    const qsizetype size = m_narrow.size();
    while (from + needle.size() <= size) {
        const void* at = std::memchr(arena + from + rare, needle[rare], size_t(size - from - rare));
        if (!at)
            return -1;
        const qsizetype start = static_cast<const char*>(at) - arena - rare;
        if (start + needle.size() > size)
            return -1;
        if (std::memcmp(arena + start, needle.constData(), size_t(needle.size())) == 0)
            return start;
        from = start + 1;
    }
    return -1;
}

bool SearchIndex::entryMatches(const Entry& entry, QStringView query, const QByteArray& narrowQuery,
                               bool narrowable) const {
    if (entry.at < 0)
        return false;
    if (entry.wide) {
        const QStringView arena(m_wide);
        return arena.mid(entry.at, entry.titleLength).contains(query) ||
               arena.mid(entry.at + entry.titleLength + 1, entry.textLength).contains(query);
    }
    if (!narrowable)
        return false;
    const char* title = m_narrow.constData() + entry.at;
    return holdsBytes(title, entry.titleLength, narrowQuery) ||
           holdsBytes(title + entry.titleLength + 1, entry.textLength, narrowQuery);
}

template <typename Find>
void SearchIndex::scan(qsizetype arenaSize, qsizetype length, const std::vector<int>& keys, Find find,
                       std::vector<bool>& hit) const {
    // After a match the scan goes on at the next prompt; a match that runs over the end of
    // a title or text (only possible for a query holding NUL) does not count.
    if (keys.empty())
        return;
    qsizetype from = 0;
    size_t index = 0;
    const auto startOf = [this, &keys](size_t i) { return m_entries[size_t(keys[i])].at; };
    while (from < arenaSize) {
        const qsizetype at = find(from);
        if (at < 0)
            break;
        // Matches come in text order: the prompt holding this one is at or after the last.
        while (index + 1 < keys.size() && startOf(index + 1) <= at)
            ++index;
        const Entry& e = m_entries[size_t(keys[index])];
        const qsizetype start = e.at;
        const qsizetype titleEnd = start + e.titleLength;
        const qsizetype textEnd = titleEnd + 1 + e.textLength;
        if (at < start || at > textEnd) {
            // In the texts of prompts that went: go on at the next prompt's.
            from = at < start ? start : index + 1 < keys.size() ? startOf(index + 1) : arenaSize;
        } else if (at + length <= titleEnd || (at > titleEnd && at + length <= textEnd)) {
            hit[size_t(keys[index])] = true;
            from = textEnd + 1;
        } else {
            from = at + 1;
        }
    }
}

QList<int> SearchIndex::matching(const QList<int>& keys, const QString& query) const {
    if (query.isEmpty())
        return keys;
    const QVarLengthArray<bool, 64> categoryMatches = categoryNameMatches(m_categoryNames, query);
    const auto categoryMatch = [&](int key) {
        const int slot = size_t(key) < m_categorySlots.size() ? m_categorySlots[size_t(key)] : -1;
        return slot >= 0 && categoryMatches[slot];
    };
    // Only a query of Latin-1 characters can be found in texts that are all Latin-1.
    const bool narrowable = isLatin1(query);
    const QByteArray narrowQuery = narrowable ? query.toLatin1() : QByteArray();
    QList<int> found;

    // A few prompts (one category, an earlier result): look at each of them.
    if (keys.size() * 4 < qsizetype(m_narrowKeys.size() + m_wideKeys.size())) {
        for (const int key : keys) {
            if (categoryMatch(key) || entryMatches(m_entries[size_t(key)], query, narrowQuery, narrowable))
                found.append(key);
        }
        return found;
    }

    // Most of them: one scan of each arena.
    std::vector<bool> hit(m_entries.size(), false);
    if (narrowable)
        scan(
            m_narrow.size(), narrowQuery.size(), m_narrowKeys,
            [this, &narrowQuery](qsizetype from) { return findNarrow(from, narrowQuery); }, hit);
    const QStringView wide(m_wide);
    scan(
        wide.size(), query.size(), m_wideKeys,
        [&wide, &query](qsizetype from) { return wide.indexOf(query, from); }, hit);
    for (const int key : keys) {
        if (hit[size_t(key)] || categoryMatch(key))
            found.append(key);
    }
    return found;
}

std::shared_ptr<const SearchIndex> SearchIndexPlan::index() {
    const QMutexLocker building(&m_building);
    {
        const QMutexLocker state(&m_state);
        if (m_index)
            return m_index;
    }
    std::shared_ptr<const SearchIndex> index = SearchIndex::build(m_source);
    SearchIndex::Source done;
    {
        const QMutexLocker state(&m_state);
        m_index = index;
        done = std::exchange(m_source, {});
    }
    // `done` lets go of the base index and the prompts here, outside the locks.
    return index;
}

std::shared_ptr<const SearchIndex> SearchIndexPlan::built() const {
    const QMutexLocker state(&m_state);
    return m_index;
}

std::pair<std::shared_ptr<const SearchIndex>, bool> SearchIndexPlan::baseForNext() const {
    const QMutexLocker state(&m_state);
    if (m_index)
        return {m_index, true};
    return {m_source.base, false};
}

} // namespace lw
