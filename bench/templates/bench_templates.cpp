// SPDX-License-Identifier: MIT
// Times parsing and composing of the longest sample prompt, of a 100 KB template with 1,000
// fields (about 100 K characters) and of 100 K characters in which every second one is a "[" that
// closes nowhere (a pasted log or code block). Targets: under 50 µs, 5 ms and 5 ms per
// parse-and-compose.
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

namespace {

const QString longestSample = QStringLiteral(
    "Generate a comprehensive video production prompt with cinematic quality direction. Include detailed shot "
    "lists, camera specifications, lighting direction, color grading references, and post-production notes. "
    "Structure as a professional creative brief. [Include B-roll suggestions.|toggle::true] [Add sound design "
    "notes.|toggle::true]\n\nProject type: [>Type|dropdown:commercial|music video|short film|social "
    "content|corporate]\nReference: [>Style|dropdown:Wes Anderson|Christopher Nolan|Studio "
    "Ghibli|documentary|high fashion]\nPalette: [>Palette|dropdown:warm naturals|cold desaturated|vivid "
    "saturated|monochromatic|vintage film]\nAspect ratio: [>Ratio|dropdown:2.39:1 (cinema)|16:9 (standard)|4:3 "
    "(classic)|9:16 (vertical)::#2]\nDuration in seconds: [>Duration|stepper(10,120,5)::30]\n\nCamera: "
    "[Camera|multiselect:wide establishing|medium dialogue|close-up detail|POV|overhead|slow "
    "motion::#1,#2,#3]\n\n[DESCRIBE YOUR COMPLETE VIDEO CONCEPT]");

// About 100 KB with 1,000 fields of every kind between paragraphs of literal text.
QString largeTemplate() {
    const QStringList fields{
        "[Topic]", "[>Tone|cycler:calm|bold|playful::#2]", "[Count|stepper(1,50,1)::7]",
        "[Areas|multiselect(sep=' / ', last=' and '):a|b|c|d|e::#1,#3,#5]", "[Include notes.|checkbox::yes]",
        "[*Body|textarea(2,8)::some text]", "[Ratio|slider(0,1,0.05)::0.35]", "[Accent|color(rgba)::#8000ff00]",
        "[When|date(dd.MM.yyyy)::2024-03-01]", "[?Extra]",
    };
    const QString paragraph = QStringLiteral(
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
        "dolore magna aliqua (with \\[escaped] brackets). ");
    QString text;
    text.reserve(110 * 1024);
    // Paragraph lengths chosen so that the whole text is about 100 K characters.
    for (int i = 0; i < 1000; ++i) {
        text += paragraph.left(i % 3 == 0 ? paragraph.size() : 33);
        text += fields[i % fields.size()];
        text += i % 5 == 4 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return text;
}

// "[a[a[a…": fifty thousand openings without an end.
QString unmatchedBrackets() {
    QString text;
    text.reserve(100 * 1024);
    for (int i = 0; i < 50'000; ++i)
        text += QStringLiteral("[a");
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
    std::printf("%-30s %7lld chars %5lld fields  parse %9.1f us  compose %9.1f us  total %9.1f us  (target < %.0f us) %s\n",
                name, static_cast<long long>(text.size()), static_cast<long long>(fields), f.parseMedian,
                f.composeMedian, f.totalMedian, targetMicros, f.totalMedian < targetMicros ? "ok" : "SLOW");
}

} // namespace

int main() {
    std::printf("median of repeated runs; one page's date caches kept warm, as the send page keeps them\n");
    report("longest sample prompt", longestSample, 2000, 50.0);
    report("100 K chars, 1000 fields", largeTemplate(), 100, 5000.0);
    report("100 K chars, 50 K unmatched [", unmatchedBrackets(), 100, 5000.0);
    return 0;
}
