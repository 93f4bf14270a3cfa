// SPDX-License-Identifier: MIT
// What a screen reader finds on the home, editor, send and settings pages of the whole
// application: every visible control with a name, the role of its kind of control and its
// state, in English and in German. Read through Qt's accessibility interfaces of the real
// items, as the desktop's accessibility bridge reads them.
#include "tests/support/HomeValue.h"
#include "tests/support/RunningApp.h"
#include "tests/templatepages/RunningSendPage.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>

using namespace lw::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTitle = u"Weekly report"_s;

// The role a control of this kind has; NoRole for an item that is no control. The more
// special kinds first: a switch is a button too.
QAccessible::Role roleOfKind(const QQuickItem* item) {
    static const std::pair<const char*, QAccessible::Role> kinds[] = {
        {"QQuickSwitch", QAccessible::CheckBox},         {"QQuickCheckBox", QAccessible::CheckBox},
        {"QQuickSwitchDelegate", QAccessible::CheckBox}, {"QQuickCheckDelegate", QAccessible::CheckBox},
        {"QQuickRadioButton", QAccessible::RadioButton}, {"QQuickRadioDelegate", QAccessible::RadioButton},
        {"QQuickTabButton", QAccessible::PageTab},       {"QQuickMenuItem", QAccessible::MenuItem},
        {"QQuickAbstractButton", QAccessible::Button},   {"QQuickComboBox", QAccessible::ComboBox},
        {"QQuickSlider", QAccessible::Slider},           {"QQuickSpinBox", QAccessible::SpinBox},
        {"QQuickTextField", QAccessible::EditableText},  {"QQuickTextArea", QAccessible::EditableText},
    };
    for (const auto& [className, role] : kinds)
        if (item->inherits(className))
            return role;
    return QAccessible::NoRole;
}

// A plain item the user taps: a TapHandler on it, or a mouse area or hover handler that
// shows the pointing hand over it.
bool takesTaps(const QQuickItem* item) {
    for (const QObject* child : item->children()) {
        if (!child->property("enabled").toBool())
            continue;
        if (child->inherits("QQuickTapHandler"))
            return true;
        if ((child->inherits("QQuickMouseArea") || child->inherits("QQuickHoverHandler")) &&
            child->property("cursorShape").toInt() == Qt::PointingHandCursor)
            return true;
    }
    return false;
}

QString describe(const QQuickItem* item) {
    QString where = QString::fromLatin1(item->metaObject()->className());
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        if (!it->objectName().isEmpty()) {
            where += u" in "_s + it->objectName();
            break;
        }
    }
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        where += u" \""_s + text + u'"';
    return where;
}

bool shown(const QQuickItem* item) {
    return item->isVisible() && item->opacity() > 0;
}

struct Control {
    QQuickItem* item;
    QAccessibleInterface* face;
};

// The visible controls below `item` (a control's own parts are not searched: the control
// speaks for them) and the tap targets that are no control. A tap target that is not
// accessible itself must hold a control that stands for it (a row whose switch is drawn
// inside it).
void collectControls(QQuickItem* item, QList<Control>& out, QStringList& problems) {
    if (!item || !shown(item))
        return;
    const QAccessible::Role kind = roleOfKind(item);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    if (kind != QAccessible::NoRole) {
        if (face)
            out.append({item, face});
        else
            problems << describe(item) + u": no accessible interface"_s;
        return;
    }
    const bool tapTarget = takesTaps(item);
    if (tapTarget && face)
        out.append({item, face});
    const qsizetype before = out.size();
    for (QQuickItem* child : item->childItems())
        collectControls(child, out, problems);
    if (tapTarget && !face && out.size() == before)
        problems << describe(item) + u": takes taps, but neither it nor a control in it is accessible"_s;
}

