// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lw {

// One AI service a prompt can be sent to. The name is also the id kept in the settings.
struct AiService {
    QString name;
    char32_t icon = 0;                        // glyph of the application's service icon font
    QString webUrl;                           // HTTPS address of the service's web page
    std::optional<QString> webQueryParameter; // carries the prompt on the web page
    QString appUrl;                           // "scheme://"; empty: no app
    std::optional<QString> appQueryParameter; // carries the prompt in the app address
    QString appName;                          // for the macOS open command; empty: none
    bool copyFirst = false;                   // the prompt also goes to the clipboard

    // The six services in the order of the bottom bar and the chooser.
    [[nodiscard]] static const QList<AiService>& all();
    [[nodiscard]] static const AiService* byName(const QString& name);

    // Longest address, in characters, that a prompt is sent in (see AiService.cpp).
    static constexpr qsizetype kMaxAddressLength = 8000;

    // The row as delivery uses it for this prompt: itself when the prompt fits in its
    // addresses; otherwise the row without query parameters and copy-first, so that the
    // prompt goes to the clipboard and the service's page opens without it.
    [[nodiscard]] AiService forPrompt(const QString& text) const;

    // The web page with the prompt in its query parameter; unchanged without one.
    [[nodiscard]] QString webUri(const QString& text) const;
    // The app address with the prompt; none without an app.
    [[nodiscard]] std::optional<QString> appUri(const QString& text) const;

    // UTF-8 form encoding: letters, digits and - . _ ~ kept, a space as "+", every other byte %XX.
    [[nodiscard]] static QString formEncode(const QString& text);
    // The address with one query parameter set to the value (replacing one of that name);
    // the query is rewritten in form encoding.
    [[nodiscard]] static QString withQueryParameter(const QString& address, const QString& name,
                                                    const QString& value);
};

} // namespace lw
