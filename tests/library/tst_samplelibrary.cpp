// SPDX-License-Identifier: MIT
// The sample catalogue, the sample library page's selection and writing plan over real
// holders, and the decision of the first-run offer.
#include "data/BackendSession.h"
#include "i18n/catalogue/AppTranslations.h"
#include "i18n/sections/SampleLibraryTexts.h"
#include "library/CategoryAppearance.h"
#include "library/FirstRunFlow.h"
#include "library/SampleCatalogue.h"
#include "library/SampleLibraryController.h"
#include "library/SampleLibraryWrites.h"
#include "library/rules/SampleLibraryPlan.h"
#include "sync/backend/BackendErrors.h"
#include "tests/library/LibraryFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace lw;
using namespace lw::test;

namespace {

// Checks the sample library in layers: the catalogue built from the translations, the pure plan of
// what to write, the page controller that carries the plan out through the holders, and the
// decision to offer samples on first run. Each test works on its own fixture, whose rows are
// inserted before start() and whose holder states are read after it. Holder states may trail a
// finished write, so tests wait for them with QTRY_COMPARE before going on, while stored rows are
// read directly. Copies are recognised by their originId, which ties a stored row back to a
// catalogue id.
QStringList ids(const QList<SampleCategory>& categories) {
    QStringList out;
    for (const SampleCategory& c : categories)
        out.append(c.id);
    return out;
}

QCoro::Task<bool> answers(bool value) {
    co_return value;
}
// The unreachable co_return is what makes this a coroutine. Without it the exception would leave
// the call itself; with it the task carries the exception and throws it where it is awaited.
QCoro::Task<bool> failsWithAuth() {
    throw SessionEndedError(u"Session not found. Please sign in again."_s);
    co_return false;
}
// Differs from the task above in the exception type alone, and offerDecision expects the two types
// to lead to different decisions.
QCoro::Task<bool> failsOffline() {
    throw AuthRetryableFetchError(u"offline"_s);
    co_return false;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so no row sees
// prompts, messages or queued answers left by another.
class TestSampleLibrary : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<LibraryFixture> f;

    // Follows the fixture's current language, so the texts are English only until a test switches
    // the locale.
    [[nodiscard]] const AppTranslations& english() { return *f->translations.currentTranslations(); }
    [[nodiscard]] QList<SampleCategory> catalogue() { return buildSampleCatalogue(english()); }
    // The optional is dereferenced unchecked: the id must be a catalogue category such as
    // sample:writing, not a prompt id.
    [[nodiscard]] SampleCategory sampleCategory(const QString& id) {
        return *sampleCategoryById(english(), id);
    }

    // Builds the plan's inputs from the holders' state at the moment of the call, so rows must be
    // inserted and the fixture started first. The plan can then be tested without writing
    // anything.
    [[nodiscard]] SampleWriteInputs inputs(QList<SampleCategory> chosen, bool overwrite, bool newOnTop) {
        SampleWriteInputs in;
        in.chosen = std::move(chosen);
        in.overwrite = overwrite;
        in.newOnTop = newOnTop;
        in.categories = f->categories->state().categories;
        in.prompts = f->prompts->state().prompts;
        in.now = f->now;
        // The counter sits behind a shared pointer, so copies of the function go on counting
        // together and never repeat an id: new-1, new-2 and so on. Each call of inputs() starts
        // again at new-1.
        in.newId = [n = std::make_shared<int>(0)] { return u"new-%1"_s.arg(++*n); };
        return in;
    }

  private Q_SLOTS:
    void init() { f = std::make_unique<LibraryFixture>(); }
    void cleanup() { f.reset(); }

    void catalogueHasTwelveCategoriesOfSixInEveryLanguage() {
        awaitTask(f->translations.loadAllTranslations());
        // The order matters as much as the ids: other tests rely on positions, such as 6 for
        // coding, 7 for image_gen and 11 for research, and on the first six being the page's
        // initial choice.
        const QStringList expected{u"sample:writing"_s,  u"sample:translation"_s,  u"sample:social"_s,
                                   u"sample:learning"_s, u"sample:email"_s,        u"sample:ideas"_s,
                                   u"sample:coding"_s,   u"sample:image_gen"_s,    u"sample:video_gen"_s,
                                   u"sample:fitness"_s,  u"sample:productivity"_s, u"sample:research"_s};
        for (const AppLocale locale : allAppLocales()) {
            const auto root = f->translations.translationsOf(locale);
            QVERIFY(root);
            const QList<SampleCategory> c = buildSampleCatalogue(*root);
            QCOMPARE(ids(c), expected);
            // Category and prompt ids share one set, so a duplicate within either kind or between
            // them makes the final size too small.
            QSet<QString> all;
            for (const SampleCategory& category : c) {
                QCOMPARE(category.prompts.size(), 6);
                QVERIFY(!category.name.isEmpty());
                all.insert(category.id);
                for (const SamplePrompt& p : category.prompts) {
                    // A prompt id is its category's id, a dot and its own part, as in
                    // sample:writing.quick_proofread.
                    QVERIFY2(p.id.startsWith(category.id + u'.'), qPrintable(p.id));
                    // A text equal to the prompt's id is refused too, since it would pass the
                    // check for emptiness without being a real text.
                    QVERIFY2(!p.title.isEmpty() && !p.prompt.isEmpty() && p.prompt != p.id, qPrintable(p.id));
                    all.insert(p.id);
                }
            }
            // Twelve categories plus 12 × 6 = 72 prompts give 84 distinct ids.
            QCOMPARE(all.size(), 12 + 72);
            // An index keyed by prompt id must keep all 72 entries in every language.
            QCOMPARE(samplePromptIndex(*root).size(), 72);
        }
        // Loading all languages has not switched the current one, so the exact texts below are the
        // English ones.
        const QList<SampleCategory> en = catalogue();
        QCOMPARE(en[0].name, u"Writing"_s);
        QCOMPARE(en[0].icon, 984042);
        QCOMPARE(en[0].color, 0x2196F3);
        QCOMPARE(en[11].icon, 983254);
        QCOMPARE(en[7].prompts[5].id, u"sample:image_gen.advanced_composition"_s);
        QCOMPARE(en[7].prompts[5].title, u"Advanced Composition"_s);
        QCOMPARE(en[0].prompts[0].prompt, u"You are a meticulous editor. Review the text below for spelling, "
                                          u"grammar, and punctuation errors. Fix all "
                                          "mistakes while preserving the original voice and meaning. Format "
                                          "your response as the corrected text only, "
                                          "without explanations.\n\n[PASTE TEXT HERE]"_s);
        // Every sample icon has a glyph of its own in the shipped icon font.
        for (const SampleCategory& category : en)
            QCOMPARE(categoryIconData(category.icon), category.icon);
    }

    // The sample column is a test of the prefix alone, while category and prompt need an exact
    // catalogue entry. No id may be both a category and a prompt.
    void lookupsTellCategoriesFromPrompts_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("prompt");
        // The prefix with nothing after it counts as a sample id, yet finds nothing, so isSampleId
        // does not promise that a lookup succeeds.
        QTest::newRow("bare prefix") << u"sample:"_s << true << false << false;
        QTest::newRow("category") << u"sample:writing"_s << true << true << false;
        QTest::newRow("prompt") << u"sample:writing.quick_proofread"_s << true << false << true;
        // quick_proofread exists under writing only. The whole id has to match, not just the part
        // after the dot.
        QTest::newRow("prompt of another category")
            << u"sample:coding.quick_proofread"_s << true << false << false;
        QTest::newRow("letter case") << u"Sample:writing"_s << false << false << false;
        QTest::newRow("plain id") << u"writing"_s << false << false << false;
    }
    void lookupsTellCategoriesFromPrompts() {
        QFETCH(QString, id);
        QFETCH(bool, sample);
        QFETCH(bool, category);
        QFETCH(bool, prompt);
        // The catalogue takes a function, not a set of translations, so it can ask for the current
        // language at each lookup.
        const TranslatedSampleCatalog catalog([this] { return f->translations.currentTranslations(); });
        QCOMPARE(isSampleId(id), sample);
        QCOMPARE(catalog.isSampleCategoryId(id), category);
        QCOMPARE(catalog.isSamplePromptId(id), prompt);
        // The free functions must agree with the catalogue object on the same id.
        QCOMPARE(sampleCategoryById(english(), id).has_value(), category);
        QCOMPARE(samplePromptById(english(), id).has_value(), prompt);
    }

