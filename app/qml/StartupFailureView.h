// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QQuickView;

namespace lw {

// The window a failed start-up leaves on screen: a user who started the application from
// a launcher sees why it did not start (the error and, for the library file, its path)
// instead of nothing. Closing it, by its button or by the window manager, calls
// `onClosed` once; the application then ends.
class StartupFailureView final : public QObject {
    Q_OBJECT

  public:
    // `filePath` may be empty when the failure concerns no file.
    StartupFailureView(QString message, QString filePath, std::function<void()> onClosed,
                       QObject* parent = nullptr);
    ~StartupFailureView() override;

    void show();
    [[nodiscard]] QQuickView* window() const { return m_view.get(); }

    [[nodiscard]] static QString title() { return QStringLiteral("LanternWise could not start"); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private Q_SLOTS:
    void close();

  private:
    std::unique_ptr<QQuickView> m_view;
    std::function<void()> m_onClosed;
};

} // namespace lw
