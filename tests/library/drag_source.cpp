// SPDX-License-Identifier: MIT
// Another application to drag a file from, for the tests that drop onto the running
// application: an ordinary window titled "Drag source" that starts a drag of FILE (as a
// file URL, copy action) as soon as the mouse is pressed in it. QDrag runs the XDND
// protocol itself, so the pointer moves of a test (xdotool) carry the drag onto another
// X client. Prints "shown" once the window is mapped, "drag started" at the press and
// "drag ended: copy" (or "ignored") when the drop has been answered.
// Usage: lw_drag_source FILE X Y WIDTH HEIGHT
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

class DragSource : public QWidget {
  public:
    explicit DragSource(QString path) : m_path(std::move(path)) {
        setWindowTitle(QStringLiteral("Drag source"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x3f, 0x51, 0xb5));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_path);
    }
    void showEvent(QShowEvent*) override {
        QTimer::singleShot(0, this, [] { say("shown"); });
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(m_path)});
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        say("drag started");
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(action == Qt::CopyAction ? "drag ended: copy" : "drag ended: ignored");
    }

  private:
    QString m_path;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: lw_drag_source FILE X Y WIDTH HEIGHT\n");
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    source.show();
    return app.exec();
}