    void lookupsFollowTheLanguage() {
        // Built once, before the switch: the same object has to answer in German afterwards.
        const TranslatedSampleCatalog catalog([this] { return f->translations.currentTranslations(); });
        QCOMPARE(catalog.sampleCategoryById(u"sample:writing"_s)->name, u"Writing"_s);
        // Keeps the English text in a local string, to compare with what the same id gives after
        // the switch.
        const QString english = catalog.samplePromptById(u"sample:writing.quick_proofread"_s)->prompt;
        awaitTask(f->translations.setAppLocale(AppLocale::de));
        // The expected name comes from the translations now in force, so the test needs no German
        // text of its own.
        QCOMPARE(catalog.sampleCategoryById(u"sample:writing"_s)->name,
                 f->translations.currentTranslations()->sampleLibrary().category(u"writing"_s).name());
        QVERIFY(catalog.samplePromptById(u"sample:writing.quick_proofread"_s)->prompt != english);
    }

    // The page's start, toggles and counters.
    void selectionAndCounters() {
        f->start();
        SampleLibraryController page(*f->context);
        // With an empty library the page starts with the first six categories of the catalogue
        // chosen.
        QCOMPARE(page.selectedIds(),
                 QStringList({u"sample:writing"_s, u"sample:translation"_s, u"sample:social"_s,
                              u"sample:learning"_s, u"sample:email"_s, u"sample:ideas"_s}));
        QCOMPARE(page.selectedCount(), 6);
        QCOMPARE(page.total(), 12);
        // Six chosen categories of six prompts each: 6 × 6 = 36.
        QCOMPARE(page.promptCount(), 36);
        QCOMPARE(page.categoriesNoun(), u"categories"_s);
        // The icon has three states, checked in turn: some chosen here, all chosen after the first
        // toggleAll(), none after the second.
        QCOMPARE(page.selectionIcon(), 0xF05E1);
        QCOMPARE(page.toggleTooltip(), u"Select All"_s);
        // Nothing in the library is a copy, so the first frame leaves the initial six alone;
        // anyCopyInTheLibrarySelectsEverything covers the other case.
        page.firstFrameShown();
        QCOMPARE(page.selectedCount(), 6);
        // From a partial choice toggleAll() completes the selection, and only from a full one does
        // it clear it.
        page.toggleAll();
        QCOMPARE(page.selectionIcon(), 0xF05E0);
        QCOMPARE(page.toggleTooltip(), u"Deselect All"_s);
        page.toggleAll();
        QCOMPARE(page.selectedCount(), 0);
        QCOMPARE(page.promptCount(), 0);
        // Zero takes the plural noun; the single category below takes the singular.
        QCOMPARE(page.promptsNoun(), u"prompts"_s);
        QCOMPARE(page.selectionIcon(), 0xF0766);
        QVERIFY(!page.canAdd());
        page.toggleCategory(u"sample:coding"_s);
        QCOMPARE(page.categoriesNoun(), u"category"_s);
        QCOMPARE(page.promptCount(), 6);
        // Position 6 is coding, and its titles are joined in catalogue order.
        QCOMPARE(
            page.categories()[6].toMap().value(u"titles"_s).toString(),
            u"Explain Code • Bug Finder • Unit Test Generator • Code Refactoring • API Integration • Architecture Design"_s);
    }

