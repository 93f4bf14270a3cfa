// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QQmlError>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickView;

namespace lw {

class AppServices;
class Container;
struct AppHost;

// The shell's QML services and the root view in the application's window. Built once
// start-up has finished; lives as long as the process.
class RootView {
  public:
    // Builds the views' services (AppServices) from the container and the host's
    // facilities, hands them to the window's QML engine, and loads the root view into the
    // host's window. Throws AppError, naming the causes, when the root view or the home
    // page does not load (loadErrors).
    RootView(AppHost& host, Container& container);
    ~RootView();

    // Starts loading the types of the root view and of the home page into `engine` on its
    // loader thread (in the controls' style, which is chosen here for that reason); the
    // view's own load then finds them loaded or under way. Those loads go with the first
    // root view, or with the engine.
    static void startLoadingTypes(QQmlEngine& engine);

    // The load errors of the view's root object and of the pages it holds as component
    // properties (a missing QML module: 'module "QtQuick.Window" is not installed').
    [[nodiscard]] static QList<QQmlError> loadErrors(const QQuickView& view);

    // What the shell's Control+Q does.
    void setQuitHandler(std::function<void()> quit);

    RootView(const RootView&) = delete;
    RootView& operator=(const RootView&) = delete;

  private:
    void releaseServices();

    std::unique_ptr<AppServices> m_services;
};

} // namespace lw
