// SPDX-License-Identifier: MIT
#include "engine/platform/KeyUsageTable.h"

#include <array>

namespace lw {

namespace {

// Translates between keyboard usage codes, Qt keys and X keysyms. Letters, digits and function
// keys are calculated from their consecutive codes; the remaining keys come from a table of these
// rows. Both public lookups go through computed(): byUsage strips the page and asks for one key,
// while byQtKey tries the usages in turn until the Qt key matches. The data is constant, so there
// is no state to set up.
struct Row {
    quint16 usage;
    const char* label;
    const char* name;
    quint32 keysym;
    int qtKey;
};

// Keysyms from X11/keysymdef.h, written out so the engine needs no X headers.
constexpr std::array kRows{
    Row{0x28, "Enter", "Enter", 0xff0d, Qt::Key_Return},
    Row{0x29, "Esc", "Escape", 0xff1b, Qt::Key_Escape},
    Row{0x2A, "Backspace", "Backspace", 0xff08, Qt::Key_Backspace},
    Row{0x2B, "Tab", "Tab", 0xff09, Qt::Key_Tab},
    Row{0x2C, "Space", "Space", 0x0020, Qt::Key_Space},
    Row{0x2D, "-", "Minus", 0x002d, Qt::Key_Minus},
    Row{0x2E, "=", "Equal", 0x003d, Qt::Key_Equal},
    Row{0x2F, "[", "BracketLeft", 0x005b, Qt::Key_BracketLeft},
    Row{0x30, "]", "BracketRight", 0x005d, Qt::Key_BracketRight},
    Row{0x31, "\\", "Backslash", 0x005c, Qt::Key_Backslash},
    Row{0x33, ";", "Semicolon", 0x003b, Qt::Key_Semicolon},
    Row{0x34, "'", "Quote", 0x0027, Qt::Key_Apostrophe},
    Row{0x35, "`", "Backquote", 0x0060, Qt::Key_QuoteLeft},
    Row{0x36, ",", "Comma", 0x002c, Qt::Key_Comma},
    Row{0x37, ".", "Period", 0x002e, Qt::Key_Period},
    Row{0x38, "/", "Slash", 0x002f, Qt::Key_Slash},
    Row{0x49, "Insert", "Insert", 0xff63, Qt::Key_Insert},
    Row{0x4A, "Home", "Home", 0xff50, Qt::Key_Home},
    Row{0x4B, "PageUp", "PageUp", 0xff55, Qt::Key_PageUp},
    Row{0x4C, "Delete", "Delete", 0xffff, Qt::Key_Delete},
    Row{0x4D, "End", "End", 0xff57, Qt::Key_End},
    Row{0x4E, "PageDown", "PageDown", 0xff56, Qt::Key_PageDown},
    Row{0x4F, "→", "ArrowRight", 0xff53, Qt::Key_Right},
    Row{0x50, "←", "ArrowLeft", 0xff51, Qt::Key_Left},
    Row{0x51, "↓", "ArrowDown", 0xff54, Qt::Key_Down},
    Row{0x52, "↑", "ArrowUp", 0xff52, Qt::Key_Up},
};

// Takes the usage without its page and puts the page back into the result; a usage outside the
// ranges and the table, such as 0x32, gives nullopt.
std::optional<KeyUsage> computed(quint16 usage) {
    KeyUsage key;
    key.usageCode = KeyUsageTable::kKeyboardPage | usage;
    if (usage >= 0x04 && usage <= 0x1D) { // a .. z
        // Usage 0x13 is 15 past 0x04, giving "P"; the keysym below uses lower case because it
        // names the unshifted key.
        const char letter = char('A' + (usage - 0x04));
        key.label = QString(QChar::fromLatin1(letter));
        key.name = QStringLiteral("Key") + key.label;
        key.keysym = quint32('a' + (usage - 0x04));
        key.qtKey = Qt::Key(Qt::Key_A + (usage - 0x04));
        return key;
    }
    if (usage >= 0x1E && usage <= 0x27) { // 1 .. 9, 0
        // The zero key follows 9, so the remainder wraps it: 0x1E gives 1, 0x26 gives 9 and 0x27
        // gives 10 % 10 = 0.
        const int digit = (usage - 0x1E + 1) % 10;
        key.label = QString::number(digit);
        key.name = QStringLiteral("Digit") + key.label;
        key.keysym = quint32('0' + digit);
        key.qtKey = Qt::Key(Qt::Key_0 + digit);
        return key;
    }
    // F1 .. F12, then F13 .. F24 further up the page; keysyms and Qt keys run on.
    if ((usage >= 0x3A && usage <= 0x45) || (usage >= 0x68 && usage <= 0x73)) {
        // The two blocks are apart: 0x45 gives 12, 0x68 gives 13 and 0x73 gives 24.
        const int n = usage <= 0x45 ? usage - 0x3A + 1 : usage - 0x68 + 13;
        key.label = QStringLiteral("F%1").arg(n);
        key.name = key.label;
        key.keysym = quint32(0xffbe + n - 1);
        key.qtKey = Qt::Key(Qt::Key_F1 + n - 1);
        return key;
    }
    for (const Row& row : kRows) {
        if (row.usage == usage) {
            // Read as UTF-8 because the arrow labels are not Latin-1; the names are plain ASCII.
            key.label = QString::fromUtf8(row.label);
            key.name = QString::fromLatin1(row.name);
            key.keysym = row.keysym;
            key.qtKey = Qt::Key(row.qtKey);
            return key;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<KeyUsage> KeyUsageTable::byUsage(qint64 usageCode) {
    // The mask looks at the low 32 bits only, so the upper bound is needed to turn away larger
    // values such as 0x100070013.
    if ((usageCode & 0xFFFF0000) != kKeyboardPage || usageCode > 0x7FFFF)
        return std::nullopt;
    return computed(quint16(usageCode & 0xFFFF));
}

std::optional<KeyUsage> KeyUsageTable::byQtKey(int qtKey) {
    if (qtKey >= 'a' && qtKey <= 'z')
        qtKey = qtKey - 'a' + 'A';
    // The bounds span what computed() knows, from A at 0x04 to F24 at 0x73; a key added outside
    // them would not be found here. Keys without a row, such as the keypad's Qt::Key_Enter, end in
    // nullopt.
    for (quint16 usage = 0x04; usage <= 0x73; ++usage) {
        std::optional<KeyUsage> key = computed(usage);
        if (key && key->qtKey == qtKey)
            return key;
    }
    return std::nullopt;
}

} // namespace lw
