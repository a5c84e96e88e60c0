/*
 * Runs the driver as a child process and reaches its window through the platform's message layer.
 * The constructor only configures the process, and startAndWaitForWindow starts it. send and post
 * are static and look the window up on every call, so they reach whichever driver has published
 * it. terminate sends SIGTERM and reports the exit code, and the destructor kills a driver that is
 * still running.
 */
#include "e2e/driver/DriverProcess.h"

#include "platform/Messages.h"
#include "store/Companion.h"
#include "support/WaitUntil.h"

#include <sys/prctl.h>

#include <csignal>

DriverProcess::DriverProcess(const QStringList& arguments, const QString& program) {
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // A test that dies takes its driver with it, rather than leaving it holding the window.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DriverProcess::~DriverProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(WaitMs);
    }
}

bool DriverProcess::startAndWaitForWindow() {
    process_.start();
    if (!process_.waitForStarted(WaitMs))
        return false;
    // The window is published before the devices are looked at; an answered send means the
    // start is complete.
    return waitUntil([] { return Companion::findWindow() != 0; }, WaitMs) &&
           send(Companion::AboutToWrite);
}

bool DriverProcess::send(std::uint32_t message, std::int64_t lParam) {
    const WindowHandle window = Companion::findWindow();
    if (!window)
        return false;
    // Bounds the wait for an answer to WaitMs.
    Messages::setSendTimeout(std::chrono::milliseconds(WaitMs));
    Messages::sendMessage(window, message, 0, lParam);
    // The send's own result is not used; success means the window still exists afterwards.
    return Messages::isWindow(window);
}

bool DriverProcess::post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
    const WindowHandle window = Companion::findWindow();
    return window && Messages::postMessage(window, message, wParam, lParam);
}

int DriverProcess::terminate() {
    process_.terminate();
    // A timeout and a death by signal both give -1, so neither can look like exit code 0.
    if (!process_.waitForFinished(WaitMs) || process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

QString DriverProcess::errorOutput() {
    // Standard error is drained into errors_ on each call, so the result holds everything read so
    // far, not only the new output.
    errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
    return errors_;
}
