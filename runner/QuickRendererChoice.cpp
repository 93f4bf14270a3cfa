// SPDX-License-Identifier: MIT
#include "runner/QuickRendererChoice.h"

#include "engine/log/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <unistd.h>

namespace lw {

namespace {

using namespace Qt::Literals::StringLiterals;

// Picks the renderer Qt Quick draws with and puts the reason into words. thisMachine() gathers
// environment variables, render nodes and the NVIDIA device into a Machine. decide() works from
// that record alone, without reading the system, so equal Machines give equal choices. apply() and
// log() use the stored result separately, so the choice can take effect before logging is ready.
const Logger kRendererLog{u"QuickRendererChoice"_s};

// Mesa's own reading of a yes/no variable: anything else leaves its default, no.
bool mesaYes(const QByteArray& value) {
    // Case and surrounding blanks do not matter: " Yes " counts as yes, while an unset variable,
    // "0" or "on" counts as no.
    const QByteArray v = value.trimmed().toLower();
    return v == "1" || v == "y" || v == "yes" || v == "t" || v == "true";
}

bool isSoftwareGalliumDriver(const QByteArray& name) {
    const QByteArray n = name.trimmed().toLower();
    return n == "llvmpipe" || n == "softpipe" || n == "swr";
}

// The loader override may also name a Gallium driver directly, so those names count here too.
bool isSoftwareLoaderOverride(const QByteArray& name) {
    const QByteArray n = name.trimmed().toLower();
    return n == "swrast" || n == "kms_swrast" || isSoftwareGalliumDriver(n);
}

// Kernel drivers whose render node has no GPU behind it: Mesa draws in software there.
bool drawsInSoftware(const QString& kernelDriver) {
    return kernelDriver == u"vgem"_s || kernelDriver == u"vkms"_s;
}

QString quoted(const QByteArray& value) {
    return u'"' + QString::fromLocal8Bit(value) + u'"';
}

} // namespace

// The first rule that matches returns, so the order is the priority: the user's own backend,
// Mesa's software switches, the NVIDIA device, then the render nodes. With LIBGL_ALWAYS_SOFTWARE=1
// the result is Software even where the NVIDIA device is there.
QuickRendererChoice QuickRendererChoice::decide(const Machine& machine) {
    QuickRendererChoice choice;
    if (!machine.quickBackend.isEmpty()) {
        choice.m_renderer = Renderer::UsersOwn;
        choice.m_reason =
            u"Qt Quick backend %1, as QT_QUICK_BACKEND asks"_s.arg(quoted(machine.quickBackend));
        return choice;
    }
    if (!machine.rhiBackend.isEmpty()) {
        choice.m_renderer = Renderer::UsersOwn;
        choice.m_reason =
            u"Qt Quick's graphics API %1, as QSG_RHI_BACKEND asks"_s.arg(quoted(machine.rhiBackend));
        return choice;
    }
    choice.m_renderer = Renderer::Software;
    const QString software = u"Qt Quick's software renderer: the OpenGL of this session would be a software "
                             u"rasteriser"_s;
    if (mesaYes(machine.libGlSoftware)) {
        choice.m_reason = software + u" (LIBGL_ALWAYS_SOFTWARE is set)"_s;
        return choice;
    }
    if (isSoftwareGalliumDriver(machine.galliumDriver)) {
        choice.m_reason = software + u" (GALLIUM_DRIVER is %1)"_s.arg(quoted(machine.galliumDriver));
        return choice;
    }
    if (isSoftwareLoaderOverride(machine.mesaDriverOverride)) {
        choice.m_reason =
            software + u" (MESA_LOADER_DRIVER_OVERRIDE is %1)"_s.arg(quoted(machine.mesaDriverOverride));
        return choice;
    }
    const QString openGl = u"Qt Quick through OpenGL: "_s;
    choice.m_renderer = Renderer::OpenGl;
    if (machine.nvidiaDevice) {
        choice.m_reason = openGl + u"the NVIDIA driver's device is there"_s;
        return choice;
    }
    QStringList gpus, withoutGpu, closed;
    // Openability is tested first, so a node this user may not open lands in `closed` whatever its
    // driver. One usable GPU node is enough for OpenGL.
    for (const RenderNode& node : machine.renderNodes) {
        if (!node.openable)
            closed.append(node.name);
        else if (drawsInSoftware(node.kernelDriver))
            withoutGpu.append(node.name + u" ("_s + node.kernelDriver + u')');
        else
            gpus.append(node.name +
                        (node.kernelDriver.isEmpty() ? QString() : u" ("_s + node.kernelDriver + u')'));
    }
    if (!gpus.isEmpty()) {
        choice.m_reason = openGl + u"a GPU's render node: "_s + gpus.join(u", "_s) +
                          u" (set QT_QUICK_BACKEND=software to draw without it)"_s;
        return choice;
    }
    choice.m_renderer = Renderer::Software;
    // With renderD128 closed and renderD129 on vgem, the second branch gives the reason and names
    // only renderD129; the closed nodes are listed only when no node could be opened.
    if (machine.renderNodes.isEmpty())
        choice.m_reason = software + u" (no GPU render node in /dev/dri)"_s;
    else if (!withoutGpu.isEmpty())
        choice.m_reason =
            software + u" (no GPU behind the render nodes: "_s + withoutGpu.join(u", "_s) + u')';
    else
        choice.m_reason =
            software + u" (this user may not open the render nodes: "_s + closed.join(u", "_s) + u')';
    // Only the choices drawn from the render nodes get this hint. Setting the variable makes
    // quickBackend non-empty, so the next start ends at the first test in decide().
    choice.m_reason += u"; set QT_QUICK_BACKEND=rhi to draw through OpenGL all the same"_s;
    return choice;
}

QuickRendererChoice::Machine QuickRendererChoice::thisMachine() {
    Machine machine;
    machine.quickBackend = qgetenv("QT_QUICK_BACKEND");
    if (machine.quickBackend.isEmpty())
        machine.quickBackend = qgetenv("QMLSCENE_DEVICE");
    machine.rhiBackend = qgetenv("QSG_RHI_BACKEND");
    machine.libGlSoftware = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    machine.galliumDriver = qgetenv("GALLIUM_DRIVER");
    machine.mesaDriverOverride = qgetenv("MESA_LOADER_DRIVER_OVERRIDE");
    const QDir dri(u"/dev/dri"_s);
    // Device nodes are not regular files, so QDir lists them only with QDir::System. Without a
    // /dev/dri the list is empty.
    for (const QString& name : dri.entryList({u"renderD*"_s}, QDir::System | QDir::Files, QDir::Name)) {
        RenderNode node;
        node.name = name;
        // Asks for the permission to read and write without opening the device, so no driver is
        // touched.
        node.openable = ::access(QFile::encodeName(dri.filePath(name)).constData(), R_OK | W_OK) == 0;
        // The last part of the link's target is the driver's name: a target ending in
        // "drivers/i915" gives "i915". Without a link the name stays empty, and decide() counts an
        // openable node of that kind as a GPU.
        node.kernelDriver =
            QFileInfo(QFileInfo(u"/sys/class/drm/%1/device/driver"_s.arg(name)).symLinkTarget()).fileName();
        machine.renderNodes.append(node);
    }
    machine.nvidiaDevice = ::access("/dev/nvidiactl", R_OK | W_OK) == 0;
    return machine;
}

void QuickRendererChoice::apply() const {
    // OpenGl and UsersOwn both leave Qt Quick to its own selection, which reads the user's
    // variables itself.
    if (m_renderer == Renderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void QuickRendererChoice::log() const {
    kRendererLog.info(m_reason);
}

} // namespace lw
