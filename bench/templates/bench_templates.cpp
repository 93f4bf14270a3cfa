// SPDX-License-Identifier: MIT
// Times parsing and composing of the longest sample prompt, of a 100 KB template with 1,000
// fields (about 100 K characters) and of 100 K characters of brackets that close nowhere (a
// pasted log or code block), in the scan's cheapest and costliest states. Targets: at most 50 µs
// for the sample, 5 ms for each 100 K text, per parse-and-compose.
#include "bench/templates/BenchTemplateTexts.h"
#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/PromptComposer.h"
#include "templates/TemplateParser.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace lw;
using lw::bench::largeTemplate;
using lw::bench::longestSample;

namespace {

// `unit` again and again up to 100 K characters: "[a" gives fifty thousand openings without an
// end (a pasted log or code block); "[(" and "[\"" keep every one of them inside an argument list
// or a quote, the scan's costlier states.
QString repeated(QStringView unit) {
    QString text;
    text.reserve(100'000 + unit.size());
    while (text.size() < 100'000)
        text += unit;
    return text;
}

struct Figures {
    double parseMedian;
    double composeMedian;
    double totalMedian;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Figures measure(const QString& text, int rounds) {
    std::vector<double> parse;
    std::vector<double> compose;
    std::vector<double> total;
    DateTimeFormats formats; // one page's caches, as the send page keeps them
    for (int i = 0; i < rounds; ++i) {
        FieldValueNormalizer values(formats);
        QElapsedTimer timer;
        timer.start();
        const TemplateSegments segments = TemplateParser::parseTemplate(text, formats);
        const qint64 parsed = timer.nsecsElapsed();
        // The user's inputs: every required field without a default gets a value (not timed).
        for (const TemplateFieldPtr& field : TemplateParser::templateFields(segments)) {
            if (field->defaultValue.isEmpty() && !field->optional)
                field->controller->setTextCursorAtEnd(QStringLiteral("filled in"));
        }
        timer.restart();
        const auto result = PromptComposer::composePromptText(segments, values);
        const qint64 composed = timer.nsecsElapsed();
        if (!result.text) {
            std::printf("a required field is missing: the figures would not be meaningful\n");
            std::exit(1);
        }
        parse.push_back(parsed / 1000.0);
        compose.push_back(composed / 1000.0);
        total.push_back((parsed + composed) / 1000.0);
    }
    return {median(parse), median(compose), median(total)};
}

void report(const char* name, const QString& text, int rounds, double targetMicros) {
    const auto fields = TemplateParser::templateFields(TemplateParser::parseTemplate(text)).size();
    const Figures f = measure(text, rounds);
    std::printf("%-30s %7lld chars %5lld fields  parse %9.1f us  compose %9.1f us  total %9.1f us  (target "
                "<= %.0f us) %s\n",
                name, static_cast<long long>(text.size()), static_cast<long long>(fields), f.parseMedian,
                f.composeMedian, f.totalMedian, targetMicros,
                f.totalMedian <= targetMicros ? "met" : "NOT MET");
}

} // namespace

int main() {
    std::printf("median of repeated runs; one page's date caches kept warm, as the send page keeps them\n");
    report("longest sample prompt", longestSample(), 2000, 50.0);
    report("100 K chars, 1000 fields", largeTemplate(), 100, 5000.0);
    report("100 K chars, 50 K unmatched [", repeated(u"[a"), 100, 5000.0);
    report("100 K chars, \"[(\" repeated", repeated(u"[("), 100, 5000.0);
    report("100 K chars, '[\"' repeated", repeated(u"[\""), 100, 5000.0);
    return 0;
}
