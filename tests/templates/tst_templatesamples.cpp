// SPDX-License-Identifier: MIT
#include "FieldDescription.h"

#include "templates/TemplateParser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace lw;
using namespace lw::test;

namespace {

// Returns an empty array both when the file can't be opened and when its content isn't a JSON
// array, so callers see a failure only as a size of zero.
QJsonArray loadSamples() {
    QFile file(QStringLiteral(LW_TEMPLATES_TEST_DATA "/sample_prompts.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// An absent key reads as an undefined value, whose toArray is empty, so a sample field without
// options yields an empty list.
QStringList toStringList(const QJsonValue& v) {
    QStringList list;
    for (const QJsonValue& item : v.toArray())
        list.append(item.toString());
    return list;
}

} // namespace

// The library's sample prompts, in English and translated, must read into their declared fields.
class TestTemplateSamples : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs this slot with the test of the same name through the _data suffix and runs
    // that test once for each row added here.
    void samplesParseToTheirFields_data();
    void samplesParseToTheirFields();
    void translationKeepsTheShape();
};

void TestTemplateSamples::samplesParseToTheirFields_data() {
    QTest::addColumn<QJsonObject>("sample");
    const QJsonArray samples = loadSamples();
    // Turns the empty array of a failed load into a test failure instead of a run with no rows.
    QVERIFY2(samples.size() >= 10, "fixture tests/data/templates/sample_prompts.json missing or short");
    for (const QJsonValue& s : samples)
        QTest::newRow(qPrintable(s[QStringLiteral("name")].toString())) << s.toObject();
}

void TestTemplateSamples::samplesParseToTheirFields() {
    QFETCH(QJsonObject, sample);
    const QString prompt = sample[QStringLiteral("prompt")].toString();
    const QJsonArray expectedFields = sample[QStringLiteral("fields")].toArray();
    const auto fields = TemplateParser::templateFields(TemplateParser::parseTemplate(prompt));

    QStringList tokens;
    for (const auto& f : fields)
        tokens.append(f->token);
    QStringList expectedTokens;
    for (const QJsonValue& e : expectedFields)
        expectedTokens.append(e[QStringLiteral("token")].toString());
    // The token lists are compared before anything else. QCOMPARE leaves the function on a
    // mismatch, so the loop below can index both lists with the same i.
    QCOMPARE(tokens, expectedTokens);

    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QJsonObject e = expectedFields[i].toObject();
        const QString marks = e[QStringLiteral("marks")].toString();
        // The marks string is spelled out as separate properties. Marks of "*>" give trailing
        // true, optional false and, through the insert below, block true.
        QVariantMap expected{
            {QStringLiteral("type"), e[QStringLiteral("type")].toString()},
            {QStringLiteral("label"), e[QStringLiteral("label")].toString()},
            {QStringLiteral("default"), e[QStringLiteral("default")].toString()},
            {QStringLiteral("options"), toStringList(e[QStringLiteral("options")])},
            {QStringLiteral("trailing"), boolText(marks.contains(u'>'))},
            {QStringLiteral("optional"), boolText(marks.contains(u'?'))},
        };
        // Unlike trailing and optional, which are stated either way, block enters the map only for
        // a marked field.
        if (marks.contains(u'*'))
            expected.insert(QStringLiteral("block"), QStringLiteral("true"));
        const QString problems = fieldMismatches(*fields[i], expected);
        QVERIFY2(problems.isEmpty(), qPrintable(fields[i]->token + u'\n' + problems));
    }
}

// Parses the English and German texts of one sample and compares their fields pair by pair. Both
// are looked up by exact name, so renaming either in the fixture breaks the pairing.
void TestTemplateSamples::translationKeepsTheShape() {
    QJsonObject en;
    QJsonObject de;
    for (const QJsonValue& s : loadSamples()) {
        if (s[QStringLiteral("name")] == QStringLiteral("Advanced Style Transfer (en)"))
            en = s.toObject();
        if (s[QStringLiteral("name")] == QStringLiteral("Advanced Style Transfer (de)"))
            de = s.toObject();
    }
    const auto a = TemplateParser::templateFields(
        TemplateParser::parseTemplate(en[QStringLiteral("prompt")].toString()));
    const auto b = TemplateParser::templateFields(
        TemplateParser::parseTemplate(de[QStringLiteral("prompt")].toString()));
    // The counts must match first, because the loop runs to the size of a and indexes b with it.
    QCOMPARE(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i]->type, a[i]->type);
        // Only the number of options is compared, since their wording changes with the language;
        // labels and defaults are left out of the comparison as well.
        QCOMPARE(b[i]->options.size(), a[i]->options.size());
        QCOMPARE(b[i]->trailing, a[i]->trailing);
        QCOMPARE(b[i]->block, a[i]->block);
        // Limits and step are numbers, so a translation must carry them over exactly.
        QCOMPARE(b[i]->min, a[i]->min);
        QCOMPARE(b[i]->max, a[i]->max);
        QCOMPARE(b[i]->step, a[i]->step);
    }
}

QTEST_GUILESS_MAIN(TestTemplateSamples)
#include "tst_templatesamples.moc"
