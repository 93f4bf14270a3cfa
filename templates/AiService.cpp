// SPDX-License-Identifier: MIT
#include "templates/AiService.h"

#include <QUrl>

namespace lw {

namespace {

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Reads one form-encoded query component back to text ("+" is a space).
QString formDecode(const QString& component) {
    QByteArray bytes = component.toUtf8();
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

} // namespace

const QList<AiService>& AiService::all() {
    static const QList<AiService> services{
        {QStringLiteral("ChatGPT"), 0xE900, QStringLiteral("https://chatgpt.com/"), QStringLiteral("q"),
         QStringLiteral("chatgpt://"), QStringLiteral("q"), QStringLiteral("ChatGPT"), false},
        {QStringLiteral("Gemini"), 0xE901, QStringLiteral("https://gemini.google.com/app"), std::nullopt,
         QStringLiteral("gemini://"), std::nullopt, QStringLiteral("Gemini"), true},
        {QStringLiteral("Perplexity"), 0xE902, QStringLiteral("https://www.perplexity.ai/search"),
         QStringLiteral("q"), QStringLiteral("perplexity://"), QStringLiteral("q"),
         QStringLiteral("Perplexity"), false},
        {QStringLiteral("Claude"), 0xE903, QStringLiteral("https://claude.ai/new"), QStringLiteral("q"),
         QStringLiteral("claude://"), QStringLiteral("q"), QStringLiteral("Claude"), true},
        {QStringLiteral("Grok"), 0xE904, QStringLiteral("https://grok.com/"), QStringLiteral("q"),
         QStringLiteral("grok://"), QStringLiteral("q"), QStringLiteral("Grok"), true},
        {QStringLiteral("Copilot"), 0xE905, QStringLiteral("https://copilot.microsoft.com/"),
         QStringLiteral("q"), QStringLiteral("microsoft-copilot://"), QStringLiteral("q"),
         QStringLiteral("Microsoft Copilot"), true},
    };
    return services;
}

const AiService* AiService::byName(const QString& name) {
    for (const AiService& service : all()) {
        if (service.name == name)
            return &service;
    }
    return nullptr;
}

QString AiService::formEncode(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            out.append(QLatin1Char(c));
        } else if (c == ' ') {
            out.append(u'+');
        } else {
            const auto b = static_cast<unsigned char>(c);
            out.append(u'%').append(QLatin1Char(hex[b >> 4])).append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

QString AiService::withQueryParameter(const QString& address, const QString& name, const QString& value) {
    QString base = address;
    QString fragment;
    if (const qsizetype hash = base.indexOf(u'#'); hash >= 0) {
        fragment = base.mid(hash);
        base.truncate(hash);
    }
    QString query;
    if (const qsizetype q = base.indexOf(u'?'); q >= 0) {
        query = base.mid(q + 1);
        base.truncate(q);
    }
    QStringList pairs;
    bool replaced = false;
    const QString encodedName = formEncode(name);
    const QString encodedValue = formEncode(value);
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString key = formDecode(eq < 0 ? pair : pair.left(eq));
        if (key == name) {
            if (!replaced)
                pairs.append(encodedName + u'=' + encodedValue);
            replaced = true;
            continue;
        }
        const QString existing = eq < 0 ? QString() : formDecode(pair.mid(eq + 1));
        pairs.append(formEncode(key) + u'=' + formEncode(existing));
    }
    if (!replaced)
        pairs.append(encodedName + u'=' + encodedValue);
    return base + u'?' + pairs.join(u'&') + fragment;
}

// An address travels in the request line of an HTTP GET. Browsers take far longer ones
// (Chrome about 2 MB, Firefox more), but web servers and the proxies in front of them do not:
// Apache refuses request lines over 8,190 bytes, nginx's default header buffers hold 8 KB, and
// longer ones get "414 URI Too Long" or a dropped query. 8,000 leaves room for the method and
// protocol around the address. On Linux the address also goes to xdg-open as one argument,
// which the kernel caps at 128 KiB; this limit stays far below that too.
AiService AiService::forPrompt(const QString& text) const {
    const auto fits = [](const std::optional<QString>& address) {
        return !address || address->size() <= kMaxAddressLength;
    };
    // Every character takes at least one in the address: a longer text cannot fit, and it is
    // not encoded only to be measured.
    if (text.size() <= kMaxAddressLength && fits(webUri(text)) && fits(appUri(text)))
        return *this;
    AiService withoutPrompt = *this;
    withoutPrompt.webQueryParameter.reset();
    withoutPrompt.appQueryParameter.reset();
    withoutPrompt.copyFirst = true;
    return withoutPrompt;
}

QString AiService::webUri(const QString& text) const {
    if (!webQueryParameter || webQueryParameter->isEmpty())
        return webUrl;
    return withQueryParameter(webUrl, *webQueryParameter, text);
}

std::optional<QString> AiService::appUri(const QString& text) const {
    if (appUrl.isEmpty())
        return std::nullopt;
    if (!appQueryParameter || appQueryParameter->isEmpty())
        return appUrl;
    return withQueryParameter(appUrl, *appQueryParameter, text);
}

} // namespace lw
