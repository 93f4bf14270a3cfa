// SPDX-License-Identifier: MIT
// The send page in the whole application, used as a user uses it from the home page.
// Six prompts (five sample templates written out in full, with switches, check boxes, a
// stepper, radio groups, multi-selects, cyclers, a drop-down, a slider and an optional
// field, and one with the other control kinds): the first opened from its card, the others
// reached with Alt+Right; one text field of each reached with Tab and filled by typing, the
// prompt copied with Control+Shift+C; the clipboard holds the composed prompt, worked out
// here by hand, also once the hotkey has hidden the window. The ChatGPT tile opens the
// browser with the prompt form-encoded and leaves the clipboard alone; the Claude tile copies
// as well and says so. After a restart the fields hold what was typed before.
// Then the keyboard alone: typing still reaches every field after Reset, after a move to a
// prompt with the same text and after an edit of an option; Tab from the last field reaches
// Reset, Edit, Delete, Copy, each service tile and More; Enter sends; a browser that fails
// to start is reported; Escape goes back home; Delete moves the prompt to the trash.
#include "tests/templatepages/RunningSendPage.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw::test;

namespace {

// How long the browser may take: the application waits up to 5 s for xdg-open's exit status,
// after starting it, which a loaded machine makes slow.
constexpr int kBrowserMs = 20000;

// A prompt of the first pass: the Tab presses from the page (whose shortcuts hold the keys)
// to its one typed field, what is typed there, and the text it composes to with the other
// fields at their defaults. The first Tab goes to the first field, the next ones through the
// fields in template order.
struct Filled {
    SeedPrompt prompt;
    int tabs;
    QString typed;
    QString composed;
};

QList<Filled> samplePrompts() {
    const QString proofread =
        u"You are a meticulous editor. Review the text below for spelling, grammar, and punctuation errors. "
        "Fix all mistakes while preserving the original voice and meaning. Format your response as the "
        "corrected text only, without explanations."_s;
    const QString expansion =
        u"Expand the brief notes below into a well-structured, coherent piece of writing. Add relevant "
        u"details, "
        "smooth transitions, and logical flow while staying true to the original ideas. Target approximately "_s;
    const QString summary = u"Distill the following text into a concise executive summary. Extract the main "
                            u"arguments, key findings, "
                            "and actionable conclusions. Structure with a brief introduction, bullet points "
                            "for critical insights, "
                            "and a concluding recommendation."_s;
    const QString localize =
        u"Localize the following content for the target market. Go beyond literal translation: adapt "
        u"cultural "
        "references, adjust examples for local relevance, and ensure the message resonates with the target "
        "audience. "_s;
    const QString composition =
        u"Generate a sophisticated image prompt with precise compositional control. Specify subject "
        u"placement, "
        "depth layers, lighting setup, color theory application, and stylistic influences. Include technical "
        "parameters for advanced image generation models. "_s;
    return {
        {{u"quick_proofread"_s, u"Quick Proofread"_s, proofread + u"\n\n[PASTE TEXT HERE]"_s},
         1,
         u"Their going too the store tomorow."_s,
         proofread + u"\n\nTheir going too the store tomorow."_s},
        {{u"structured_expansion"_s, u"Structured Expansion"_s,
          expansion +
              u"[Words|stepper(200,800,50)::400] words.\n\n"
              "Format: [Format|radio:paragraphs|bullet points|numbered list]\nNotes: [*PASTE NOTES HERE]"_s},
         3,
         u"cats, dogs & a parrot"_s,
         expansion + u"400 words.\n\nFormat: paragraphs\nNotes: cats, dogs & a parrot"_s},
        {{u"executive_summary"_s, u"Executive Summary"_s,
          summary +
              u"\n\nTarget audience: [Audience|radio:executives|general public|technical team]\n"
              "Include: [Elements|multiselect:key metrics|recommendations|risks|timeline::#1,#2]\n"
              "Max words: [*Max words|slider(100,500,50)::250]\n\nHere is the text:\n[PASTE CONTENT HERE]"_s},
         4,
         u"Revenue grew 12% in Q3 #growth"_s,
         summary + u"\n\nTarget audience: executives\nInclude: key metrics, recommendations\n"
                   "Max words: 250\n\nHere is the text:\nRevenue grew 12% in Q3 #growth"_s},
        {{u"localized_content"_s, u"Localized Content"_s,
          localize +
              u"[Maintain brand voice consistency.|switch::true] [Preserve formatting.|check]\n\n"
              "Content type: [>Type|cycler:marketing|technical|legal|casual]\n"
              "Market: [>Market|dropdown:Latin America|Spain|France|Germany|Brazil|Japan|China|Middle East]\n"
              "[PASTE CONTENT TO LOCALIZE]"_s},
         5,
         u"Summer sale: 20% off all shoes"_s,
         localize + u"Maintain brand voice consistency. \n\nContent type: marketing\nMarket: Latin America\n"
                    "Summer sale: 20% off all shoes"_s},
        {{u"advanced_composition"_s, u"Advanced Composition"_s,
          composition +
              u"[Add motion blur.|switch] [Include negative prompt suggestions.|checkbox::true]\n\n"
              "Subject: [MAIN SUBJECT|textarea(1,1)]\n"
              "Style: [Style|radio:cinematic|editorial|fine art|commercial|conceptual]\n"
              "Lighting: [Lighting|radio:natural|studio three-point|dramatic chiaroscuro|neon|golden "
              "hour|rim "
              "lighting]\n"
              "Color mood: [Mood|multiselect:warm|cool|vibrant|muted|monochromatic|complementary::#1,#3]\n"
              "Depth of field: [DOF|radio:deep (all sharp)|shallow (blurred BG)|tilt-shift]\n"
              "Aspect ratio: [>Ratio|cycler:1:1|4:3|16:9|9:16|2:3]\n"
              "[?DESCRIBE YOUR COMPLETE VISION]"_s},
         3,
         u"a lighthouse at dusk, #moody & calm"_s,
         // The optional last field stays empty: its line goes, with the line break before it.
         composition +
             u" Include negative prompt suggestions.\n\nSubject: a lighthouse at dusk, #moody & calm\n"
             "Style: cinematic\nLighting: natural\nColor mood: warm, vibrant\nDepth of field: deep (all "
             "sharp)\nAspect ratio: 1:1"_s},
        // The remaining control kinds, each composing its default (the slider's 42 on its step).
        {{u"every_kind"_s, u"Every Kind"_s,
          u"Notes: [Notes]\nCount: [Count|number(0,10)::3] Steps: [Steps|stepper(0,10,2)::4]\n"
          "Accent: [Accent|color(hex)::#2196F3]\nDue: [Due|date::2024-03-01] At: [At|time::14:30]\n"
          "Level: [Level|slider(0,100,10)::42]"_s},
         1,
         u"hello world"_s,
         u"Notes: hello world\nCount: 3 Steps: 4\nAccent: #2196F3\nDue: 2024-03-01 At: 14:30\nLevel: 40"_s},
    };
}

// The theme, and the two services of the bottom bar.
QJsonObject barPreferences(const QString& theme) {
    return {{u"theme_mode"_s, theme}, {u"ai_engines"_s, QJsonArray{u"ChatGPT"_s, u"Claude"_s}}};
}

} // namespace

