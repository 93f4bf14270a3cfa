// SPDX-License-Identifier: MIT
#include "tests/support/AwaitTask.h"

#include "templates/AiService.h"
#include "templates/AiServiceDelivery.h"
#include "tests/templates/FakeDelivery.h"

#include <QTest>

#include <stdexcept>

using namespace lw;
using namespace lw::test;

namespace {

// The spaces, the & and the # all change when encoded, so an address that carried this prompt raw
// would not match the expected one.
const QString kDeliveredPrompt = QStringLiteral("Fix this & that #1");
// The encoded form of kDeliveredPrompt, written out by hand: space becomes +, & becomes %26 and #
// becomes %23. The two constants must be changed together, since most expected addresses below are
// built from this one.
const QString encoded = QStringLiteral("Fix+this+%26+that+%231");

// The stand-ins delivery hands a prompt to, and one delivery through them.
struct DeliveryRig {
    // The fakes belong to the rig, so what they recorded can still be read after deliver returns.
    FakePlatform platform;
    FakeOpenCommand open;
    FakeLauncher launcher;
    FakeClipboard clipboard;

    // Set the fakes up before this call, as their answers are read while the delivery runs. The
    // lookup result is dereferenced unchecked, so the service must be a name that
    // AiService::byName knows.
    AiServiceDelivery::Result deliver(const QString& service, const QString& text) {
        AiServiceDelivery delivery(open, launcher, clipboard, platform);
        return awaitTask(delivery.deliver(*AiService::byName(service), text));
    }
    // The open command's calls, each as one line.
    [[nodiscard]] QStringList commands() const {
        QStringList calls;
        for (const QStringList& call : open.calls)
            calls.append(call.join(u' '));
        return calls;
    }
};

} // namespace

// Qt Test finds the tests through the private slots and runs them in declaration order. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row.
class TestAiServiceDelivery : public QObject {
    Q_OBJECT
  private slots:
    void serviceTable_data();
    void serviceTable();
    void formEncoding_data();
    void formEncoding();
    void existingQueryIsRebuilt();
    void delivery_data();
    void delivery();
    void promptTooLongForTheAddress_data();
    void promptTooLongForTheAddress();
    void longestAddressStillCarriesThePrompt();
    void clipboardFailurePropagates();
};

void TestAiServiceDelivery::serviceTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("web");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("copyFirst");
    QTest::newRow("ChatGPT") << "ChatGPT"
                             << "https://chatgpt.com/?q=" + encoded << "chatgpt://?q=" + encoded << "ChatGPT"
                             << false;
    // Neither Gemini address has a query, so the prompt can reach this service only through the
    // clipboard; copyFirst is therefore true.
    QTest::newRow("Gemini") << "Gemini"
                            << "https://gemini.google.com/app"
                            << "gemini://"
                            << "Gemini" << true;
    QTest::newRow("Perplexity") << "Perplexity"
                                << "https://www.perplexity.ai/search?q=" + encoded
                                << "perplexity://?q=" + encoded << "Perplexity" << false;
    QTest::newRow("Claude") << "Claude"
                            << "https://claude.ai/new?q=" + encoded << "claude://?q=" + encoded << "Claude"
                            << true;
    QTest::newRow("Grok") << "Grok"
                          << "https://grok.com/?q=" + encoded << "grok://?q=" + encoded << "Grok" << true;
    // The name used for lookup and the application's name differ here, unlike in the other rows,
    // so mixing up name and appName would show.
    QTest::newRow("Copilot") << "Copilot"
                             << "https://copilot.microsoft.com/?q=" + encoded
                             << "microsoft-copilot://?q=" + encoded << "Microsoft Copilot" << true;
}

