// SPDX-License-Identifier: MIT
// Qt Quick's renderer, chosen from what Mesa would read: the software renderer where the
// session's OpenGL would be a software rasteriser, OpenGL on a GPU, the user's own always.
#include "runner/QuickRendererChoice.h"

#include <QTest>

using lw::QuickRendererChoice;
using Machine = QuickRendererChoice::Machine;
using Renderer = QuickRendererChoice::Renderer;
using RenderNode = QuickRendererChoice::RenderNode;

// Qt Test keeps table cells by meta type, so both types are declared to the meta-type system
// before addColumn and QFETCH use them. The macro has to stand at global scope, hence outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(Machine)
Q_DECLARE_METATYPE(Renderer)

namespace {

// The name is fixed, so each "renderD128" expected below comes from here; a row that needs a
// second node builds it by hand. An empty driver plays the unknown one, and the reason is then
// expected to name the node alone.
RenderNode node(const char* driver, bool openable = true) {
    return RenderNode{QStringLiteral("renderD128"), QString::fromLatin1(driver), openable};
}

Machine withGpu(const char* driver = "i915") {
    Machine m;
    m.renderNodes = {node(driver)};
    return m;
}

// Takes the machine by value and returns the changed copy, so calls nest: with(with(Machine{}, a,
// "1"), b, "rhi") sets two variables on one machine. The member pointer picks which variable.
Machine with(Machine m, QByteArray Machine::*variable, const char* value) {
    m.*variable = value;
    return m;
}

} // namespace

// The table hands decide() machines made by hand, so its rows hold on any host; only the last test
// looks at the real one.
class TestQuickRendererChoice : public QObject {
    Q_OBJECT

  private slots:
    void decide_data() {
        QTest::addColumn<Machine>("machine");
        QTest::addColumn<Renderer>("renderer");
        // Only a part of the reason, matched with contains(): "i915" is enough for "renderD128
        // (i915)".
        QTest::addColumn<QString>("reason");

        QTest::newRow("GPU") << withGpu() << Renderer::OpenGl << QStringLiteral("renderD128 (i915)");
        QTest::newRow("GPU, driver unknown")
            << withGpu("") << Renderer::OpenGl << QStringLiteral("renderD128");
        QTest::newRow("no render node")
            << Machine{} << Renderer::Software << QStringLiteral("no GPU render node");
        // The driver is a GPU's, but a node this user can't open counts for nothing, and the
        // reason has to tell this from having no node.
        Machine closed;
        closed.renderNodes = {node("amdgpu", false)};
        QTest::newRow("render node closed to this user")
            << closed << Renderer::Software << QStringLiteral("may not open the render nodes: renderD128");
        QTest::newRow("virtual GEM only")
            << withGpu("vgem") << Renderer::Software
            << QStringLiteral("no GPU behind the render nodes: renderD128 (vgem)");
        // The virtual node comes first, so a decision that stopped at the first node would wrongly
        // give Software.
        Machine second = withGpu("vgem");
        second.renderNodes.append(RenderNode{QStringLiteral("renderD129"), QStringLiteral("amdgpu"), true});
        QTest::newRow("a GPU beside a virtual node")
            << second << Renderer::OpenGl << QStringLiteral("renderD129");
        // The node list stays empty: the device flag alone has to lead to OpenGL.
        Machine nvidia;
        nvidia.nvidiaDevice = true;
        QTest::newRow("NVIDIA without render node") << nvidia << Renderer::OpenGl << QStringLiteral("NVIDIA");

        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=1 on a GPU")
            << with(withGpu(), &Machine::libGlSoftware, "1") << Renderer::Software
            << QStringLiteral("LIBGL_ALWAYS_SOFTWARE");
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=true")
            << with(withGpu(), &Machine::libGlSoftware, "true") << Renderer::Software
            << QStringLiteral("LIBGL_ALWAYS_SOFTWARE");
        // A variable that is set need not force software: "0" falls through to the GPU, which the
        // reason then names.
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=0")
            << with(withGpu(), &Machine::libGlSoftware, "0") << Renderer::OpenGl << QStringLiteral("i915");
        QTest::newRow("GALLIUM_DRIVER=llvmpipe")
            << with(withGpu(), &Machine::galliumDriver, "llvmpipe") << Renderer::Software
            << QStringLiteral("GALLIUM_DRIVER is \"llvmpipe\"");
        QTest::newRow("GALLIUM_DRIVER=softpipe") << with(withGpu(), &Machine::galliumDriver, "softpipe")
                                                 << Renderer::Software << QStringLiteral("softpipe");
        // Unlike llvmpipe and softpipe above, this value leaves the GPU's choice standing.
        QTest::newRow("GALLIUM_DRIVER=zink")
            << with(withGpu(), &Machine::galliumDriver, "zink") << Renderer::OpenGl << QStringLiteral("i915");
        QTest::newRow("MESA_LOADER_DRIVER_OVERRIDE=swrast")
            << with(withGpu(), &Machine::mesaDriverOverride, "swrast") << Renderer::Software
            << QStringLiteral("MESA_LOADER_DRIVER_OVERRIDE is \"swrast\"");

        // The result is UsersOwn, not Software, although the value asks for software: a backend
        // the user named is left to them.
        QTest::newRow("user's software")
            << with(withGpu(), &Machine::quickBackend, "software") << Renderer::UsersOwn
            << QStringLiteral("\"software\", as QT_QUICK_BACKEND");
        // Both variables are set and there is no GPU, so this row fixes the order: the user's
        // backend is looked at before the signs of a software rasteriser.
        QTest::newRow("user's OpenGL on a software rasteriser")
            << with(with(Machine{}, &Machine::libGlSoftware, "1"), &Machine::quickBackend, "rhi")
            << Renderer::UsersOwn << QStringLiteral("\"rhi\", as QT_QUICK_BACKEND");
        QTest::newRow("user's graphics API")
            << with(Machine{}, &Machine::rhiBackend, "vulkan") << Renderer::UsersOwn
            << QStringLiteral("\"vulkan\", as QSG_RHI_BACKEND");
    }
    void decide() {
        QFETCH(Machine, machine);
        QFETCH(Renderer, renderer);
        QFETCH(QString, reason);
        const QuickRendererChoice choice = QuickRendererChoice::decide(machine);
        QCOMPARE(choice.renderer(), renderer);
        QVERIFY2(choice.reason().contains(reason), qPrintable(choice.reason()));
    }

    // The machine is read without opening the driver: this process maps none of Mesa's
    // libraries (Qt links the vendor-neutral front ends, which load them on first use).
    void readsTheMachineWithoutTheDriver() {
        (void)QuickRendererChoice::thisMachine();
        // Read only after thisMachine() has returned, since the file shows the mappings as they
        // are at the time of reading.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // Matches parts of file names, so libEGL_mesa.so.0 and libGLX_mesa.so.0 are both caught by
        // "_mesa.so".
        QVERIFY(!mapped.contains("_mesa.so") && !mapped.contains("_dri.so"));
    }
};

// Guiless: a QCoreApplication loads no platform plugin, which could map graphics libraries itself
// and upset the check above.
QTEST_GUILESS_MAIN(TestQuickRendererChoice)
#include "tst_quickrendererchoice.moc"
