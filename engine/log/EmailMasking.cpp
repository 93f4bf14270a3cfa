// SPDX-License-Identifier: MIT
#include "engine/log/EmailMasking.h"

#include <QRegularExpression>

namespace lw {

QString withEmailAddressesMasked(const QString& text) {
    if (!text.contains(u'@'))
        return text;
    // Loose on purpose: anything that reads like an address is masked, valid or not.
    static const QRegularExpression address(
        QString::fromUtf8(R"re(([^\s@<>()"',;:]+)@([^\s@<>()"',;:]+\.[^\s@<>()"',;:]+))re"));
    QString result;
    qsizetype last = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += match.capturedView(1).left(1);
        result += QStringLiteral("***@");
        result += match.capturedView(2);
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace lw