// Every visible control has a name and the role of its kind; a tap target is a button
// with a press action.
QStringList unnamedOrMisrepresented(const QList<Control>& controls) {
    QStringList problems;
    for (const Control& c : controls) {
        if (!c.item->isEnabled() && roleOfKind(c.item) == QAccessible::NoRole)
            continue;
        // A button with a text is named by it (Qt does so once a bridge is up).
        QString name = c.face->text(QAccessible::Name).trimmed();
        if (name.isEmpty() && c.item->inherits("QQuickAbstractButton"))
            name = c.item->property("text").toString().trimmed();
        if (name.isEmpty())
            problems << describe(c.item) + u": no name"_s;
        const QAccessible::Role kind = roleOfKind(c.item);
        const QAccessible::Role expected = kind == QAccessible::NoRole ? QAccessible::Button : kind;
        const QAccessible::Role role = c.face->role();
        // A button that switches the page's tabs is a tab.
        const bool tab = kind == QAccessible::Button && role == QAccessible::PageTab;
        if (role != expected && !tab)
            problems << describe(c.item) + u": role %1, not %2"_s.arg(int(role)).arg(int(expected));
        if (kind == QAccessible::NoRole || role == QAccessible::Button || role == QAccessible::PageTab) {
            QAccessibleActionInterface* actions = c.face->actionInterface();
            if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
                problems << describe(c.item) + u": no press action"_s;
        }
        if (c.face->state().disabled != !c.item->isEnabled())
            problems << describe(c.item) + u": disabled state %1, enabled %2"_s.arg(c.face->state().disabled)
                                               .arg(c.item->isEnabled());
    }
    return problems;
}

