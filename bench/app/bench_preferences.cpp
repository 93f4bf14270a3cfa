// SPDX-License-Identifier: MIT
// Times removing the remembered inputs of 500 prompts at once (as pruning after a purge does)
// from a preference file that holds them, until the file no longer holds them. Target: one
// rewrite of the file, whatever the number of keys.
#include "app/preferences/PersistenceService.h"
#include "app/preferences/PersistenceStatePreferences.h"
#include "data/state/PromptUiPreferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lw;

namespace {

constexpr int kKeys = 500;

QString inputsOf(int i) {
    return QStringLiteral(R"({"hash":"%1","values":["a text of some length for prompt %1","7","#ff8800"]})")
        .arg(i);
}

QCoro::Task<void> fill(PreferenceStore& store) {
    for (int i = 0; i < kKeys; ++i)
        store.setNow(QStringLiteral("prompt_inputs_p%1").arg(i), inputsOf(i));
    co_await store.set(QStringLiteral("version"), qint64{1});
}

QCoro::Task<void> prune(PersistenceStatePreferences& preferences) {
    QSet<QString> keep;
    co_await promptui::pruneRememberedInputs(preferences, keep);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    std::vector<double> times;
    qint64 bytesBefore = 0;
    for (int round = 0; round < 20; ++round) {
        QFile::remove(path);
        PersistenceService service(std::make_unique<PreferenceStore>(path), [] { return true; });
        (void)service.store().open();
        QCoro::waitFor(fill(service.store()));
        bytesBefore = QFileInfo(path).size();
        PersistenceStatePreferences preferences(service);
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(prune(preferences));
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (service.store().keys() != QStringList{QStringLiteral("version")}) {
            std::printf("the remembered inputs were not all removed\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("remove %d remembered-input keys (file of %lld bytes)  median %.2f ms  max %.2f ms\n", kKeys,
                static_cast<long long>(bytesBefore), times[times.size() / 2], times.back());
    return 0;
}
