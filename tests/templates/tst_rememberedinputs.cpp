// SPDX-License-Identifier: MIT
#include "FakeRememberedInputsStore.h"
#include "tests/support/AwaitTask.h"

#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/PromptInputs.h"
#include "templates/RememberedInputs.h"
#include "templates/TemplateParser.h"

#include <QCoro/QCoroTask>

#include <QSignalSpy>
#include <QTest>

using namespace lw;
using namespace lw::test;

namespace {

// Checks that the values typed into a prompt's fields are saved to a store, come back when the
// prompt is shown again, and are left alone when they no longer fit. The fixture plays the page:
// it shows a prompt, restores into its fields and saves from them, while a fake store records the
// writes and removals. An entry holds a digest of the prompt text and a list of field values, and
// both must match the shown prompt. A snapshot of the last restored or saved values lets an
// unchanged prompt skip its write. Saves run either directly or through a delayed schedule.
const QString kFieldPrompt =
    QStringLiteral("Write [Tone|dropdown:calm|loud] about [Topic] in [N|number(1,10)::3] lines");

// Builds the exact text of an entry, without spaces and with hash before values, because tests
// compare whole strings. The values argument is pasted in as raw JSON, so callers escape quotes
// themselves.
QString storedJson(const QString& text, const QString& values) {
    return QStringLiteral("{\"hash\":\"") + PromptInputs::promptTextDigest(text) +
           QStringLiteral("\",\"values\":") + values + u'}';
}

} // namespace

// A page with one shown prompt, as the send page drives remembered inputs.
class RememberedInputsFixture {
  public:
    // Members are built in this order and destroyed in reverse. The store has to come before
    // inputs, and formats before values, since the later ones are constructed from them.
    FakeRememberedInputsStore store;
    DateTimeFormats formats;
    FieldValueNormalizer values{formats};
    RememberedInputs inputs{store};
    QString id = QStringLiteral("p1");
    QString text = kFieldPrompt;
    QList<TemplateFieldPtr> fields;

    RememberedInputsFixture() {
        // The lambda reads id, text and fields at the time of each call, so later changes to the
        // fixture are seen. It captures this, so the fixture must stay where it was built.
        inputs.setShownPromptSource([this] { return ShownPromptInputs{id, text, fields}; });
        show(kFieldPrompt);
    }
    // Text and fields change together, since an entry joins the digest of one with the values of
    // the other. Parsing again gives new fields at their defaults, and the normalizer is cleared
    // of what belonged to the old ones.
    void show(const QString& t) {
        text = t;
        fields = TemplateParser::templateFields(TemplateParser::parseTemplate(t, formats));
        values.clear();
    }
    bool restore() { return inputs.restorePromptInputs(fields, id, text, values); }
    // Waits for the coroutine to finish, so the store can be checked on the next line. An
    // exception from the store comes out here too.
    void save() { awaitTask(inputs.savePromptInputs()); }
    // Returns the text held by the controllers, not the normalised value, in field order: Tone,
    // Topic, N.
    QStringList controllerTexts() const {
        QStringList out;
        for (const auto& f : fields)
            out.append(f->controller->text());
        return out;
    }
};

class TestRememberedInputs : public QObject {
    Q_OBJECT
  private slots:
    void storedFormAndDigest();
    void restoreRejects_data();
    void restoreRejects();
    void restoreNormalisesStaleValues();
    void untouchedRestoredPromptWritesNothing();
    void promptWithoutEntryStoresDefaultsOnLeave();
    void promptWithoutFieldsRemovesStaleEntry();
    void failedWriteKeepsSnapshot();
    void disabledNeitherSavesNorRestores();
    void burstOfChangesIsStoredOnce();
    void timerSaveFailureIsReported();
    void promptInputKeysFilter();
};

