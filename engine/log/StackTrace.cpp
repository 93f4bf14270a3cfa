// SPDX-License-Identifier: MIT
#include "engine/log/StackTrace.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace lw {

namespace {

// Records raw return addresses cheaply and turns them into text only on request. capture() keeps
// the addresses; toString() opens a libdwfl session on the running process, describes each frame
// through it and closes it on return. Where that session or its data is lacking, a frame falls
// back to module and offset or to the bare address.
constexpr int kMaxFrames = 64;

QString demangled(const char* symbol) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free() as the deleter; if it fails,
    // the raw symbol is used.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : symbol);
}

// The process's modules as the debug information reader sees them; null when it
// cannot read them.
struct DwflDeleter {
    void operator()(Dwfl* dwfl) const { dwfl_end(dwfl); }
};
using DwflHandle = std::unique_ptr<Dwfl, DwflDeleter>;

DwflHandle openOwnProcess() {
    static char* debuginfoPath = nullptr;
    // Static because the session keeps a pointer to the callbacks, and these point to the path
    // variable.
    static const Dwfl_Callbacks callbacks{dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                          &debuginfoPath};
    DwflHandle dwfl(dwfl_begin(&callbacks));
    if (!dwfl)
        return nullptr;
    if (dwfl_linux_proc_report(dwfl.get(), getpid()) != 0 ||
        dwfl_report_end(dwfl.get(), nullptr, nullptr) != 0)
        return nullptr;
    return dwfl;
}

QString describeFrame(Dwfl* dwfl, void* frame, bool innermost) {
    // A return address points behind its call; one byte back lies inside the call's line.
    const auto address = Dwarf_Addr(reinterpret_cast<quintptr>(frame)) - (innermost ? 0 : 1);
    Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, address) : nullptr;
    // No session, or an address outside the modules loaded now, such as one from a library
    // unloaded since capture.
    if (!module)
        return QStringLiteral("0x%1").arg(quintptr(frame), 0, 16);
    QString text;
    if (const char* symbol = dwfl_module_addrname(module, address)) {
        text = demangled(symbol);
    } else {
        Dwarf_Addr start = 0;
        const char* moduleName =
            dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The offset from the module's start does not depend on where it was loaded: start
        // 0x400000 and address 0x401004 give "+0x1004".
        text = QStringLiteral("%1+0x%2")
                   .arg(QString::fromUtf8(moduleName ? moduleName : "?"))
                   .arg(address - start, 0, 16);
    }
    if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
        int lineNumber = 0;
        if (const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr))
            text += QStringLiteral(" at %1:%2").arg(QString::fromUtf8(file)).arg(lineNumber);
    }
    return text;
}

} // namespace

StackTrace StackTrace::capture(int skip) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    StackTrace trace;
    // Frame 0 is capture() itself.
    const int first = std::min(count, 1 + std::max(0, skip));
    trace.m_frames.assign(frames + first, frames + count);
    return trace;
}

QString StackTrace::toString() const {
    if (m_frames.empty())
        return {};
    const DwflHandle dwfl = openOwnProcess();
    QString text;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QStringLiteral("#%1  ").arg(i, -2) + describeFrame(dwfl.get(), m_frames[i], i == 0);
    }
    return text;
}

} // namespace lw
