// The real driver at rest: started as the tool starts it, on the simulated keyboard and
// virtual device, with the keyboard taken and no key pressed, how often does it wake up over
// 10 seconds, and how much memory does it hold? Judged by
//   context switches of all its threads over 10 s   (goal 0)
//   resident memory (VmRSS)                           (goal under 16 MB)
// Not a Google Benchmark: one measurement of one process. It runs itself behind umockdev's
// preload library.
#include "e2e/driver/SimulatedDevices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Voluntary and involuntary switches of every thread of the process.
long long contextSwitches(qint64 pid) {
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

long long statusKilobytes(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int threads(qint64 pid) {
    return QDir(QStringLiteral("/proc/%1/task").arg(pid))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (!qgetenv("LD_PRELOAD").contains("umockdev-preload")) {
        std::vector<char*> arguments{const_cast<char*>("umockdev-wrapper")};
        arguments.insert(arguments.end(), argv, argv + argc);
        arguments.push_back(nullptr);
        ::execvp("umockdev-wrapper", arguments.data());
        std::perror("umockdev-wrapper");
        return 1;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir world;
    QDir().mkpath(world.filePath(QStringLiteral("config")));
    QDir().mkpath(world.filePath(QStringLiteral("runtime")));
    ::chmod(QFile::encodeName(world.filePath(QStringLiteral("runtime"))).constData(), 0700);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(world.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(world.filePath(QStringLiteral("runtime"))));

    SimulatedDevices devices;
    QProcess driver;
    driver.setProgram(QStringLiteral(HALDA_DRIVER));
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start();
    if (!driver.waitForStarted() ||
        !waitFor([&] { return devices.grabbed(devices.keyboardNode()); })) {
        std::fprintf(stderr, "the driver did not take the simulated keyboard\n");
        return 1;
    }
    // One key, so the whole path has run once, then rest.
    devices.key(KEY_A, 1);
    devices.key(KEY_A, 0);
    if (!waitFor([&] { return devices.output().size() >= 2; })) {
        std::fprintf(stderr, "the driver sent nothing\n");
        return 1;
    }
    QThread::sleep(1);

    const qint64 pid = driver.processId();
    const long long before = contextSwitches(pid);
    QThread::sleep(10);
    const long long after = contextSwitches(pid);
    std::printf("context switches over 10 s at rest: %lld (%d threads; goal 0)\n", after - before,
                threads(pid));
    std::printf("resident memory: %.1f MB, peak %.1f MB (goal under 16 MB)\n",
                statusKilobytes(pid, "VmRSS:") / 1024.0, statusKilobytes(pid, "VmHWM:") / 1024.0);
    driver.terminate();
    driver.waitForFinished();
    return after - before == 0 ? 0 : 2;
}
