// SPDX-License-Identifier: MIT
#include "FieldDescription.h"

#include "templates/ChoiceValues.h"
#include "templates/ColorValues.h"
#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/NumberValues.h"
#include "templates/TemplateParser.h"

#include <QTest>

using namespace lw;
using lw::test::US;

// Checks how raw field text becomes canonical text, both through the whole path (template text,
// parser, normaliser) and directly on the helpers for choices, number steps, colour alpha and date
// patterns. Qt Test runs each private slot as a test and feeds it the rows of the slot with the
// same name plus "_data", so the two must be renamed together, and the column names and types must
// match the QFETCH calls. The tests share no state: those that need a formats object or a
// normaliser build their own, so their order does not matter.
class TestFieldValues : public QObject {
    Q_OBJECT
  private slots:
    void normalize_data();
    void normalize();
    void selectedOptions_data();
    void selectedOptions();
    void stepDecimals_data();
    void stepDecimals();
    void alpha_data();
    void alpha();
    void invalidPatternReplacedOnce();
    void currentValueIsCachedPerField();
};

// A field written as a template, a raw value, and the canonical value it normalises to.
void TestFieldValues::normalize_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");

    const QString dropdown = "[A|dropdown:medium|hard::medium]";
    // Options are matched without trimming: " hard" is not "hard", so the default after "::" wins.
    QTest::newRow("choice with leading space gives default") << dropdown << " hard"
                                                             << "medium";
    // "#2" would name "hard" if numbers counted in a dropdown's raw value. They do count in
    // multiselect values, see selectedOptions_data.
    QTest::newRow("choice by number gives default") << dropdown << "#2"
                                                    << "medium";
    QTest::newRow("choice option stays") << dropdown << "hard"
                                         << "hard";
    // The result follows the order of the raw value, not of the options. The text around the field
    // must not count as a field, since normalize() expects exactly one.
    QTest::newRow("multiselect joins by unit separator") << "x [A|multiselect:a|b|c] y"
                                                         << "c, a"
                                                         << "c" + US + "a";
    // An empty raw value means nothing is selected, so the default "#1" is not put in its place.
    QTest::newRow("multiselect empty raw is empty") << "[A|multiselect:a|b::#1]"
                                                    << ""
                                                    << "";
    QTest::newRow("boolean Yes") << "[A|checkbox]"
                                 << "Yes"
                                 << "true";
    // "y" is not read as yes. The "true" comes from the default "on", and the next row shows the
    // same input giving "false" without a default.
    QTest::newRow("boolean unreadable takes default") << "[A|checkbox::on]"
                                                      << "y"
                                                      << "true";
    QTest::newRow("boolean unreadable default false") << "[A|switch]"
                                                      << "y"
                                                      << "false";
    const QString range = "[A|number(1,10)]";
    QTest::newRow("number below min") << range << "0"
                                      << "1";
    QTest::newRow("number above max") << range << "11"
                                      << "10";
    // With neither a readable value nor a default, the minimum is used, here 1.
    QTest::newRow("number unreadable gives default") << range << "abc"
                                                     << "1";
    QTest::newRow("precision 2") << "[A|number(precision=2)]"
                                 << "3.14159"
                                 << "3.14";
    // 2.5 is a tie that rounding to even would turn into 2. Together with the next row it fixes
    // that ties move away from zero.
    QTest::newRow("precision 0 half up") << "[A|number(precision=0)]"
                                         << "2.5"
                                         << "3";
    QTest::newRow("precision 0 half away from zero") << "[A|number(precision=0)]"
                                                     << "-2.5"
                                                     << "-3";
    // Twelve decimals is the upper limit for a larger precision, and the zeros are still padded up
    // to it.
    QTest::newRow("precision 20 prints 12 decimals") << "[A|number(precision=20)]"
                                                     << "1"
                                                     << "1.000000000000";
    QTest::newRow("precision pads") << "[A|number(precision=2)]"
                                    << "3.1"
                                    << "3.10";
    // A step supplies a number of decimals, not a grid: 0.5 has one decimal, so 2.25 becomes 2.3
    // although that is no multiple of 0.5.
    QTest::newRow("step 0.5 rounds 2.25 up") << "[A|number(step=0.5)]"
                                             << "2.25"
                                             << "2.3";
    // Unlike a precision, which pads 3.1 to 3.10, the decimals taken from a step are a maximum.
    QTest::newRow("step 0.5 drops trailing zero") << "[A|number(step=0.5)]"
                                                  << "2.0"
                                                  << "2";
    QTest::newRow("step 1 rounds") << "[A|number(step=1)]"
                                   << "2.6"
                                   << "3";
    // Snapping to multiples of 0.25 would give 1. The step allows two decimals and 1.1 needs one,
    // so it stays as it is.
    QTest::newRow("step does not snap") << "[A|number(step=0.25)]"
                                        << "1.1"
                                        << "1.1";
    QTest::newRow("no precision no step shortest") << "[A|number]"
                                                   << "2.5"
                                                   << "2.5";
    QTest::newRow("exponent reads") << "[A|number]"
                                    << "1e3"
                                    << "1000";
    // A maximum alone gives no fallback value, so the result is 0 and not 5.
    QTest::newRow("number no default no min gives 0") << "[A|number(max=5)]"
                                                      << "x"
                                                      << "0";
    // Words and forms that a general-purpose reader would accept are no numbers here.
    QTest::newRow("inf is no number") << range << "inf"
                                      << "1";
    // If this were read as infinity, clamping to the range would give 10. The minimum 1 shows that
    // it was rejected before clamping.
    QTest::newRow("Infinity is no number") << range << "Infinity"
                                           << "1";
    QTest::newRow("nan is no number") << range << "nan"
                                      << "1";
    // As a hexadecimal float this is 8, which lies inside the range and would come back as 8.
    QTest::newRow("hex float is no number") << range << "0x1p3"
                                            << "1";
    // An overflow counts as unreadable and is not clamped to the maximum 10.
    QTest::newRow("overflowing exponent is no number") << range << "1e999"
                                                       << "1";
    QTest::newRow("underflow reads as zero") << "[A|number]"
                                             << "1e-999"
                                             << "0";
    // The fourth argument is a precision too large to hold. It is ignored rather than cut to 12
    // decimals, so the step 0.5 decides and leaves one decimal.
    QTest::newRow("huge precision is dropped") << "[A|number(0,10,0.5,99999999999999999999)]"
                                               << "2.25"
                                               << "2.3";
    // A default number that names no option counts as no default, and the first option takes over.
    QTest::newRow("choice default huge number gives first") << "[A|dropdown:x|y::#99999999999999999999]"
                                                            << "z"
                                                            << "x";
    // Each short digit is doubled, so "abc" means AABBCC, and the output is in upper case.
    QTest::newRow("colour short hex") << "[A|color]"
                                      << "#abc"
                                      << "#AABBCC";
    QTest::newRow("colour short hex without hash") << "[A|color]"
                                                   << "abc"
                                                   << "#AABBCC";
    // With eight digits the alpha comes first: 80 is the alpha and 00ff00 the colour. The
    // automatic format keeps an alpha that is not opaque.
    QTest::newRow("colour with alpha in auto") << "[A|color]"
                                               << "#8000ff00"
                                               << "#8000FF00";
    // The alpha moves from the front to the end and is written as a fraction: 128 / 255 = 0.50196,
    // printed as 0.502.
    QTest::newRow("colour with alpha in rgba") << "[A|color(rgba)]"
                                               << "#8000ff00"
                                               << "rgba(0,255,0,0.502)";
    QTest::newRow("colour function any case and spaces") << "[A|color]"
                                                         << "RGB(255, 0, 0)"
                                                         << "#FF0000";
    // Channels are not clamped to 255. One bad channel makes the whole colour unreadable, and
    // without a default the result is empty.
    QTest::newRow("colour channel out of range") << "[A|color]"
                                                 << "rgb(256,0,0)"
                                                 << "";
    QTest::newRow("colour channel huge") << "[A|color]"
                                         << "rgb(99999999999999999999,0,0)"
                                         << "";
    // 0.5 * 255 = 127.5 rounds to 128, which is hexadecimal 80. The next row reaches the same
    // colour with the alpha given as a byte.
    QTest::newRow("rgba fraction alpha") << "[A|color]"
                                         << "rgba(0,0,0,0.5)"
                                         << "#80000000";
    QTest::newRow("rgba byte alpha") << "[A|color]"
                                     << "rgba(0,0,0,128)"
                                     << "#80000000";
    // An alpha of 1 is read as the fraction, so it means 255 and not the byte 1. An opaque colour
    // is written without alpha digits.
    QTest::newRow("argb alpha 1 is opaque") << "[A|color]"
                                            << "argb(1,0,0,0)"
                                            << "#000000";
    QTest::newRow("colour five digits") << "[A|color]"
                                        << "#12345"
                                        << "";
    QTest::newRow("colour seven digits") << "[A|color]"
                                         << "#1234567"
                                         << "";
    // The prefix is accepted in upper case too. The hex format has no place for alpha, so the
    // leading 80 is dropped.
    QTest::newRow("colour 0x prefix in hex format") << "[A|color(hex)]"
                                                    << "0X80102030"
                                                    << "#102030";
    QTest::newRow("colour rgb format drops alpha") << "[A|color(rgb)]"
                                                   << "#80102030"
                                                   << "rgb(16,32,48)";
    // Here the alpha is written as the byte 128, while the rgba format writes a fraction.
    QTest::newRow("colour argb format") << "[A|color(argb)]"
                                        << "#80102030"
                                        << "argb(128,16,32,48)";
    // The default passes through the same conversion as a raw value, so "#00f" comes out in the
    // long form.
    QTest::newRow("colour falls back to default") << "[A|color::#00f]"
                                                  << "nope"
                                                  << "#0000FF";
    // ISO dates are read whatever the field's own pattern is, and the pattern shapes the output.
    QTest::newRow("date ISO into pattern") << "[A|date(dd.MM.yyyy)]"
                                           << "2024-03-01"
                                           << "01.03.2024";
    // Reading is looser than writing: single digits are accepted for "dd" and "MM" but come out
    // padded.
    QTest::newRow("date reads its own pattern") << "[A|date(dd.MM.yyyy)]"
                                                << "5.3.2024"
                                                << "05.03.2024";
    // A day that does not exist is refused, not carried over into March.
    QTest::newRow("date out of range") << "[A|date(dd.MM.yyyy)]"
                                       << "31.02.2024"
                                       << "";
    QTest::newRow("date with month name") << "[A|date(d MMMM yyyy)]"
                                          << "2024-03-01"
                                          << "1 March 2024";
    QTest::newRow("date quoted literal") << "[A|date(yyyy 'year' MM)]"
                                         << "2024-03-01"
                                         << "2024 year 03";
    QTest::newRow("time H:MM form") << "[A|time]"
                                    << "7:30"
                                    << "07:30";
    QTest::newRow("time unreadable is empty") << "[A|time]"
                                              << "noon"
                                              << "";
    // The colon inside the default must survive the parsing of "::", and the default is padded
    // like a typed time.
    QTest::newRow("time falls back to default") << "[A|time::8:15]"
                                                << "noon"
                                                << "08:15";
    QTest::newRow("time twelve hour pattern") << "[A|time(h:mm a)]"
                                              << "14:05"
                                              << "2:05 PM";
    QTest::newRow("datetime with space") << "[A|datetime]"
                                         << "2024-03-01 14:30"
                                         << "2024-03-01 14:30";
    // Plain text is not trimmed, so both the leading and the trailing spaces must come back.
    QTest::newRow("text unchanged") << "[A]"
                                    << "  as typed "
                                    << "  as typed ";
}