// The tree a screen reader walks from the window: only what shows is in it.
void walkTree(QAccessibleInterface* node, int depth, int& count, QStringList& problems) {
    if (!node || depth > 200)
        return;
    ++count;
    if (node->state().invisible) {
        auto* item = qobject_cast<QQuickItem*>(node->object());
        problems << (item ? describe(item) : QString::fromLatin1(node->object()->metaObject()->className())) +
                        u": hidden, but in the tree"_s;
        return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        walkTree(node->child(i), depth + 1, count, problems);
}

QList<Control> controlsOf(const RunningApp& app, QStringList& problems) {
    QList<Control> controls;
    collectControls(app.window().contentItem(), controls, problems);
    return controls;
}

QString nameOf(QQuickItem* item) {
    QAccessibleInterface* face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

QAccessible::State stateOf(QQuickItem* item) {
    QAccessibleInterface* face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->state() : QAccessible::State();
}

QQuickItem* findBelow(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) {
    if (!root || !shown(root))
        return nullptr;
    if (match(root))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findBelow(child, match))
            return hit;
    return nullptr;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    RunningApp m_app;
    // What a page showed wrong; the test goes on through the pages and fails at the end.
    QStringList m_problems;

    void checkPage(const QString& page) {
        // What a screen reader's bridge does when it comes up: without a bridge (here) Qt
        // counts accessibility as off, and the controls made meanwhile take their roles
        // and names only now.
        QAccessible::setActive(true);
        QStringList problems;
        const QList<Control> controls = controlsOf(m_app, problems);
        problems += unnamedOrMisrepresented(controls);
        if (controls.isEmpty())
            problems << u"no controls at all"_s;
        int nodes = 0;
        walkTree(QAccessible::queryAccessibleInterface(&m_app.window()), 0, nodes, problems);
        if (nodes < int(controls.size()))
            problems << u"the tree holds %1 nodes for %2 controls"_s.arg(nodes).arg(controls.size());
        for (const QString& problem : std::as_const(problems))
            m_problems << page + u": "_s + problem;
    }
    void expect(bool holds, const QString& what) {
        if (!holds)
            m_problems << what;
    }

  private slots:
    void initTestCase() {
        QVERIFY(seedPrompts(m_app, {{u"p-report"_s, kTitle, u"Summarise the week"_s},
                                    {u"p-mail"_s, u"Polite reply"_s,
                                     u"Answer [Name] kindly, [Tone|radio:warm|formal], [Sign off|switch]\n"
                                     "Level: [Level|slider(1,5,1)::3]\n[PASTE THE MAIL HERE]"_s}}));
    }

    void pages_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << u"en"_s;
        QTest::newRow("German") << u"de"_s;
    }
    void pages() {
        QFETCH(QString, locale);
        m_app.writePreferences({{u"locale"_s, locale}});
        QVERIFY(m_app.start());
        QVERIFY(m_app.waitForPage(u"homePage"_s));
        QObject* home = m_app.home();
        QVERIFY(home);
        QVERIFY(waitUntil([home] {
            return homeValue(home, "library.promptsLoaded").toBool() &&
                   homeValue(home, "bars.bottomShown").toBool();
        }));
        QVERIFY(waitUntil([this] { return runButtonOf(m_app, kTitle) != nullptr; }));
        m_problems.clear();
        checkPage(u"home"_s);

        // Each card's buttons name their prompt; the current tab is selected.
        QQuickItem* run = runButtonOf(m_app, kTitle);
        expect(nameOf(run).contains(kTitle), u"home: the run button is named \"%1\""_s.arg(nameOf(run)));
        expect(locale != u"de"_s || nameOf(run) == kTitle + u" ausführen"_s,
               u"home: the run button is named \"%1\" in German"_s.arg(nameOf(run)));
        QQuickItem* card = run;
        while (card && card->objectName() != u"promptCard"_s)
            card = card->parentItem();
        QQuickItem* menu =
            findBelow(card, [](QQuickItem* it) { return it->objectName() == u"cardMenuButton"_s; });
        expect(nameOf(menu).contains(kTitle), u"home: the menu button is named \"%1\""_s.arg(nameOf(menu)));
        expect(stateOf(m_app.item(u"promptsTab"_s)).selected, u"home: the current tab is not selected"_s);
        expect(!stateOf(m_app.item(u"settingsTab"_s)).selected, u"home: another tab is selected"_s);

        // The card's menu, in the window's overlay.
        m_app.click(menu);
        QVERIFY(m_app.waitForItem(u"menuDelete"_s));
        checkPage(u"card menu"_s);
        m_app.key(Qt::Key_Escape);
        QVERIFY(waitUntil([this] { return m_app.item(u"menuDelete"_s) == nullptr; }));

        // The editor of a new prompt: nothing to create yet.
        m_app.click(m_app.item(u"mainFab"_s));
        QVERIFY(m_app.waitForPage(u"promptEditPage"_s));
        checkPage(u"editor"_s);
        QQuickItem* create = findBelow(m_app.item(u"saveButton"_s),
                                       [](QQuickItem* it) { return it->objectName() == u"fabButton"_s; });
        expect(create && stateOf(create).disabled, u"editor: Create shows as enabled"_s);
        m_app.key(Qt::Key_Escape);
        QVERIFY(m_app.waitForPage(u"homePage"_s));

        // The send page of a prompt with fields: the second, so both moves are offered.
        QVERIFY(openFromCard(m_app, u"Polite reply"_s, u"p-mail"_s));
        QVERIFY(waitUntil([this] { return controlsInViewMade(m_app); }));
        checkPage(u"send"_s);
        for (const char* name : {"previousButton", "nextButton", "pasteButton"})
            expect(!nameOf(m_app.item(QString::fromLatin1(name))).isEmpty(),
                   u"send: %1 has no name"_s.arg(QString::fromLatin1(name)));
        m_app.key(Qt::Key_Escape);
        QVERIFY(m_app.waitForPage(u"homePage"_s));

        m_app.click(m_app.item(u"categoriesTab"_s));
        QVERIFY(waitUntil([this] { return stateOf(m_app.item(u"categoriesTab"_s)).selected; }));
        checkPage(u"categories"_s);

        m_app.click(m_app.item(u"settingsTab"_s));
        QVERIFY(m_app.waitForItem(u"settingsList"_s));
        expect(stateOf(m_app.item(u"settingsTab"_s)).selected,
               u"settings: the current tab is not selected"_s);
        checkPage(u"settings"_s);
        // A screen reader's press on the language row opens its dialog, as a tap does.
        QAccessibleInterface* language = QAccessible::queryAccessibleInterface(m_app.item(u"row_language"_s));
        QVERIFY(language && language->actionInterface());
        language->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(m_app.waitForItem(u"languageCancel"_s));
        checkPage(u"language dialog"_s);
        m_app.key(Qt::Key_Escape);
        QVERIFY(waitUntil([this] { return m_app.item(u"languageCancel"_s) == nullptr; }));

        // Each switch is named by its row's title.
        QList<QQuickItem*> switches;
        findBelow(m_app.item(u"settingsList"_s), [&switches](QQuickItem* it) {
            if (it->objectName().startsWith(u"switch_"_s))
                switches.append(it);
            return false;
        });
        expect(!switches.isEmpty(), u"settings: no switch rows"_s);
        for (QQuickItem* sw : std::as_const(switches)) {
            QQuickItem* row = sw;
            while (row && !row->objectName().startsWith(u"row_"_s))
                row = row->parentItem();
            QQuickItem* title =
                findBelow(row, [](QQuickItem* it) { return it->objectName() == u"rowTitle"_s; });
            expect(title && nameOf(sw) == title->property("text").toString(),
                   u"settings: %1 is named \"%2\""_s.arg(sw->objectName(), nameOf(sw)));
        }
        m_app.stop();
        for (const QString& problem : std::as_const(m_problems))
            qWarning("%s", qPrintable(problem));
        QVERIFY2(m_problems.isEmpty(), qPrintable(u"%1 problems, see above"_s.arg(m_problems.size())));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