void TestRememberedInputs::storedFormAndDigest() {
    RememberedInputsFixture f;
    QCOMPARE(PromptInputs::promptInputsKey("abc"), QStringLiteral("prompt_inputs_abc"));
    // This is the SHA-256 of "abc" in lower-case hex. Another algorithm or letter case would make
    // existing entries look as if their prompt had been edited.
    QCOMPARE(PromptInputs::promptTextDigest("abc"),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // The quotes check that values are escaped as JSON. Tone and N are untouched and are stored as
    // calm and as the string "3".
    f.fields[1]->controller->setTextCursorAtEnd("cats \"and\" dogs");
    f.save();
    QCOMPARE(f.store.values.value("prompt_inputs_p1"),
             storedJson(kFieldPrompt, "[\"calm\",\"cats \\\"and\\\" dogs\",\"3\"]"));
    // An empty id is never written.
    f.id.clear();
    // The new text gives the save something to write, so the unchanged log is due to the empty id
    // and not to equal values.
    f.fields[1]->controller->setTextCursorAtEnd("x");
    f.save();
    QCOMPARE(f.store.log, QStringList{"write prompt_inputs_p1"});
}

void TestRememberedInputs::restoreRejects_data() {
    QTest::addColumn<QString>("stored");
    // The entry is well formed, but its digest covers one more space than the shown text.
    QTest::newRow("edited prompt text") << storedJson(kFieldPrompt + " ", "[\"loud\",\"x\",\"4\"]");
    QTest::newRow("too few values") << storedJson(kFieldPrompt, "[\"loud\",\"x\"]");
    QTest::newRow("too many values") << storedJson(kFieldPrompt, "[\"loud\",\"x\",\"4\",\"5\"]");
    QTest::newRow("not JSON") << "{hash";
    QTest::newRow("not an object") << "[1,2,3]";
    QTest::newRow("hash not a string") << "{\"hash\":1,\"values\":[\"loud\",\"x\",\"4\"]}";
    // The digest is the right one here, so only the shape of values can cause the rejection.
    QTest::newRow("values not an array")
        << "{\"hash\":\"" + PromptInputs::promptTextDigest(kFieldPrompt) + "\",\"values\":\"loud\"}";
    QTest::newRow("empty text") << "";
}

void TestRememberedInputs::restoreRejects() {
    QFETCH(QString, stored);
    RememberedInputsFixture f;
    f.store.values.insert("prompt_inputs_p1", stored);
    QVERIFY(!f.restore());
    // A rejected entry must not be applied in part: the first two values of a short list would fit
    // their fields, yet the defaults stay.
    QCOMPARE(f.controllerTexts(), (QStringList{"calm", "", "3"}));
    QVERIFY(!f.inputs.snapshot().has_value());
}

void TestRememberedInputs::restoreNormalisesStaleValues() {
    RememberedInputsFixture f;
    f.store.values.insert("prompt_inputs_p1", storedJson(kFieldPrompt, "[\"gone\",null,42]"));
    QVERIFY(f.restore());
    // A lost option falls back to calm, null is read as the text "null", and the number 42 is
    // clamped to the upper bound 10.
    QCOMPARE(f.controllerTexts(), (QStringList{"calm", "null", "10"}));
    // The caret sits behind the two characters of "10".
    QCOMPARE(f.fields[2]->controller->selectionStart(), 2);
    QCOMPARE(f.values.currentFieldValue(f.fields[2]), QStringLiteral("10"));
    // The snapshot holds the normalised values, not the ones read from the store.
    QCOMPARE(f.inputs.snapshot()->values, (QStringList{"calm", "null", "10"}));
}

void TestRememberedInputs::untouchedRestoredPromptWritesNothing() {
    RememberedInputsFixture f;
    f.store.values.insert("prompt_inputs_p1", storedJson(kFieldPrompt, "[\"loud\",\"x\",\"4\"]"));
    QVERIFY(f.restore());
    // Restoring took a snapshot, and the save finds the same values and skips the write.
    f.save();
    QVERIFY(f.store.log.isEmpty());
    // The first change writes again.
    f.fields[1]->controller->setTextCursorAtEnd("y");
    f.save();
    QCOMPARE(f.store.log, QStringList{"write prompt_inputs_p1"});
}

void TestRememberedInputs::promptWithoutEntryStoresDefaultsOnLeave() {
    RememberedInputsFixture f;
    QVERIFY(!f.restore());
    f.save();
    QCOMPARE(f.store.values.value("prompt_inputs_p1"), storedJson(kFieldPrompt, "[\"calm\",\"\",\"3\"]"));
    // A prompt edited by one character opens with its defaults; its next save replaces the entry.
    f.show(kFieldPrompt + "!");
    // The digest no longer matches, so the entry is ignored but stays in the store until the save
    // below replaces it.
    QVERIFY(!f.restore());
    f.fields[0]->controller->setTextCursorAtEnd("loud");
    f.save();
    QCOMPARE(f.store.values.value("prompt_inputs_p1"),
             storedJson(kFieldPrompt + "!", "[\"loud\",\"\",\"3\"]"));
}

void TestRememberedInputs::promptWithoutFieldsRemovesStaleEntry() {
    RememberedInputsFixture f;
    f.store.values.insert("prompt_inputs_p1", storedJson(kFieldPrompt, "[\"loud\",\"x\",\"4\"]"));
    // This key begins with the whole key of p1, so a removal by prefix would take it as well.
    f.store.values.insert("prompt_inputs_p10", "keep");
    f.show("no fields here");
    f.save();
    QCOMPARE(f.store.log, QStringList{"remove prompt_inputs_p1"});
    QCOMPARE(f.store.values.keys(), QStringList{"prompt_inputs_p10"});
}

void TestRememberedInputs::failedWriteKeepsSnapshot() {
    RememberedInputsFixture f;
    f.store.failWrites = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.save());
    // The snapshot may be set only after a successful write. Otherwise the retry with the same
    // values would be skipped and the input lost.
    QVERIFY(!f.inputs.snapshot().has_value());
    f.store.failWrites = false;
    f.save();
    // The failed attempt is logged too, which makes two with the retry.
    QCOMPARE(f.store.log.size(), 2);
    QVERIFY(f.inputs.snapshot().has_value());
}

