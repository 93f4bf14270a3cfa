// SPDX-License-Identifier: MIT
#include "library/CategoryAppearance.h"

#include <QHash>

namespace lw {

namespace {

struct IconEntry {
    qint64 stored;
    int glyph;
};

// Stored code point and the Material Icons glyph drawn for it, in grid order.
const QList<IconEntry>& iconEntries() {
    static const QList<IconEntry> entries{
        {983627, 0xE2C7}, // folder
        {984944, 0xE8F9}, // work
        {984270, 0xE838}, // star
        {983761, 0xE87D}, // heart
        {984313, 0xE54E}, // tag
        {983829, 0xE892}, // label
        {983232, 0xE866}, // bookmark
        {983861, 0xE0F0}, // light bulb
        {984043, 0xE3C9}, // pencil
        {984042, 0xE150}, // pen
        {983267, 0xE3AE}, // brush
        {984024, 0xE40A}, // palette
        {983401, 0xE86F}, // code
        {983842, 0xE31E}, // laptop
        {983929, 0xE30C}, // monitor
        {983324, 0xE32C}, // phone
        {983534, 0xE0BE}, // e-mail
        {983905, 0xE0C9}, // message
        {985977, 0xE0BF}, // conversation
        {987169, 0xEB9B}, // rocket
        {984215, 0xE80D}, // share
        {983863, 0xE157}, // link
        {984479, 0xE051}, // web
        {983527, 0xE894}, // globe
        {983881, 0xE8B6}, // magnifier
        {984522, 0xE8E2}, // translate
        {983044, 0xE7FD}, // person
        {985161, 0xE7FB}, // people
        {983254, 0xE88A}, // briefcase / home base
        {983277, 0xE878}, // calendar
        {985428, 0xE8B5}, // clock
        {983526, 0xEB43}, // dumbbell
        {984846, 0xE566}, // running
        {988382, 0xEA78}, // meditation
        {983617, 0xE3E7}, // flash
        {983608, 0xE80E}, // fire
        {984460, 0xE91C}, // water
        {983850, 0xEA35}, // leaf
        {983626, 0xE545}, // flower
        {983642, 0xE56C}, // food
        {983414, 0xE541}, // coffee
        {983312, 0xE8CC}, // cart
        {983489, 0xE227}, // money
        {983336, 0xE26B}, // bar chart
        {983338, 0xE6E1}, // line chart
        {984180, 0xE80C}, // school
        {983226, 0xEA19}, // book
        {984922, 0xE1B1}, // devices
        {983785, 0xE3F4}, // image
        {984423, 0xE04B}, // video
        {983937, 0xE02C}, // movie
        {983703, 0xEA28}, // game pad
        {984376, 0xEA23}, // trophy
    };
    return entries;
}

} // namespace

const QList<qint64>& categoryPalette() {
    static const QList<qint64> palette{16007990, 15277667, 10233776, 6765239, 4149685,  2201331,  240116,
                                       48340,    38536,    5025616,  9159498, 13491257, 16771899, 16761095,
                                       16750592, 16733986, 7951688,  6323595, 10395294};
    return palette;
}

const QList<qint64>& categoryIcons() {
    static const QList<qint64> icons = [] {
        QList<qint64> list;
        for (const IconEntry& e : iconEntries())
            list.append(e.stored);
        return list;
    }();
    return icons;
}

QColor colorFromRgb(qint64 value) {
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

qint64 colorToRgb(const QColor& color) {
    return qint64(color.rgba() & 0xFFFFFFu);
}

qint64 categoryIconData(qint64 value) {
    return categoryIcons().contains(value) ? value : categoryIcons().first();
}

int categoryIconGlyph(qint64 value) {
    static const QHash<qint64, int> glyphs = [] {
        QHash<qint64, int> map;
        for (const IconEntry& e : iconEntries())
            map.insert(e.stored, e.glyph);
        return map;
    }();
    return glyphs.value(categoryIconData(value));
}

} // namespace lw
