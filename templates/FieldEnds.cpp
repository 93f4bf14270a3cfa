// SPDX-License-Identifier: MIT
#include "templates/FieldEnds.h"

#include "templates/TemplateScanner.h"
#include "templates/TemplateText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <queue>

namespace lw {

namespace {

constexpr std::int32_t kNone = -1;

// One scan in a group's list: the "[" it started at (as an index into the answers), its raw level
// and its raw count of inner "[". Level and count are the raw values plus the group's and its
// run's counters, so that a character moves every scan of a group at once.
struct Scan {
    qint64 rawLevel;
    qint64 rawOpens;
    std::uint32_t answer;
    std::int32_t next;
};

// Scans in the same state but for their bracket levels, in a list by raw level, lowest first:
// the lowest closes first, and scans of equal level close together.
struct Group {
    std::int32_t head = kNone;
    std::int32_t tail = kNone;
    qsizetype size = 0;
    qint64 adjLevel = 0;
    qint64 adjOpens = 0;
    qint64 depthKey = 0;     // depth = depthKey + the run's depth offset
    std::uint32_t stamp = 0; // changes whenever the lowest level or the run changes
    std::int32_t run = 0;
};

struct HeapEntry {
    qint64 key; // lowest raw level + adjLevel
    std::uint32_t stamp;
    std::int32_t group;
    bool operator>(const HeapEntry& other) const { return key > other.key; }
};

// Groups that see the same characters: the group at depth 0, or a stack of groups at depth above
// 0 (shallowest at the back), outside quotes or frozen inside one.
struct Run {
    std::vector<std::int32_t> stack;
    qint64 brackets = 0; // "[" minus "]" read while outside quotes
    qint64 opens = 0;    // "[" read while outside quotes
    qint64 depthOffset = 0;
    // Groups by lowest level, for the runs at depth above 0; stale entries are skipped.
    std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<>> heap;
};

class SideBySideScan {
  public:
    SideBySideScan(std::vector<FieldEnds::Answer>& answers, qsizetype& steps)
        : m_answers(answers), m_steps(steps) {
        m_scans->reserve(answers.capacity());
    }

    void run(QStringView text) {
        TemplateScanner scanner;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!scanner.unescaped(c))
                continue;
            switch (c.unicode()) {
            case u'[':
                openBracket(i);
                break;
            case u']':
                closeBracketAtZero(i);
                closeBracketAbove(i);
                break;
            case u'(':
                openParenthesis();
                break;
            case u')':
                closeParenthesis();
                break;
            case u'"':
                std::swap(m_positive, m_inDoubleQuote);
                break;
            case u'\'':
                // An apostrophe inside a word neither opens nor closes a quote.
                if (TemplateText::isQuoteMark(text, i))
                    std::swap(m_positive, m_inApostrophe);
                break;
            default:
                break;
            }
        }
        m_steps += text.size();
    }

  private:
    Run& run(std::int32_t index) { return m_runs[static_cast<std::size_t>(index)]; }
    Group& group(std::int32_t index) { return (*m_groups)[static_cast<std::size_t>(index)]; }
    Scan& scan(std::int32_t index) { return (*m_scans)[static_cast<std::size_t>(index)]; }

    qint64 effectiveLevel(const Group& g) { return run(g.run).brackets + g.adjLevel; }
    qint64 effectiveOpens(const Group& g) { return run(g.run).opens + g.adjOpens; }

    // Moves a group to another run, keeping its scans' levels and counts.
    void rebase(Group& g, std::int32_t to) {
        g.adjLevel = effectiveLevel(g) - run(to).brackets;
        g.adjOpens = effectiveOpens(g) - run(to).opens;
        g.run = to;
        ++g.stamp;
    }

    void pushHeap(std::int32_t index) {
        const Group& g = group(index);
        if (g.head != kNone)
            run(g.run).heap.push(HeapEntry{scan(g.head).rawLevel + g.adjLevel, g.stamp, index});
    }

    std::int32_t zeroGroup() { return run(kZero).stack.empty() ? kNone : run(kZero).stack.back(); }

    void openBracket(qsizetype i) {
        for (std::int32_t r : {kZero, m_positive}) {
            ++run(r).brackets;
            ++run(r).opens;
        }
        // The new scan starts after this "[" at level 1, below every scan already at depth 0.
        std::int32_t index = zeroGroup();
        if (index == kNone) {
            index = static_cast<std::int32_t>(m_groups->size());
            m_groups->push_back(Group{});
            run(kZero).stack.push_back(index);
        }
        Group& g = group(index);
        const auto at = static_cast<std::int32_t>(m_scans->size());
        m_scans->push_back(Scan{1 - effectiveLevel(g), -effectiveOpens(g),
                                static_cast<std::uint32_t>(m_answers.size()), g.head});
        g.head = at;
        if (g.tail == kNone)
            g.tail = at;
        ++g.size;
        m_answers.push_back(FieldEnds::Answer{i});
    }

    // The scans of the group at level 1 close at i.
    void closeLowest(qsizetype i, Group& g) {
        const qint64 lowest = scan(g.head).rawLevel;
        const qint64 opens = effectiveOpens(g);
        while (g.head != kNone && scan(g.head).rawLevel == lowest) {
            const Scan& s = scan(g.head);
            FieldEnds::Answer& answer = m_answers[s.answer];
            answer.close = i;
            answer.nested = s.rawOpens + opens > 0;
            g.head = s.next;
            --g.size;
            ++m_steps;
        }
        if (g.head == kNone)
            g.tail = kNone;
        ++g.stamp;
    }