void TestAiServiceDelivery::serviceTable() {
    QFETCH(QString, name);
    QFETCH(QString, web);
    QFETCH(QString, app);
    QFETCH(QString, appName);
    QFETCH(bool, copyFirst);
    const AiService* service = AiService::byName(name);
    // QVERIFY leaves the test on failure, so an unknown name is reported here instead of being
    // dereferenced below.
    QVERIFY(service);
    QCOMPARE(service->webUri(kDeliveredPrompt), web);
    // Comparing with a filled optional checks both that an app address exists and what it is.
    QCOMPARE(service->appUri(kDeliveredPrompt), std::optional<QString>(app));
    QCOMPARE(service->appName, appName);
    QCOMPARE(service->copyFirst, copyFirst);
    QVERIFY(service->webUrl.startsWith(u"https://"));
}

void TestAiServiceDelivery::formEncoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A literal plus becomes %2B because + already stands for a space; left alone, "d+e" would be
    // read back as "d e".
    QTest::newRow("space and reserved") << "a b&c=d+e/f?g#h"
                                        << "a+b%26c%3Dd%2Be%2Ff%3Fg%23h";
    QTest::newRow("unreserved kept") << "AZaz09-._~"
                                     << "AZaz09-._~";
    // CR and LF are encoded one by one and not folded into a single line break.
    QTest::newRow("line breaks and star") << "x\r\ny*z!'()"
                                          << "x%0D%0Ay%2Az%21%27%28%29";
    // Encoding works on UTF-8 bytes, so each Cyrillic letter takes two escapes, such as %D1%96 for
    // the first, while the apostrophe takes one.
    QTest::newRow("Ukrainian") << "інтерв'ю"
                               << "%D1%96%D0%BD%D1%82%D0%B5%D1%80%D0%B2%27%D1%8E";
    // These characters take two, three and four bytes. The emoji is a surrogate pair in a QString
    // and has to be encoded as one code point, giving %F0%9F%98%80.
    QTest::newRow("accents, euro and emoji") << "é €😀"
                                             << "%C3%A9+%E2%82%AC%F0%9F%98%80";
    QTest::newRow("percent itself") << "100%"
                                    << "100%25";
}

void TestAiServiceDelivery::formEncoding() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AiService::formEncode(text), expected);
}

void TestAiServiceDelivery::existingQueryIsRebuilt() {
    // The old q is replaced where it stands, between a and b, and the fragment stays at the end.
    // The value c+d must come out unchanged and not as c%2Bd.
    QCOMPARE(AiService::withQueryParameter("https://x.test/p?a=1&q=old&b=c+d#top", "q", "new one"),
             QStringLiteral("https://x.test/p?a=1&q=new+one&b=c+d#top"));
    // With no q present, the new one is added at the end. The existing %7e comes back as ~, so
    // other parameters are normalised too and not copied through byte for byte.
    QCOMPARE(AiService::withQueryParameter("https://x.test/p?a=%7e", "q", "z"),
             QStringLiteral("https://x.test/p?a=~&q=z"));
}

