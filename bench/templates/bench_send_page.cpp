// SPDX-License-Identifier: MIT
// Times what the send page does in C++ when it shows a prompt and when the user types:
// opening the longest sample prompt (parse + layout plan, target under 2 ms), one keystroke
// in a field to the updated composed text (under 1 ms), and the layout plan of a template
// with 1,000 fields (under 16 ms, one frame).
#include "bench/templates/BenchTemplateTexts.h"
#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/PromptComposer.h"
#include "templates/TemplateParser.h"
#include "templates/ui/TemplateLayoutPlan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace lw;

namespace {

double medianMicros(int rounds, const std::function<void()>& prepare, const std::function<void()>& timed) {
    std::vector<double> samples;
    samples.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        timed();
        samples.push_back(timer.nsecsElapsed() / 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

bool report(const char* name, double micros, double targetMicros) {
    const bool ok = micros < targetMicros;
    std::printf("%-44s %10.1f us  target < %.0f us: %s\n", name, micros, targetMicros, ok ? "met" : "NOT MET");
    return ok;
}

// The longest template of the sample library in any of the shipped languages, read from the
// language files; the built-in stand-in when they cannot be read.
QString longestSamplePrompt(QString* where) {
    QString longest = bench::longestSample();
    *where = QStringLiteral("built-in stand-in");
    const QDir dir(QStringLiteral(LW_I18N_ASSETS_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const QString text = it.value().toString();
            if (it.key().startsWith(QLatin1String("sample")) && it.key().endsWith(QLatin1String("Prompt")) &&
                text.size() > longest.size()) {
                longest = text;
                *where = name + QLatin1Char(' ') + it.key();
            }
        }
    }
    return longest;
}

} // namespace

int main() {
    std::printf("median of repeated runs; one page's date caches kept warm, as the send page keeps them\n");
    DateTimeFormats formats;
    QString where;
    const QString sample = longestSamplePrompt(&where);
    std::printf("longest sample prompt: %s, %lld characters\n", qPrintable(where), static_cast<long long>(sample.size()));
    volatile qsizetype sink = 0;

    const double open = medianMicros(500, [] {}, [&] {
        const TemplateSegments segments = TemplateParser::parseTemplate(sample, formats);
        sink = TemplateLayoutPlan::build(segments).toVariant().size();
    });

    // A keystroke: the field's raw text changes and the composed text is built again.
    TemplateSegments shown = TemplateParser::parseTemplate(sample, formats);
    const QList<TemplateFieldPtr> fields = TemplateParser::templateFields(shown);
    FieldValueNormalizer values(formats);
    for (const TemplateFieldPtr& field : fields) {
        if (field->defaultValue.isEmpty())
            field->controller->setTextCursorAtEnd(QStringLiteral("a concept"));
    }
    const TemplateFieldPtr typed = fields.last();
    QString text = QStringLiteral("a concept");
    const double keystroke = medianMicros(2000, [&] { text += QLatin1Char('x'); }, [&] {
        typed->controller->setTextCursorAtEnd(text);
        sink = PromptComposer::composePromptText(shown, values).text->size();
    });

    const TemplateSegments large = TemplateParser::parseTemplate(bench::largeTemplate(), formats);
    const double plan = medianMicros(50, [] {}, [&] { sink = TemplateLayoutPlan::build(large).toVariant().size(); });

    bool ok = report("longest sample: parse + layout plan", open, 2000.0);
    ok = report("keystroke to composed text", keystroke, 1000.0) && ok;
    ok = report("layout plan, 1000 fields", plan, 16000.0) && ok;
    (void)sink;
    return ok ? 0 : 1;
}
