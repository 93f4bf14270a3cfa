// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lw {

// The renderer Qt Quick draws the window with, settled before the first window is made.
// Where the OpenGL the session would give is a software rasteriser (Mesa's llvmpipe,
// softpipe or swrast: a virtual machine, a remote desktop, a machine without a GPU driver),
// Qt Quick's own software renderer draws the same pages with a fraction of the memory and
// the time: no shader compiler, no driver of some 50 MiB, no render thread copying every
// frame through the CPU twice. A hardware driver keeps OpenGL.
//
// The choice reads what the driver would read, and never loads it: Mesa renders in
// software when told to (LIBGL_ALWAYS_SOFTWARE, a software Gallium driver or loader
// override) and when no render node of a GPU can be opened. A renderer the user chose
// (QT_QUICK_BACKEND, QMLSCENE_DEVICE, QSG_RHI_BACKEND) always wins.
class QuickRendererChoice {
  public:
    enum class Renderer { OpenGl, Software, UsersOwn };

    // One DRM render node (/dev/dri/renderD*): whether this user may open it for drawing,
    // and the kernel driver behind it (/sys/class/drm/<node>/device/driver).
    struct RenderNode {
        QString name;
        QString kernelDriver;
        bool openable = false;
    };
    // What the choice reads from the environment and the machine.
    struct Machine {
        QByteArray quickBackend;       // QT_QUICK_BACKEND, or else QMLSCENE_DEVICE
        QByteArray rhiBackend;         // QSG_RHI_BACKEND
        QByteArray libGlSoftware;      // LIBGL_ALWAYS_SOFTWARE
        QByteArray galliumDriver;      // GALLIUM_DRIVER
        QByteArray mesaDriverOverride; // MESA_LOADER_DRIVER_OVERRIDE
        QList<RenderNode> renderNodes;
        // The NVIDIA driver's own device (/dev/nvidiactl), which draws without Mesa.
        bool nvidiaDevice = false;
    };

    [[nodiscard]] static QuickRendererChoice decide(const Machine& machine);
    // decide() over this process's environment and /dev, /sys.
    [[nodiscard]] static Machine thisMachine();

    [[nodiscard]] Renderer renderer() const { return m_renderer; }
    // Why, for the log.
    [[nodiscard]] const QString& reason() const { return m_reason; }

    // Tells Qt Quick, before the first window: only the software renderer needs telling,
    // and through Qt's own call rather than the environment, so that programs the
    // application starts choose their own renderer.
    void apply() const;
    // The choice and why, once logging is set up.
    void log() const;

  private:
    Renderer m_renderer = Renderer::OpenGl;
    QString m_reason;
};

} // namespace lw