class TestSendPageApp : public QObject {
    Q_OBJECT

  private:
    // The keys back at the page: a click on the page's background, below its buttons. Two
    // clicks less than 300 ms apart at one place are a double click, which opens the editor:
    // each click lands at the other side of the page from the one before.
    static void clickBackground(RunningApp& app) {
        static bool left = false;
        left = !left;
        QQuickItem* scroller = app.item(u"sendScroller"_s);
        QQuickItem* reset = app.item(u"resetButton"_s);
        QVERIFY(scroller && reset);
        const qreal y = reset->mapToItem(scroller, QPointF(0, reset->height() + 12)).y();
        app.click(scroller, QPointF(scroller->width() * (left ? 0.2 : 0.8), y));
        QTRY_COMPARE(app.focusName(), u"PromptSendPageShortcuts"_s);
    }

    // Control+Shift+C: "Copied to clipboard", and the clipboard holds `expected`.
    static void copyWithKeys(RunningApp& app, const QString& expected) {
        QObject* send = sendController(app);
        QVERIFY(send);
        QSignalSpy info(send, SIGNAL(infoMessage(QString)));
        QGuiApplication::clipboard()->clear();
        app.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.first().first().toString(), u"Copied to clipboard"_s);
        QTRY_COMPARE(toastText(app), u"Copied to clipboard"_s);
        QTRY_COMPARE(clipboardText(), expected);
    }

    // From the page's keys: `tabs` presses reach the first text field; each value replaces
    // a text field's content and Tab goes to the next one; the copy is `expected`.
    static void fillAndCopy(RunningApp& app, int tabs, const QStringList& values, const QString& expected) {
        clickBackground(app);
        if (QTest::currentTestFailed())
            return;
        app.key(Qt::Key_Tab, Qt::NoModifier, tabs);
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                app.key(Qt::Key_Tab);
            QTRY_COMPARE(app.focusName(), u"fieldText"_s);
            app.key(Qt::Key_A, Qt::ControlModifier);
            app.type(values[i]);
            QTRY_COMPARE(app.focusItem()->property("text").toString(), values[i]);
        }
        copyWithKeys(app, expected);
    }

    // Tab and the item that has the keys then, by name.
    static void tabTo(RunningApp& app, const QString& name, int times = 1) {
        app.key(Qt::Key_Tab, Qt::NoModifier, times);
        QTRY_COMPARE(app.focusName(), name);
    }

    // One pass over the sample prompts: each reached, its field typed into, copied, and the
    // clipboard read back with the window hidden and shown again by the hotkey. After a
    // restart (`remembered`), each field first holds what the earlier pass typed.
    static void fillEachSample(RunningApp& app, const QList<Filled>& prompts, bool remembered) {
        QVERIFY(openFromCard(app, prompts.first().prompt.title, prompts.first().prompt.id));
        for (qsizetype i = 0; i < prompts.size(); ++i) {
            const Filled& p = prompts[i];
            if (i > 0) {
                app.key(Qt::Key_Right, Qt::AltModifier);
                QVERIFY2(
                    waitUntil([&] { return settled(app, p.prompt.id); }),
                    qPrintable(u"Alt+Right did not move to "_s + p.prompt.id + u": "_s + sendState(app)));
            }
            QVERIFY2(waitUntil([&] { return controlsInViewMade(app); }),
                     qPrintable(p.prompt.id + u": a field in view without its control"_s));
            // The move left the keys with the page.
            QTRY_COMPARE(app.focusName(), u"PromptSendPageShortcuts"_s);
            app.key(Qt::Key_Tab, Qt::NoModifier, p.tabs);
            QTRY_COMPARE(app.focusName(), u"fieldText"_s);
            if (remembered)
                QCOMPARE(app.focusItem()->property("text").toString(), p.typed);
            // What the field holds from an earlier run is replaced.
            app.key(Qt::Key_A, Qt::ControlModifier);
            app.type(p.typed);
            QTRY_COMPARE(app.focusItem()->property("text").toString(), p.typed);
            copyWithKeys(app, p.composed);
            if (QTest::currentTestFailed())
                return;
            // Hidden, the application still holds the clipboard.
            app.hotKeys().press();
            QVERIFY2(waitUntil([&] { return !app.window().isVisible(); }),
                     "the hotkey did not hide the window");
            QCOMPARE(clipboardText(), p.composed);
            app.hotKeys().press();
            QVERIFY2(waitUntil([&] { return app.window().isVisible(); }),
                     "the hotkey did not show the window");
            QVERIFY(QTest::qWaitForWindowActive(&app.window()));
            QTRY_COMPARE(app.focusName(), u"fieldText"_s);
        }
    }

  private Q_SLOTS:
    void samplesFilledCopiedAndSent() {
        RecordingBrowser browser;
        RunningApp app;
        const QList<Filled> prompts = samplePrompts();
        QList<SeedPrompt> seeds;
        for (const Filled& p : prompts)
            seeds.append(p.prompt);
        app.writePreferences(barPreferences(u"light"_s));
        QVERIFY(seedPrompts(app, seeds));
        QVERIFY(app.start());
        fillEachSample(app, prompts, false);
        if (QTest::currentTestFailed())
            return;

        // The prompt the page shows now goes to ChatGPT in the browser; the clipboard stays.
        const QString last = prompts.last().composed;
        QGuiApplication::clipboard()->setText(u"marker"_s);
        QQuickItem* chatGpt = app.item(u"sendTile_ChatGPT"_s);
        QQuickItem* claude = app.item(u"sendTile_Claude"_s);
        QVERIFY(chatGpt && claude);
        QObject* send = sendController(app);
        QSignalSpy info(send, SIGNAL(infoMessage(QString)));
        app.click(chatGpt);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened(),
                                  QStringList{u"https://chatgpt.com/?q="_s + formEncoded(last)}, kBrowserMs);
        QCOMPARE(clipboardText(), u"marker"_s);
        // Claude copies it as well and says so.
        browser.clear();
        app.click(claude);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened(),
                                  QStringList{u"https://claude.ai/new?q="_s + formEncoded(last)}, kBrowserMs);
        QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, kBrowserMs);
        QCOMPARE(info.first().first().toString(), u"Prompt copied for Claude"_s);
        QCOMPARE(toastText(app), u"Prompt copied for Claude"_s);
        QCOMPARE(clipboardText(), last);

        // Restarted in the dark theme: each prompt's field holds what was typed into it.
        app.stop();
        app.writePreferences(barPreferences(u"dark"_s));
        QVERIFY(app.start());
        fillEachSample(app, prompts, true);
    }

    void keyboardUse() {
        RecordingBrowser browser;
        RunningApp app;
        const QString same = u"Write about [Topic] for [Reader] in a [Tone|dropdown:calm|bold] tone."_s;
        app.writePreferences(barPreferences(u"light"_s));
        QVERIFY(seedPrompts(
            app, {{u"same_a"_s, u"Same A"_s, same},
                  {u"same_b"_s, u"Same B"_s, same},
                  {u"edit_me"_s, u"Edit Me"_s, u"Plan [Goal] in a [Length|dropdown:short|long] form."_s}}));
        QVERIFY(app.start());
        QVERIFY(openFromCard(app, u"Same A"_s, u"same_a"_s));
        QObject* send = sendController(app);
        QVERIFY(send);
        QSignalSpy info(send, SIGNAL(infoMessage(QString)));
        QSignalSpy errors(send, SIGNAL(errorMessage(QString)));

        // The first Tab goes to the first field, past the header's Next and Close.
        fillAndCopy(app, 1, {u"cats"_s, u"kids"_s}, u"Write about cats for kids in a calm tone."_s);
        if (QTest::currentTestFailed())
            return;

        // Reset: from the last text field Tab passes the drop-down to Reset; Space presses it.
        tabTo(app, u"fieldCombo"_s);
        tabTo(app, u"resetButton"_s);
        info.clear();
        app.key(Qt::Key_Space);
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.first().first().toString(), u"Prompt inputs reset"_s);
        QCOMPARE(fieldText(send, 0), QString());
        QCOMPARE(fieldText(send, 1), QString());
        fillAndCopy(app, 1, {u"dogs"_s, u"vets"_s}, u"Write about dogs for vets in a calm tone."_s);
        if (QTest::currentTestFailed())
            return;

        // The keyboard alone from the last field: the drop-down, Reset, Edit, Delete, then the
        // bar: Copy, Share, ChatGPT, Claude, More.
        tabTo(app, u"fieldCombo"_s);
        tabTo(app, u"resetButton"_s);
        tabTo(app, u"editButton"_s);
        tabTo(app, u"deleteButton"_s);
        // Copy, then Share: no share sheet on this desktop, so the prompt goes to the
        // clipboard as well.
        for (const QString& tile : {u"sendTile_copy"_s, u"sendTile_share"_s}) {
            tabTo(app, tile);
            info.clear();
            QGuiApplication::clipboard()->clear();
            app.key(Qt::Key_Return);
            QTRY_COMPARE(info.size(), 1);
            QCOMPARE(info.first().first().toString(), u"Copied to clipboard"_s);
            QTRY_COMPARE(clipboardText(), u"Write about dogs for vets in a calm tone."_s);
        }
        tabTo(app, u"sendTile_ChatGPT"_s);
        browser.clear();
        app.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(
            browser.opened(),
            QStringList{u"https://chatgpt.com/?q=Write+about+dogs+for+vets+in+a+calm+tone."_s}, kBrowserMs);
        QCOMPARE(errors.size(), 0);
        // The browser is missing: xdg-open exits 3, and the page says so.
        browser.setExitStatus(3);
        app.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, kBrowserMs);
        QCOMPARE(errors.first().first().toString(), u"Unable to open ChatGPT"_s);
        QTRY_COMPARE(toastText(app), u"Unable to open ChatGPT"_s);
        browser.setExitStatus(0);
        tabTo(app, u"sendTile_Claude"_s);
        tabTo(app, u"sendTile_more"_s);
        app.key(Qt::Key_Return);
        // The chooser lists every service.
        QVERIFY2(app.waitForItem(u"chooserRow_Perplexity"_s), "Return on More opened no service chooser");
        app.key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !app.item(u"chooserRow_Perplexity"_s); }));
        // The keys come back to More, and the page stays; the one failure was reported once.
        QTRY_COMPARE(app.focusName(), u"sendTile_more"_s);
        QCOMPARE(shownPromptId(app), u"same_a"_s);
        QCOMPARE(errors.size(), 1);

        // The next prompt has the same text: its controls are those of the page already.
        app.key(Qt::Key_Right, Qt::AltModifier);
        QVERIFY2(waitUntil([&] { return settled(app, u"same_b"_s); }), qPrintable(sendState(app)));
        // Previous, Next and Close are passed over by the first Tab here too.
        fillAndCopy(app, 1, {u"owls"_s, u"kids"_s}, u"Write about owls for kids in a calm tone."_s);
        if (QTest::currentTestFailed())
            return;

        // Edit, an option changed, Save: the same layout comes back with working controls.
        app.key(Qt::Key_Right, Qt::AltModifier);
        QVERIFY2(waitUntil([&] { return settled(app, u"edit_me"_s); }), qPrintable(sendState(app)));
        fillAndCopy(app, 1, {u"a trip"_s}, u"Plan a trip in a short form."_s);
        if (QTest::currentTestFailed())
            return;
        tabTo(app, u"fieldCombo"_s);
        tabTo(app, u"resetButton"_s);
        tabTo(app, u"editButton"_s);
        app.key(Qt::Key_Space);
        QVERIFY(app.waitForPage(u"promptEditPage"_s));
        QQuickItem* body = app.waitForItem(u"bodyField"_s);
        QVERIFY(body);
        app.click(body);
        QTRY_VERIFY(app.focusItem() &&
                    app.focusItem()->property("text").toString().startsWith(u"Plan [Goal]"_s));
        app.key(Qt::Key_A, Qt::ControlModifier);
        const QString edited = u"Plan [Goal] in a [Length|dropdown:short|longer] form."_s;
        app.type(edited);
        QTRY_COMPARE(app.focusItem()->property("text").toString(), edited);
        app.key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(app.waitForPage(u"promptSendPage"_s), "the saved prompt did not come back to the send page");
        QVERIFY2(waitUntil([&] { return settled(app, u"edit_me"_s); }), qPrintable(sendState(app)));
        QCOMPARE(libraryValue(app, u"SELECT prompt FROM prompt_entries_local WHERE id = 'edit_me'"_s),
                 edited);
        fillAndCopy(app, 1, {u"a walk"_s}, u"Plan a walk in a short form."_s);
        if (QTest::currentTestFailed())
            return;

        // Escape goes back to the home page, from a text field too.
        QCOMPARE(app.focusName(), u"fieldText"_s);
        app.key(Qt::Key_Escape);
        QVERIFY2(app.waitForPage(u"homePage"_s), "Escape did not close the send page");

        // Delete asks first; OK closes the page and moves the prompt to the trash.
        QVERIFY(openFromCard(app, u"Same B"_s, u"same_b"_s));
        QQuickItem* remove = app.item(u"deleteButton"_s);
        QVERIFY(remove);
        app.click(remove);
        QQuickItem* ok = app.waitForItem(u"confirmOk"_s);
        QVERIFY(ok);
        QCOMPARE(shownPromptId(app), u"same_b"_s);
        app.click(ok);
        QVERIFY2(app.waitForPage(u"homePage"_s), "Delete did not close the send page");
        QVERIFY(waitUntil([&] {
            return !libraryValue(app, u"SELECT deleted_at FROM prompt_entries_local WHERE id = 'same_b'"_s)
                        .isEmpty();
        }));
        QVERIFY(waitUntil([&] { return !runButtonOf(app, u"Same B"_s); }));
        QVERIFY(runButtonOf(app, u"Same A"_s));
        QVERIFY(libraryValue(app, u"SELECT deleted_at FROM prompt_entries_local WHERE id = 'same_a'"_s)
                    .isEmpty());
    }
};

QTEST_MAIN(TestSendPageApp)
#include "tst_sendpage_app.moc"