void TestFieldValues::normalize() {
    QFETCH(QString, field);
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    DateTimeFormats formats;
    FieldValueNormalizer values(formats);
    const auto fields = TemplateParser::templateFields(TemplateParser::parseTemplate(field, formats));
    QCOMPARE(fields.size(), 1);
    QCOMPARE(values.normalizeFieldValue(*fields.first(), raw), expected);
}

void TestFieldValues::selectedOptions_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");

    // "#1" and "x" name the same option, so three items yield one entry.
    QTest::newRow("repeats and numbers collapse")
        << "#1,#1,x" << QStringList{"x", "y"} << ", " << QStringList{"x"};
    // Once a unit separator is present, commas no longer split. That lets an option such as "x, y"
    // contain the visible separator.
    QTest::newRow("unit separator splits only there")
        << "x, y" + US + "z" << QStringList{"x", "y", "x, y", "z"} << ", " << QStringList{"x, y", "z"};
    QTest::newRow("separator splits") << "a, b" << QStringList{"a", "b"} << ", " << QStringList{"a", "b"};
    // The separator "; " with its space does not occur in "a;b". Splitting at commas then leaves
    // the single item "a;b", which is no option, so nothing is selected.
    QTest::newRow("absent separator falls back to commas")
        << "a;b" << QStringList{"a", "b"} << "; " << QStringList();
    QTest::newRow("value order is kept")
        << "#2, #1" << QStringList{"a", "b"} << ", " << QStringList{"b", "a"};
    QTest::newRow("escaped comma stays in the item")
        << "a\\,b,c" << QStringList{"a,b", "c"} << ", " << QStringList{"a,b", "c"};
    // A backslash is removed before a comma or a pipe but stays before a question mark, so the
    // option without it must not match.
    QTest::newRow("escaped question mark keeps backslash")
        << "\\?x" << QStringList{"\\?x", "?x"} << ", " << QStringList{"\\?x"};
    QTest::newRow("escaped pipe is unescaped") << "\\|x" << QStringList{"|x"} << ", " << QStringList{"|x"};
    // The backslash stands before the first character of " / ", so that occurrence does not split
    // and the backslash stays in the item. Option "a" is listed to catch a split there.
    QTest::newRow("escaped separator does not split")
        << "a\\ / b / c" << QStringList{"a\\ / b", "c", "a"} << " / " << QStringList{"a\\ / b", "c"};
    // Numbers start at 1. With two options, "#0" and "#3" are skipped without spoiling the valid
    // "#2".
    QTest::newRow("number out of range skipped")
        << "#0,#3,#2" << QStringList{"a", "b"} << ", " << QStringList{"b"};
}

