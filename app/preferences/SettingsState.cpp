// SPDX-License-Identifier: MIT
#include "app/preferences/SettingsState.h"

#include "engine/Errors.h"

#include <QHashFunctions>

namespace lw {

namespace {

// Turns a settings record into text, a map and a hash, reads one back from a map, and makes
// changed copies. toMap and fromMap are a pair over the same keys, and fromMap checks its input
// against the name table here before it reads a value. The fields are spelled out by hand in each
// function, so a new one has to be added to the table, the text, both map functions, the hash and
// the copy. The source record is left as it is; each result is a new value.
const char* const kFieldNames[] = {
    "themeMode",
    "primaryColor",
    "locale",
    "autostart",
    "keepOnTop",
    "windowOnRight",
    "edgeTrigger",
    "slideAnimation",
    "showHideHotkey",
    "newOnTop",
    "expandDef",
    "rememberInputs",
    "hideTopBarOnScroll",
    "hideBottomBarOnScroll",
    "aiEngines",
};

QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// The prefix is joined on after toUpper, so its x stays small while the digits are capitals. They
// are padded to eight: 0xff00aa gives 0x00FF00AA, and no colour gives null.
QString colorText(const std::optional<quint32>& c) {
    return c ? QStringLiteral("0x") + QStringLiteral("%1").arg(*c, 8, 16, QLatin1Char('0')).toUpper()
             : QStringLiteral("null");
}

// Overwrites the field only when a change is given. For primaryColor and locale T is itself an
// optional and the test looks at the outer one: a change holding nullopt is assigned and clears
// the field, an absent change keeps it.
template <typename T> void take(T& field, const std::optional<T>& change) {
    if (change)
        field = *change;
}

} // namespace

// Text for people to read, with no function here to parse it. The locale appears by its name,
// while toMap stores its tag.
QString SettingsState::toString() const {
    QStringList parts;
    parts << QStringLiteral("themeMode: ThemeMode.") + themeModeName(themeMode)
          << QStringLiteral("primaryColor: ") + colorText(primaryColor)
          << QStringLiteral("locale: ") + (locale ? appLocaleName(*locale) : QStringLiteral("null"))
          << QStringLiteral("autostart: ") + boolText(autostart)
          << QStringLiteral("keepOnTop: ") + boolText(keepOnTop)
          << QStringLiteral("windowOnRight: ") + boolText(windowOnRight)
          << QStringLiteral("edgeTrigger: ") + boolText(edgeTrigger)
          << QStringLiteral("slideAnimation: ") + boolText(slideAnimation)
          << QStringLiteral("showHideHotkey: ") + showHideHotkey
          << QStringLiteral("newOnTop: ") + boolText(newOnTop)
          << QStringLiteral("expandDef: ") + boolText(expandDef)
          << QStringLiteral("rememberInputs: ") + boolText(rememberInputs)
          << QStringLiteral("hideTopBarOnScroll: ") + boolText(hideTopBarOnScroll)
          << QStringLiteral("hideBottomBarOnScroll: ") + boolText(hideBottomBarOnScroll)
          << QStringLiteral("aiEngines: [") + aiEngines.join(QStringLiteral(", ")) + QLatin1Char(']');
    return QStringLiteral("SettingsState(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// An unset colour or locale is written as a null value under its key rather than left out, because
// fromMap refuses a map that lacks a key. The colour is widened to qint64 so that it stays
// positive: 0xFF000000 is stored as 4278190080.
QVariantMap SettingsState::toMap() const {
    return {
        {QStringLiteral("themeMode"), themeModeName(themeMode)},
        {QStringLiteral("primaryColor"),
         primaryColor ? QVariant(static_cast<qint64>(*primaryColor)) : QVariant()},
        {QStringLiteral("locale"), locale ? QVariant(appLocaleTag(*locale)) : QVariant()},
        {QStringLiteral("autostart"), autostart},
        {QStringLiteral("keepOnTop"), keepOnTop},
        {QStringLiteral("windowOnRight"), windowOnRight},
        {QStringLiteral("edgeTrigger"), edgeTrigger},
        {QStringLiteral("slideAnimation"), slideAnimation},
        {QStringLiteral("showHideHotkey"), showHideHotkey},
        {QStringLiteral("newOnTop"), newOnTop},
        {QStringLiteral("expandDef"), expandDef},
        {QStringLiteral("rememberInputs"), rememberInputs},
        {QStringLiteral("hideTopBarOnScroll"), hideTopBarOnScroll},
        {QStringLiteral("hideBottomBarOnScroll"), hideBottomBarOnScroll},
        {QStringLiteral("aiEngines"), aiEngines},
    };
}

SettingsState SettingsState::fromMap(const QVariantMap& map) {
    // All keys are checked before any is read. A missing key would otherwise come back as an
    // invalid value and pass for an unset colour or a false switch.
    for (const char* name : kFieldNames)
        if (!map.contains(QLatin1String(name)))
            throw FormatError(QStringLiteral("SettingsState map lacks \"%1\"").arg(QLatin1String(name)));
    SettingsState s;
    const auto mode = themeModeFromName(map.value(QStringLiteral("themeMode")).toString());
    if (!mode)
        throw FormatError(QStringLiteral("SettingsState map holds an unknown themeMode"));
    s.themeMode = *mode;
    const QVariant color = map.value(QStringLiteral("primaryColor"));
    // Null means no colour. Otherwise the cast undoes the widening in toMap: 4278190080 becomes
    // 0xFF000000 again.
    if (!color.isNull())
        s.primaryColor = static_cast<quint32>(color.toLongLong());
    const QVariant locale = map.value(QStringLiteral("locale"));
    if (!locale.isNull()) {
        // The tag is looked up by comparing it with the tag of each known locale. If s.locale is
        // still empty after the loop, none matched, and the map is refused rather than read as no
        // locale.
        for (AppLocale l : allAppLocales())
            if (appLocaleTag(l) == locale.toString())
                s.locale = l;
        if (!s.locale)
            throw FormatError(QStringLiteral("SettingsState map holds an unknown locale"));
    }
    // The switches go through Qt's own conversion, with no check of the stored type: the text
    // "false" reads as false, other non-empty text such as "yes" as true.
    s.autostart = map.value(QStringLiteral("autostart")).toBool();
    s.keepOnTop = map.value(QStringLiteral("keepOnTop")).toBool();
    s.windowOnRight = map.value(QStringLiteral("windowOnRight")).toBool();
    s.edgeTrigger = map.value(QStringLiteral("edgeTrigger")).toBool();
    s.slideAnimation = map.value(QStringLiteral("slideAnimation")).toBool();
    s.showHideHotkey = map.value(QStringLiteral("showHideHotkey")).toString();
    s.newOnTop = map.value(QStringLiteral("newOnTop")).toBool();
    s.expandDef = map.value(QStringLiteral("expandDef")).toBool();
    s.rememberInputs = map.value(QStringLiteral("rememberInputs")).toBool();
    s.hideTopBarOnScroll = map.value(QStringLiteral("hideTopBarOnScroll")).toBool();
    s.hideBottomBarOnScroll = map.value(QStringLiteral("hideBottomBarOnScroll")).toBool();
    s.aiEngines = map.value(QStringLiteral("aiEngines")).toStringList();
    return s;
}

// Covers the same fields as the defaulted operator==, so equal records get equal hashes for the
// same seed. The result depends on the order of the steps.
size_t SettingsState::hashValue(size_t seed) const {
    const SettingsState& s = *this;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(s.themeMode));
    // A colour widened to qint64 is never negative, so -1 for no colour cannot be mistaken for
    // one, not even for 0xFFFFFFFF.
    seed = combine(seed, s.primaryColor ? static_cast<qint64>(*s.primaryColor) : -1);
    seed = combine(seed, s.locale ? static_cast<int>(*s.locale) : -1);
    for (bool b : {s.autostart, s.keepOnTop, s.windowOnRight, s.edgeTrigger, s.slideAnimation})
        seed = combine(seed, b);
    seed = combine(seed, s.showHideHotkey);
    for (bool b : {s.newOnTop, s.expandDef, s.rememberInputs, s.hideTopBarOnScroll, s.hideBottomBarOnScroll})
        seed = combine(seed, b);
    // Names are mixed in one by one in list order, as list equality also counts order. An empty
    // list leaves the seed as it was.
    for (const QString& name : s.aiEngines)
        seed = combine(seed, name);
    return seed;
}

// Starts from a full copy and lays the given changes over it. With only keepOnTop set in the
// changes, the other calls find nothing and keep the source's values. A field without a line here
// would keep its old value even when a change for it is given.
SettingsState settingsCopyWith(const SettingsState& source, const SettingsChanges& c) {
    SettingsState s = source;
    take(s.themeMode, c.themeMode);
    take(s.primaryColor, c.primaryColor);
    take(s.locale, c.locale);
    take(s.autostart, c.autostart);
    take(s.keepOnTop, c.keepOnTop);
    take(s.windowOnRight, c.windowOnRight);
    take(s.edgeTrigger, c.edgeTrigger);
    take(s.slideAnimation, c.slideAnimation);
    take(s.showHideHotkey, c.showHideHotkey);
    take(s.newOnTop, c.newOnTop);
    take(s.expandDef, c.expandDef);
    take(s.rememberInputs, c.rememberInputs);
    take(s.hideTopBarOnScroll, c.hideTopBarOnScroll);
    take(s.hideBottomBarOnScroll, c.hideBottomBarOnScroll);
    take(s.aiEngines, c.aiEngines);
    return s;
}

} // namespace lw