void TestRememberedInputs::disabledNeitherSavesNorRestores() {
    RememberedInputsFixture f;
    f.store.values.insert("prompt_inputs_p1", storedJson(kFieldPrompt, "[\"loud\",\"x\",\"4\"]"));
    f.inputs.scheduleSavePromptInputs();
    QVERIFY(f.inputs.isSavePending());
    f.inputs.setEnabled(false);
    QVERIFY(!f.restore());
    f.inputs.scheduleSavePromptInputs();
    // The save scheduled before switching off is dropped, and the call made while disabled starts
    // no new one.
    QVERIFY(!f.inputs.isSavePending());
    f.save();
    // An empty log also shows that switching off does not remove the existing entry.
    QVERIFY(f.store.log.isEmpty());
    // Turning it on again brings the entry back for the unchanged prompt.
    f.inputs.setEnabled(true);
    QVERIFY(f.restore());
    QCOMPARE(f.controllerTexts(), (QStringList{"loud", "x", "4"}));
}

void TestRememberedInputs::burstOfChangesIsStoredOnce() {
    RememberedInputsFixture f;
    for (const char* typed : {"a", "ab", "abc"}) {
        f.fields[1]->controller->setTextCursorAtEnd(typed);
        f.inputs.scheduleSavePromptInputs();
    }
    // No event loop has run since the first edit, so a timer cannot have fired yet. A write here
    // would mean that scheduling saves at once.
    QVERIFY(f.store.log.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(f.store.log.size(), 1, 3000);
    QCOMPARE(f.store.values.value("prompt_inputs_p1"), storedJson(kFieldPrompt, "[\"calm\",\"abc\",\"3\"]"));
    // With nothing pending after the one write, the three schedules were merged into a single save
    // holding the last text.
    QVERIFY(!f.inputs.isSavePending());
}

void TestRememberedInputs::timerSaveFailureIsReported() {
    RememberedInputsFixture f;
    f.store.failWrites = true;
    // Nobody awaits a save started by the timer, so its error arrives as a signal. The spy must be
    // connected before the save is scheduled.
    QSignalSpy failed(&f.inputs, &RememberedInputs::saveFailed);
    f.inputs.scheduleSavePromptInputs();
    QVERIFY(failed.wait(3000));
    QCOMPARE(failed.first().first().toString(), QStringLiteral("disk full"));
}

void TestRememberedInputs::promptInputKeysFilter() {
    FakeRememberedInputsStore store;
    for (const char* key :
         {"prompt_inputs_", "prompt_inputs_a", "prompt_inputs_b", "prompt_inputsx", "window_width"})
        store.values.insert(key, "v");
    // The bare prefix has an empty id and is left out, as is "prompt_inputsx", which lacks the
    // closing underscore.
    QCOMPARE(PromptInputs::promptInputKeys(store), (QStringList{"prompt_inputs_a", "prompt_inputs_b"}));
    // The filter receives the id without the prefix, and removePromptInputs below takes the id in
    // the same form.
    QCOMPARE(PromptInputs::promptInputKeys(store, [](const QString& id) { return id == u"b"; }),
             QStringList{"prompt_inputs_b"});
    awaitTask(PromptInputs::removePromptInputs(store, "a"));
    QCOMPARE(store.log, QStringList{"remove prompt_inputs_a"});
}

// The scheduled saves need an event loop. This main supplies one through QCoreApplication, without
// a GUI.
QTEST_GUILESS_MAIN(TestRememberedInputs)
#include "tst_rememberedinputs.moc"