void TestFieldValues::selectedOptions() {
    QFETCH(QString, value);
    QFETCH(QStringList, options);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);
    QCOMPARE(ChoiceValues::selectedOptions(value, options, nullptr, separator), expected);
}

void TestFieldValues::stepDecimals_data() {
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("0.25") << 0.25 << 2;
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("5") << 5.0 << 0;
    // Such a small number is usually printed with an exponent, so counting the characters after a
    // decimal point would not find the 7.
    QTest::newRow("0.0000001") << 0.0000001 << 7;
    QTest::newRow("negative") << -0.05 << 2;
    QTest::newRow("zero") << 0.0 << 0;
    // A step that needs more than 12 decimals yields 0, not the limit 12.
    QTest::newRow("tiny beyond 12") << 1e-20 << 0;
}

void TestFieldValues::stepDecimals() {
    QFETCH(double, step);
    QFETCH(int, decimals);
    QCOMPARE(NumberValues::stepDecimals(step), decimals);
}

void TestFieldValues::alpha_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QString>("printed");
    // Text to byte to text is not exact: "0.5" becomes 128, and 128 / 255 prints as 0.502.
    QTest::newRow("half") << "0.5" << 128 << "0.502";
    QTest::newRow("one is opaque") << "1" << 255 << "1";
    // Values above 1 are bytes and get rounded, so 1.5 becomes 2, and 2 / 255 = 0.0078 prints as
    // 0.008.
    QTest::newRow("1.5 is a byte value") << "1.5" << 2 << "0.008";
    QTest::newRow("zero") << "0" << 0 << "0";
    QTest::newRow("51") << "51" << 51 << "0.2";
}