    void anyCopyInTheLibrarySelectsEverything() {
        // Both prompts are in the trash. This one has no origin, so it is no copy; the next is a
        // copy of a research sample, and being trashed does not stop it from counting.
        f->prompt(u"p"_s, u"c1"_s, 0, StateFixture::at(u"2024-06-01T00:00:00Z"_s));
        f->state.insertPrompt<PromptEntriesLocalCompanion>(u"copy"_s, LibraryFixture::device, 1,
                                                           StateFixture::at(u"2024-06-01T00:00:00Z"_s),
                                                           u"sample:research.literature_review"_s);
        f->start();
        QVERIFY(samplesAlreadyInLibrary({sampleCategory(u"sample:research"_s)},
                                        f->categories->state().categories, f->prompts->state().prompts));
        QVERIFY(!samplesAlreadyInLibrary({sampleCategory(u"sample:writing"_s)},
                                         f->categories->state().categories, f->prompts->state().prompts));
        SampleLibraryController page(*f->context);
        // The selection grows from six to twelve once the first frame is shown. The tests that
        // skip this call keep the initial six even when copies exist.
        page.firstFrameShown();
        QCOMPARE(page.selectedCount(), 12);
    }

    // One category added through the holders, with the message and the close.
    void addingOneCategoryWritesItAndItsPrompts() {
        // New items go below existing ones, so prompts are written in catalogue order and
        // quick_reply comes first.
        f->environment.newItemsOnTop = false;
        f->start();
        SampleLibraryController page(*f->context);
        page.setNavigator(&f->navigator);
        // Two toggles empty the selection, six to twelve to none, so that email alone is chosen
        // afterwards.
        page.toggleAll();
        page.toggleAll();
        page.toggleCategory(u"sample:email"_s);
        // The spy must be connected before the add runs, as the close is signalled during it.
        QSignalSpy closed(&page, &SampleLibraryController::closeRequested);
        awaitTask(page.addSelectedSamples());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed[0][0].toBool(), true);
        QCOMPARE(f->messages.lastText(), u"Added 6 prompts and 1 category"_s);
        // No copy was there, so no question about overwriting is asked.
        QVERIFY(f->navigator.confirmations.isEmpty());
        QVERIFY(!page.busy());
        QTRY_COMPARE(f->prompts->state().prompts.size(), 6);
        const auto stored = f->state.rows<PromptCategoriesLocalTable>();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].originId, u"sample:email"_s);
        QCOMPARE(f->categories->state().categories[0].name, u"Email"_s);
        QCOMPARE(f->prompts->state().prompts[0].originId, u"sample:email.quick_reply"_s);
        // The prompt points at the stored category's own id, not at the sample id, which is kept
        // in originId only.
        QCOMPARE(f->prompts->state().prompts[0].categoryId, stored[0].id);

        // Adding the first six asks, as one of them is there; cancelling adds only what is
        // missing, and the message counts only that.
        SampleLibraryController again(*f->context);
        again.setNavigator(&f->navigator);
        // The answer is queued before the add, because the question is asked inside the awaited
        // task.
        f->navigator.confirmAnswers.push_back(false);
        awaitTask(again.addSelectedSamples());
        QCOMPARE(f->navigator.confirmations.size(), 1);
        QCOMPARE(f->navigator.confirmations[0].first, u"Overwrite existing sample prompts?"_s);
        // Six categories were chosen and email is complete, which leaves 5 categories and 5 × 6 =
        // 30 prompts.
        QCOMPARE(f->messages.lastText(), u"Added 30 prompts and 5 categories"_s);
        QTRY_COMPARE(f->prompts->state().prompts.size(), 36);

        // With all of them there, cancelling writes nothing and says nothing; the page
        // still closes as done.
        QTRY_COMPARE(f->categories->state().categories.size(), 6);
        // The count is compared because lastText() would still give the previous message if
        // nothing new were shown.
        const qsizetype messagesBefore = f->messages.shown.size();
        SampleLibraryController third(*f->context);
        third.setNavigator(&f->navigator);
        QSignalSpy thirdClosed(&third, &SampleLibraryController::closeRequested);
        f->navigator.confirmAnswers.push_back(false);
        awaitTask(third.addSelectedSamples());
        // The navigator is shared by all the pages of this test, so its confirmations add up: one
        // from the second page, one from this one.
        QCOMPARE(f->navigator.confirmations.size(), 2);
        QCOMPARE(f->messages.shown.size(), messagesBefore);
        QCOMPARE(thirdClosed.size(), 1);
        QCOMPARE(f->prompts->state().prompts.size(), 36);
        QCOMPARE(f->state.rows<PromptCategoriesLocalTable>().size(), 6);

        // Confirming the overwrite rewrites them all, and says so.
        SampleLibraryController fourth(*f->context);
        fourth.setNavigator(&f->navigator);
        f->navigator.confirmAnswers.push_back(true);
        // Rewritten copies count as added, so the message gives 36 and 6 although no new sample
        // joins the library.
        awaitTask(fourth.addSelectedSamples());
        QCOMPARE(f->messages.lastText(), u"Added 36 prompts and 6 categories"_s);
    }

    // Without overwrite, existing copies stay as they are and a trashed copied category
    // gets no prompts; with it, copies leave the trash and take the catalogue's texts.
    void planForExistingCopies() {
        const DateTime trashed = StateFixture::at(u"2024-06-01T00:00:00Z"_s);
        // The starting point is a live copy of writing, a trashed copy of translation, and a
        // trashed copy of one writing prompt that sits in a different category.
        f->state.insertCategory<PromptCategoriesLocalCompanion>(u"w"_s, LibraryFixture::device, 0,
                                                                std::nullopt, u"sample:writing"_s);
        f->state.insertCategory<PromptCategoriesLocalCompanion>(u"t"_s, LibraryFixture::device, 1, trashed,
                                                                u"sample:translation"_s);
        f->state.insertPrompt<PromptEntriesLocalCompanion>(u"wp"_s, LibraryFixture::device, 0, trashed,
                                                           u"sample:writing.quick_proofread"_s, u"other"_s);
        f->start();
        const QList<SampleCategory> chosen{sampleCategory(u"sample:writing"_s),
                                           sampleCategory(u"sample:translation"_s)};

        // A trashed prompt still counts as existing, so quick_proofread is neither restored nor
        // added a second time.
        const SampleWritePlan keep = planSampleWrites(inputs(chosen, false, false));
        QVERIFY(keep.categories.isEmpty());
        QCOMPARE(keep.prompts.size(), 5); // writing's missing five; none for the trashed translation copy
        QCOMPARE(keep.prompts[0].originId, u"sample:writing.tone_adjustment"_s);
        // Missing prompts join the existing copy through its id w; no second category is made.
        QCOMPARE(keep.prompts[0].categoryId, u"w"_s);
        QCOMPARE(keep.prompts[0].timestamp, f->now);

        // Overwriting reuses the stored ids w, t and wp, so copies are updated in place. The
        // counts are 2 categories and 2 × 6 = 12 prompts.
        const SampleWritePlan overwrite = planSampleWrites(inputs(chosen, true, false));
        QCOMPARE(overwrite.categories.size(), 2);
        QCOMPARE(overwrite.categories[1].id, u"t"_s);
        QVERIFY(!overwrite.categories[1].whenDeleted);
        QCOMPARE(overwrite.prompts.size(), 12);
        QCOMPARE(overwrite.prompts[0].id, u"wp"_s);
        // The prompt moves back from the category other to the copy of its own sample category.
        QCOMPARE(overwrite.prompts[0].categoryId, u"w"_s);
        QVERIFY(!overwrite.prompts[0].whenDeleted);
        QCOMPARE(overwrite.prompts[0].title, u"Quick Proofread"_s);

        // New on top: both lists reversed, so the copies end up in catalogue order on top.
        const SampleWritePlan top = planSampleWrites(
            inputs({sampleCategory(u"sample:coding"_s), sampleCategory(u"sample:email"_s)}, false, true));
        QCOMPARE(top.categories[0].originId, u"sample:email"_s);
        QCOMPARE(top.prompts[0].originId, u"sample:email.negotiation_email"_s);
        // Position 6 is the first prompt after email's six, and with the list reversed it is
        // coding's last one.
        QCOMPARE(top.prompts[6].originId, u"sample:coding.architecture_design"_s);
        // Reversing must not break the link between a prompt and the newly made id of its
        // category.
        QCOMPARE(top.prompts[0].categoryId, top.categories[0].id);
    }

    void addedOnTopLandInCatalogueOrder() {
        // An item of the user's own shows that samples land above what was there, not merely in
        // order among themselves.
        f->category(u"mine"_s, 0);
        f->prompt(u"p"_s, u"mine"_s, 0);
        f->environment.newItemsOnTop = true;
        f->start();
        // Calls the write directly, without a page or a question; the last argument declines the
        // overwrite.
        awaitTask(addSamplesToLibrary(
            *f->context, {sampleCategory(u"sample:coding"_s), sampleCategory(u"sample:email"_s)}, false));
        QTRY_COMPARE(f->categories->state().categories.size(), 3);
        QStringList origins;
        for (const auto& c : f->categories->state().categories)
            origins.append(c.originId);
        QCOMPARE(origins, QStringList({u"sample:coding"_s, u"sample:email"_s, u"mine"_s}));
        // The one existing prompt and two categories of six make 13.
        QTRY_COMPARE(f->prompts->state().prompts.size(), 13);
        QCOMPARE(f->prompts->state().prompts[0].originId, u"sample:coding.explain_code"_s);
    }

    // Rows set the inputs that should not matter to values that would argue for the opposite
    // result, so a decision that looked at the wrong one would fail.
    void offerDecision_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("syncEnabled");
        QTest::addColumn<int>("remote"); // 0 none, 1 has prompts, 2 auth failure, 3 offline
        QTest::addColumn<bool>("localPrompts");
        QTest::addColumn<bool>("offer");
        // Without an account samples are offered even though prompts exist both locally and on the
        // server.
        QTest::newRow("no account") << false << false << 1 << true << true;
        // For a synced account the server's answer decides, and the live local prompt does not
        // prevent the offer.
        QTest::newRow("synced, server empty") << true << true << 0 << true << true;
        QTest::newRow("synced, server has prompts") << true << true << 1 << false << false;
        // Compare with the next row: neither has live local prompts, but an ended session means no
        // offer, while being offline falls back to the local prompts.
        QTest::newRow("synced, session expired") << true << true << 2 << false << false;
        QTest::newRow("synced, offline, no local prompts") << true << true << 3 << false << true;
        QTest::newRow("synced, offline, local prompts") << true << true << 3 << true << false;
        // Without sync the local prompts decide: the server's yes is ignored here, and its no in
        // the next row.
        QTest::newRow("signed in, not synced, only trashed") << true << false << 1 << false << true;
        QTest::newRow("signed in, not synced, local prompts") << true << false << 0 << true << false;
    }
    void offerDecision() {
        QFETCH(bool, signedIn);
        QFETCH(bool, syncEnabled);
        QFETCH(int, remote);
        QFETCH(bool, localPrompts);
        QFETCH(bool, offer);
        // Every row has a trashed prompt, which must not count as an active one.
        f->prompt(u"trashed"_s, u"c1"_s, 0, StateFixture::at(u"2024-06-01T00:00:00Z"_s));
        if (localPrompts)
            f->prompt(u"live"_s, u"c1"_s, 1);
        f->start();
        QCOMPARE(hasActivePrompts(f->prompts->state()), localPrompts);
        SampleOfferInputs in;
        if (signedIn)
            in.signedInUserId = u"user-a"_s;
        in.syncEnabled = syncEnabled;
        // The failing tasks throw when awaited, so shouldOfferSamples meets the errors as it would
        // those of a real request.
        in.remoteHasPrompts = [remote](QString) {
            return remote == 2 ? failsWithAuth() : remote == 3 ? failsOffline() : answers(remote == 1);
        };
        // True in every row, so it can't be the cause of a refused offer.
        in.pageShown = [] { return true; };
        QCOMPARE(awaitTask(shouldOfferSamples(*f->context, in)), offer);
    }

    // The welcome page's result decides; the gate completes in every case.
    void offerAfterWelcome() {
        f->start();
        // No user id is set, as in the no account row, so only the welcome result differs between
        // the two halves of the test.
        SampleOfferInputs in;
        in.pageShown = [] { return true; };
        // The gate is reached through free functions and is not part of the fixture, so the test
        // has to leave it completed for whatever runs next.
        beginFirstRunFlow();
        QVERIFY(firstRunFlowPending());
        bool waited = false;
        // The pointer is a parameter, not a capture: parameters are copied into the coroutine's
        // frame, while captures would die with the temporary lambda as soon as the coroutine is
        // suspended.
        auto waiter = [](bool* done) -> QCoro::Task<> {
            co_await awaitFirstRunFlow();
            *done = true;
        }(&waited);
        awaitTask(offerSamplesAfterWelcome(*f->context, f->navigator, false, in));
        QCOMPARE(f->navigator.sampleLibraries, 0);
        QVERIFY(!firstRunFlowPending());
        // The waiter may resume only when events are processed, hence the retry.
        QTRY_VERIFY(waited);

        // The gate can be armed again after it has completed.
        beginFirstRunFlow();
        awaitTask(offerSamplesAfterWelcome(*f->context, f->navigator, true, in));
        QCOMPARE(f->navigator.sampleLibraries, 1);
        QVERIFY(!firstRunFlowPending());
        // Waiting on a completed gate must return and not hang.
        awaitTask(awaitFirstRunFlow());
    }
};

// A core application without a GUI is enough: the tests need an event loop for their tasks, but no
// display.
QTEST_GUILESS_MAIN(TestSampleLibrary)
#include "tst_samplelibrary.moc"
