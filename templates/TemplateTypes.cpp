// SPDX-License-Identifier: MIT
#include "templates/TemplateTypes.h"

namespace lw {

// Builds log names by using an enum's numeric value as the index into a name table. Each table
// must keep its enum's declaration order, and a value added to an enum needs its name at the same
// position: Number is value 9, and names[9] is "number".
QString printedName(TemplateFieldType type) {
    static const char* const names[] = {"text",     "dropdown",  "radio",  "select",  "cycler", "multiselect",
                                        "checkbox", "switchbox", "toggle", "number",  "slider", "stepper",
                                        "color",    "date",      "time",   "datetime"};
    return QStringLiteral("_TemplateFieldType.") + QLatin1String(names[static_cast<int>(type)]);
}

QString printedName(TemplateColorFormat format) {
    static const char* const names[] = {"auto", "hex", "hexa", "rgb", "argb", "rgba"};
    return QStringLiteral("_TemplateColorFormat.") + QLatin1String(names[static_cast<int>(format)]);
}

QString printedName(TemplateDateTimeKind kind) {
    static const char* const names[] = {"date", "time", "datetime"};
    return QStringLiteral("_TemplateDateTimeKind.") + QLatin1String(names[static_cast<int>(kind)]);
}

} // namespace lw
