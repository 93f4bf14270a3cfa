// SPDX-License-Identifier: MIT
#include "engine/channel/MethodChannel.h"

#include "engine/channel/PlatformException.h"
#include "engine/channel/StandardMessageCodec.h"

namespace lw {

namespace {
// Turns method calls and their results into byte messages and runs them over a BinaryMessenger. An
// outgoing call is encoded and sent, and its reply decoded into a value or an exception; an
// incoming call is decoded, handed to the handler, and its result or standard exception encoded as
// the reply. A non-empty reply starts with one of these two bytes.
constexpr char kSuccess = 0;
constexpr char kError = 1;
} // namespace

// Name and arguments follow each other with no outer header. The method "a" without arguments
// becomes the bytes 7, 1, 97, 0: string tag, size, letter, null tag.
QByteArray MethodChannel::encodeCall(const MethodCall& call) {
    QByteArray out;
    StandardMessageCodec::writeValue(out, call.method);
    StandardMessageCodec::writeValue(out, call.arguments);
    return out;
}

MethodCall MethodChannel::decodeCall(const QByteArray& bytes) {
    qsizetype pos = 0;
    const QVariant method = StandardMessageCodec::readValue(bytes, pos);
    if (method.typeId() != QMetaType::QString)
        throw CodecError(QStringLiteral("Invalid method call"));
    MethodCall call{method.toString(), StandardMessageCodec::readValue(bytes, pos)};
    // Exactly two values make a call, so leftover bytes refuse the message.
    if (pos != bytes.size())
        throw CodecError(QStringLiteral("Invalid method call"));
    return call;
}

QByteArray MethodChannel::encodeResult(const MethodResult& result) {
    QByteArray out;
    switch (result.kind()) {
    case MethodResult::Kind::NotImplemented:
        return out; // an empty reply means "not implemented"
    case MethodResult::Kind::Success:
        out.append(kSuccess);
        StandardMessageCodec::writeValue(out, result.value());
        return out;
    case MethodResult::Kind::Error:
        out.append(kError);
        StandardMessageCodec::writeValue(out, result.code());
        // A null message travels as a null value, which decodeResult() turns back into a null
        // string; written as a string it would come back as an empty one.
        StandardMessageCodec::writeValue(out,
                                         result.message().isNull() ? QVariant() : QVariant(result.message()));
        StandardMessageCodec::writeValue(out, result.value());
        return out;
    }
    return out;
}

MethodResult MethodChannel::decodeResult(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return MethodResult::notImplemented();
    // Starts behind the kind byte, which is checked separately below.
    qsizetype pos = 1;
    if (bytes.at(0) == kSuccess) {
        MethodResult r = MethodResult::success(StandardMessageCodec::readValue(bytes, pos));
        if (pos != bytes.size())
            throw CodecError(QStringLiteral("Invalid envelope"));
        return r;
    }
    if (bytes.at(0) == kError) {
        const QVariant code = StandardMessageCodec::readValue(bytes, pos);
        const QVariant message = StandardMessageCodec::readValue(bytes, pos);
        const QVariant details = StandardMessageCodec::readValue(bytes, pos);
        if (code.typeId() != QMetaType::QString || pos != bytes.size())
            throw CodecError(QStringLiteral("Invalid envelope"));
        return MethodResult::error(code.toString(), message.toString(), details);
    }
    throw CodecError(QStringLiteral("Invalid envelope"));
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) {
    const QByteArray message = encodeCall(MethodCall{method, std::move(arguments)});
    // Nothing of the channel is read after the reply: the caller may have let it go.
    const QString name = m_name;
    const std::optional<QByteArray> reply = co_await m_messenger.send(name, message);
    // No reply at all means the channel has no handler, while an empty reply means its handler
    // declined the method. Both end in the same exception.
    if (!reply)
        throw MissingPluginException(method, name);
    const MethodResult result = decodeResult(*reply);
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        co_return result.value();
    case MethodResult::Kind::Error:
        throw PlatformException(result.code(), result.message(), result.value());
    case MethodResult::Kind::NotImplemented:
        break;
    }
    throw MissingPluginException(method, name);
}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
    // An empty handler must not reach the lambda below: wrapped, it would look like a real one to
    // the messenger and be installed instead of removing the old.
    if (!handler) {
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    m_messenger.setMessageHandler(
        m_name, [handler = std::move(handler)](QByteArray bytes) -> QCoro::Task<QByteArray> {
            MethodResult result = MethodResult::notImplemented();
            try {
                // Decoding inside the try gives a malformed call an error answer too.
                const MethodCall call = decodeCall(bytes);
                // The coroutine reads `handler` from the lambda object, which therefore has to
                // outlive the wait; MessengerPair's send() holds a copy of it until the reply is
                // there.
                result = co_await handler(call);
            } catch (const PlatformException& e) {
                // Caught before std::exception, its base, or the code and details would be lost.
                // text() is the bare message, whereas message() already has the code in front.
                result = MethodResult::error(e.code(), e.text(), e.details());
            } catch (const std::exception& e) {
                result = MethodResult::error(QStringLiteral("error"), errorText(e));
            }
            co_return encodeResult(result);
        });
}

} // namespace lw