// Columns: service, platform, whether the app opens by name / by address, whether the browser
// opens; then the expected open-command calls, browser addresses, clipboard and notice.
void TestAiServiceDelivery::delivery_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("mac");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("byAddress");
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<bool>("copied");
    // The notice travels through the table as an int, so the test casts the result's notice before
    // comparing.
    QTest::addColumn<int>("notice");

    using N = AiServiceDelivery::Notice;
    const QString chatApp = "chatgpt://?q=" + encoded;
    // Opening by name succeeds, so there is one command and neither the bare address nor the
    // browser is tried.
    QTest::newRow("ChatGPT app on macOS")
        << "ChatGPT" << true << true << false << true << QStringList{"-a ChatGPT " + chatApp} << QStringList()
        << false << int(N::None);
    // After the name fails, the address is tried alone. FakeOpenCommand answers that call with
    // byAddressWorks because its first argument isn't "-a".
    QTest::newRow("ChatGPT app by address on macOS")
        << "ChatGPT" << true << false << true << true << QStringList{"-a ChatGPT " + chatApp, chatApp}
        << QStringList() << false << int(N::None);
    // Both app attempts fail, so the web page opens as the third choice. Claude copies first,
    // hence the filled clipboard and the PromptCopied notice.
    QTest::newRow("Claude without app on macOS")
        << "Claude" << true << false << false << true
        << QStringList{"-a Claude claude://?q=" + encoded, "claude://?q=" + encoded}
        << QStringList{"https://claude.ai/new?q=" + encoded} << true << int(N::PromptCopied);
    QTest::newRow("Gemini app carries no prompt")
        << "Gemini" << true << true << false << true << QStringList{"-a Gemini gemini://"} << QStringList()
        << true << int(N::PromptCopied);
    // All three ways are tried in order and fail. Perplexity doesn't copy first, and the failure
    // alone doesn't cause a copy, so the clipboard stays empty.
    QTest::newRow("Perplexity nothing opens on macOS")
        << "Perplexity" << true << false << false << false
        << QStringList{"-a Perplexity perplexity://?q=" + encoded, "perplexity://?q=" + encoded}
        << QStringList{"https://www.perplexity.ai/search?q=" + encoded} << false << int(N::UnableToOpen);
    // Elsewhere no program called "open" is run: it may be an unrelated command.
    QTest::newRow("ChatGPT on Linux goes to the browser")
        << "ChatGPT" << false << true << true << true << QStringList()
        << QStringList{"https://chatgpt.com/?q=" + encoded} << false << int(N::None);
    QTest::newRow("Claude on Linux copies and opens the web page")
        << "Claude" << false << true << true << true << QStringList()
        << QStringList{"https://claude.ai/new?q=" + encoded} << true << int(N::PromptCopied);
    // The prompt was copied, yet the notice is UnableToOpen: a failure to open takes precedence
    // over PromptCopied, while result.copied still reports the copy.
    QTest::newRow("Copilot on Linux browser fails")
        << "Copilot" << false << true << true << false << QStringList()
        << QStringList{"https://copilot.microsoft.com/?q=" + encoded} << true << int(N::UnableToOpen);
}

void TestAiServiceDelivery::delivery() {
    QFETCH(QString, service);
    QFETCH(bool, mac);
    QFETCH(bool, byName);
    QFETCH(bool, byAddress);
    QFETCH(bool, browser);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, launched);
    QFETCH(bool, copied);
    QFETCH(int, notice);

    // A new rig for each row keeps calls recorded by one row out of the next.
    DeliveryRig rig;
    rig.platform.mac = mac;
    rig.open.byNameWorks = byName;
    rig.open.byAddressWorks = byAddress;
    rig.launcher.works = browser;
    const auto result = rig.deliver(service, kDeliveredPrompt);
    // Whole lists are compared, so an extra attempt, a missing one or a changed order fails the
    // row.
    QCOMPARE(rig.commands(), commands);
    QCOMPARE(rig.launcher.opened, launched);
    QCOMPARE(rig.clipboard.text.has_value(), copied);
    // The check above has already returned if the clipboard state was wrong, so the optional holds
    // a value here.
    if (copied)
        QCOMPARE(*rig.clipboard.text, kDeliveredPrompt);
    QCOMPARE(int(result.notice), notice);
    QCOMPARE(result.copied, copied);
}

