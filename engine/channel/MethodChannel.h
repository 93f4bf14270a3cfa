// SPDX-License-Identifier: MIT
#pragma once

#include "engine/channel/BinaryMessenger.h"
#include "engine/channel/MethodCall.h"

#include <qcoro/qcorotask.h>

namespace lw {

// A named asynchronous channel of method calls over a BinaryMessenger.
// invokeMethod answers the peer's value, throws PlatformException for an error answer
// and MissingPluginException for "not implemented" or a missing handler.
class MethodChannel {
  public:
    using CallHandler = std::function<QCoro::Task<MethodResult>(MethodCall)>;

    MethodChannel(QString name, BinaryMessenger& messenger)
        : m_name(std::move(name)), m_messenger(messenger) {}

    [[nodiscard]] const QString& name() const { return m_name; }

    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

    // A handler that throws PlatformException answers that error; any other exception
    // answers the error code "error" with the exception's text.
    void setMethodCallHandler(CallHandler handler);

    // Envelope forms, public for tests of the wire format.
    [[nodiscard]] static QByteArray encodeCall(const MethodCall& call);
    [[nodiscard]] static MethodCall decodeCall(const QByteArray& bytes);
    [[nodiscard]] static QByteArray encodeResult(const MethodResult& result);
    [[nodiscard]] static MethodResult decodeResult(const QByteArray& bytes);

  private:
    QString m_name;
    BinaryMessenger& m_messenger;
};

} // namespace lw