void TestFieldValues::alpha() {
    QFETCH(QString, text);
    QFETCH(int, alpha);
    QFETCH(QString, printed);
    // Wrapping the expected number keeps an alpha of 0 distinct from an unreadable text, which
    // gives an empty optional.
    QCOMPARE(ColorValues::parseAlphaValue(text), std::optional<int>(alpha));
    QCOMPARE(ColorValues::formatAlpha(alpha), printed);
    // Values just outside the range are refused rather than clamped. These two checks do not
    // depend on the row.
    QCOMPARE(ColorValues::parseAlphaValue(u"256"), std::nullopt);
    QCOMPARE(ColorValues::parseAlphaValue(u"-0.1"), std::nullopt);
}

void TestFieldValues::invalidPatternReplacedOnce() {
    DateTimeFormats formats;
    // A pattern that cannot be used is replaced as a whole by the default of its kind; the valid
    // "dd" is not kept.
    QCOMPARE(formats.resolveDateTimeFormat(TemplateDateTimeKind::Date, "dd.qq"),
             QStringLiteral("yyyy-MM-dd"));
    // The same pattern on the same object must now give the time default, so an answer remembered
    // for a pattern has to be kept apart by kind.
    QCOMPARE(formats.resolveDateTimeFormat(TemplateDateTimeKind::Time, "dd.qq"), QStringLiteral("HH:mm"));
    QCOMPARE(formats.resolveDateTimeFormat(TemplateDateTimeKind::Date, " "), QStringLiteral("yyyy-MM-dd"));
    // A quote that is never closed makes the pattern invalid.
    QCOMPARE(formats.resolveDateTimeFormat(TemplateDateTimeKind::Date, "'open"),
             QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(formats.resolveDateTimeFormat(TemplateDateTimeKind::Date, "EEE, d MMM yy"),
             QStringLiteral("EEE, d MMM yy"));
    // Day and month names come out in English, and "yy" keeps the last two digits of 2000.
    QCOMPARE(formats.formatDateTimeValue(TemplateDateTimeKind::Date, "EEE, d MMM yy", u"2000-01-02"),
             QStringLiteral("Sun, 2 Jan 00"));
}

// The cache answers for the same raw text only; another raw text is normalised afresh.
void TestFieldValues::currentValueIsCachedPerField() {
    DateTimeFormats formats;
    FieldValueNormalizer values(formats);
    const auto fields = TemplateParser::templateFields(
        TemplateParser::parseTemplate("[A|number(0,5)] [B|number(0,5)]", formats));
    // The controller's text is the raw value here: 9 is above the maximum 5 and must be clamped,
    // while the untouched second field falls back to its minimum 0.
    fields[0]->controller->setTextCursorAtEnd("9");
    QCOMPARE(values.currentFieldValue(fields[0]), QStringLiteral("5"));
    QCOMPARE(values.currentFieldValue(fields[1]), QStringLiteral("0"));
    // Normalising "9" could never produce this word, so getting it back proves that the answer
    // came from the cache.
    values.storeCached(fields[0], "9", "remembered");
    QCOMPARE(values.currentFieldValue(fields[0]), QStringLiteral("remembered"));
    // The stored entry belongs to the raw text "9". With "3" in the field it must not be used, or
    // a stale value would be shown after an edit.
    fields[0]->controller->setTextCursorAtEnd("3");
    QCOMPARE(values.currentFieldValue(fields[0]), QStringLiteral("3"));
}

// Runs the tests with a core application and no GUI. The class is declared in a source file, so
// the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestFieldValues)
#include "tst_fieldvalues.moc"