// A prompt whose address would be longer than servers take is copied, and the service's
// page (or app) opens without it, with the copy-first message, whichever the service.
// Columns: service, platform, prompt, expected open-command calls and browser addresses.
void TestAiServiceDelivery::promptTooLongForTheAddress_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("mac");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("launched");

    // 204,800 letters that encode to themselves, so the address would be at least that long for
    // any service.
    const QString big(200 * 1024, u'x');
    // Letters stay as they are in the address: this one is the longest ChatGPT's page takes.
    const QString fullAddress(AiService::kMaxAddressLength - QStringLiteral("https://chatgpt.com/?q=").size(),
                              u'y');
    QTest::newRow("ChatGPT, 200 KB, Linux")
        << "ChatGPT" << false << big << QStringList() << QStringList{"https://chatgpt.com/"};
    QTest::newRow("Perplexity, 200 KB, Linux")
        << "Perplexity" << false << big << QStringList() << QStringList{"https://www.perplexity.ai/search"};
    QTest::newRow("Claude, 200 KB, macOS without its app")
        << "Claude" << true << big << QStringList{"-a Claude claude://", "claude://"}
        << QStringList{"https://claude.ai/new"};
    // Encoding counts: 2,000 letters of Cyrillic are 12,000 characters in the address.
    QTest::newRow("ChatGPT, short text long once encoded")
        << "ChatGPT" << false << QString(2000, QChar(0x0436)) << QStringList()
        << QStringList{"https://chatgpt.com/"};
    // A single letter beyond the limit makes the prompt drop out of the address. Together with
    // longestAddressStillCarriesThePrompt this pins the limit from both sides.
    QTest::newRow("ChatGPT, one over the longest address")
        << "ChatGPT" << false << fullAddress + u'y' << QStringList() << QStringList{"https://chatgpt.com/"};
}

void TestAiServiceDelivery::promptTooLongForTheAddress() {
    QFETCH(QString, service);
    QFETCH(bool, mac);
    QFETCH(QString, text);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, launched);

    // The open command keeps its default of failing and the launcher its default of working, so
    // the macOS row also ends in the browser.
    DeliveryRig rig;
    rig.platform.mac = mac;
    const auto result = rig.deliver(service, text);
    QCOMPARE(rig.commands(), commands);
    QCOMPARE(rig.launcher.opened, launched);
    // The clipboard gets the whole prompt, unshortened and unencoded, even for ChatGPT and
    // Perplexity, which otherwise don't copy.
    QCOMPARE(rig.clipboard.text, std::optional<QString>(text));
    QVERIFY(result.copied);
    QCOMPARE(int(result.notice), int(AiServiceDelivery::Notice::PromptCopied));
}

void TestAiServiceDelivery::longestAddressStillCarriesThePrompt() {
    // The part before the prompt is 23 characters, so the text is kMaxAddressLength less 23 and
    // fills the address exactly.
    const QString text(AiService::kMaxAddressLength - QStringLiteral("https://chatgpt.com/?q=").size(), u'y');
    DeliveryRig rig;
    const auto result = rig.deliver("ChatGPT", text);
    QCOMPARE(rig.launcher.opened, QStringList{"https://chatgpt.com/?q=" + text});
    // The limit is inclusive: an address of exactly kMaxAddressLength still carries the prompt, so
    // nothing is copied and there is no notice.
    QCOMPARE(rig.launcher.opened.first().size(), AiService::kMaxAddressLength);
    QVERIFY(!rig.clipboard.text);
    QCOMPARE(int(result.notice), int(AiServiceDelivery::Notice::None));
}

void TestAiServiceDelivery::clipboardFailurePropagates() {
    FakePlatform platform;
    FakeOpenCommand open;
    FakeLauncher launcher;
    FakeClipboard clipboard;
    clipboard.throws = true;
    AiServiceDelivery delivery(open, launcher, clipboard, platform);
    // Grok copies first, so the clipboard is reached before anything opens. The exception has to
    // come out through the awaited task and not be turned into a notice.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             awaitTask(delivery.deliver(*AiService::byName("Grok"), kDeliveredPrompt)));
    // An empty list shows that copying comes before opening and that a failed copy ends the
    // delivery, so no page opens with the prompt missing from the clipboard.
    QVERIFY(launcher.opened.isEmpty());
}

// This main creates a QCoreApplication, which is enough for an event loop without a display; the
// system clipboard would need a GUI application, and FakeClipboard takes its place.
QTEST_GUILESS_MAIN(TestAiServiceDelivery)
#include "tst_aiservicedelivery.moc"