    void closeBracketAtZero(qsizetype i) {
        if (const std::int32_t index = zeroGroup(); index != kNone) {
            Group& g = group(index);
            if (g.head != kNone && scan(g.head).rawLevel + effectiveLevel(g) == 1)
                closeLowest(i, g);
        }
        --run(kZero).brackets;
    }

    void closeBracketAbove(qsizetype i) {
        Run& r = run(m_positive);
        while (!r.heap.empty()) {
            const HeapEntry top = r.heap.top();
            ++m_steps;
            const Group& g = group(top.group);
            if (top.stamp != g.stamp || g.run != m_positive) {
                r.heap.pop();
                continue;
            }
            if (top.key + r.brackets != 1)
                break;
            r.heap.pop();
            closeLowest(i, group(top.group));
            pushHeap(top.group);
        }
        --r.brackets;
    }

    void openParenthesis() {
        Run& positive = run(m_positive);
        ++positive.depthOffset;
        const std::int32_t index = zeroGroup();
        run(kZero).stack.clear();
        if (index == kNone || group(index).head == kNone)
            return;
        Group& g = group(index);
        rebase(g, m_positive);
        g.depthKey = 1 - positive.depthOffset;
        positive.stack.push_back(index);
        pushHeap(index);
    }

    void closeParenthesis() {
        Run& positive = run(m_positive);
        if (positive.stack.empty())
            return;
        --positive.depthOffset;
        const std::int32_t shallowest = positive.stack.back();
        if (group(shallowest).depthKey + positive.depthOffset > 0)
            return;
        positive.stack.pop_back();
        const std::int32_t zero = zeroGroup();
        if (zero == kNone) {
            rebase(group(shallowest), kZero);
            run(kZero).stack.push_back(shallowest);
            return;
        }
        // The smaller group's scans move into the larger.
        const bool zeroIsBig = group(zero).size >= group(shallowest).size;
        const std::int32_t big = zeroIsBig ? zero : shallowest;
        const std::int32_t small = zeroIsBig ? shallowest : zero;
        merge(group(small), group(big));
        rebase(group(big), kZero);
        run(kZero).stack.assign(1, big);
    }

    void merge(Group& from, Group& into) {
        const qint64 levelShift = effectiveLevel(from) - effectiveLevel(into);
        const qint64 opensShift = effectiveOpens(from) - effectiveOpens(into);
        for (std::int32_t at = from.head; at != kNone; at = scan(at).next) {
            scan(at).rawLevel += levelShift;
            scan(at).rawOpens += opensShift;
            ++m_steps;
        }
        if (from.head == kNone) {
            // nothing to move
        } else if (into.head == kNone) {
            into.head = from.head;
            into.tail = from.tail;
        } else if (scan(from.head).rawLevel >= scan(into.tail).rawLevel) {
            scan(into.tail).next = from.head;
            into.tail = from.tail;
        } else {
            // Put each moved scan in place, walking the larger list from its lowest level: as far
            // as the moved levels reach, which after text without quotes is not at all.
            std::int32_t before = kNone;
            std::int32_t after = into.head;
            for (std::int32_t moving = from.head; moving != kNone;) {
                const std::int32_t next = scan(moving).next;
                while (after != kNone && scan(after).rawLevel <= scan(moving).rawLevel) {
                    before = after;
                    after = scan(after).next;
                    ++m_steps;
                }
                scan(moving).next = after;
                (before == kNone ? into.head : scan(before).next) = moving;
                if (after == kNone)
                    into.tail = moving;
                before = moving;
                moving = next;
            }
        }
        into.size += from.size;
        from.head = from.tail = kNone;
        from.size = 0;
        ++from.stamp;
    }

    static constexpr std::int32_t kZero = 0;

    std::vector<FieldEnds::Answer>& m_answers;
    qsizetype& m_steps;
    ReusedBuffer<Scan> m_scans;
    ReusedBuffer<Group> m_groups;
    std::array<Run, 4> m_runs;
    std::int32_t m_positive = 1;
    std::int32_t m_inDoubleQuote = 2;
    std::int32_t m_inApostrophe = 3;
};

} // namespace

FieldEnds::FieldEnds(QStringView text) {
    m_answers->reserve(static_cast<std::size_t>(text.count(u'[')));
    SideBySideScan(*m_answers, m_steps).run(text);
}

std::optional<TemplateParser::FieldEnd> FieldEnds::at(qsizetype open) const {
    // The parser asks in text order: go on from the last answer.
    const std::vector<Answer>& answers = *m_answers;
    if (m_cursor >= answers.size() || answers[m_cursor].open > open)
        m_cursor = 0;
    while (m_cursor < answers.size() && answers[m_cursor].open < open)
        ++m_cursor;
    if (m_cursor == answers.size() || answers[m_cursor].open != open)
        return std::nullopt;
    const Answer& answer = answers[m_cursor];
    if (answer.close < 0)
        return std::nullopt;
    return TemplateParser::FieldEnd{answer.close, answer.nested};
}

} // namespace lw
