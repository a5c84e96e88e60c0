// How soon a bound program's profile is in force after the program starts: the driver's
// configuration source watches a copy of a small program (inotify on the executable, confirmed
// in /proc); the program is started with posix_spawn and the time runs until the source says
// its configuration changed. Judged by the 99th percentile (goal at most 50 ms).

#include "driver/ConfigurationSource.h"
#include "model/CombTable.h"
#include "model/KeyAssignment.h"
#include "model/KeySettingImage.h"
#include "model/MacroTable.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "store/ProfileFiles.h"
#include "store/ProfileImage.h"
#include "store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <vector>

// Handed to posix_spawn, so the program gets this process's environment, including the
// XDG_CONFIG_HOME set by the benchmark.
extern char** environ;

namespace {

// Runs the event loop until the source reports a change; false after 5 s.
bool waitForChange(ConfigurationSource& source) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // A timeout makes exec return 1 and a change makes it return 0, so whichever comes first
    // decides the result.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    const auto connection =
        QObject::connect(&source, &ConfigurationSource::changed, &loop, [&] { loop.exit(0); });
    limit.start(5000);
    const bool changed = loop.exec() == 0;
    // Only this call's lambda should end the loop; each call connects its own.
    QObject::disconnect(connection);
    return changed;
}

void BM_ProfileInForceAfterStart(benchmark::State& state) {
    QTemporaryDir world;
    // Settings, profiles and the executable directory all lie under one temporary folder, so runs
    // start empty and leave nothing behind.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(world.path() + QStringLiteral("/config")));
    QDir().mkpath(world.path() + QStringLiteral("/app"));
    Paths::setExecutableDirectoryForTesting(world.path() + QStringLiteral("/app/"));

    // Stored values of all-default keys, and one profile bound to the program.
    auto key = Registry::createKey(SettingsStore::KeyPath);
    // One zero buffer supplies all three stored values; the key and combination values are its
    // first KeySettingImage::Size and CombTable::ImageSize bytes.
    const std::vector<std::uint8_t> zeros(MacroTable::ImageSize, 0);
    key->setValue(SettingsStore::KeySettingName, Registry::RegBinary,
                  std::span(zeros).first(KeySettingImage::Size));
    key->setValue(SettingsStore::MacroSettingName, Registry::RegBinary, zeros);
    key->setValue(SettingsStore::CombSettingName, Registry::RegBinary,
                  std::span(zeros).first(CombTable::ImageSize));
    const QString program = world.path() + QStringLiteral("/game");
    // A private copy of sleep, so the watch sees only starts made here; with argument 60 it
    // outlives any measurement and is killed after each one.
    QFile::copy(QStringLiteral("/bin/sleep"), program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    ProfileImage image;
    image.setProgramPath(program);
    image.setAutoSwitch(1);
    // One key record: offsets 0, 4 and 8 hold 65, AssignSingleKey and 66.
    image.keySection()[0] = 65;
    image.keySection()[4] = AssignSingleKey;
    image.keySection()[8] = 66;
    QDir().mkpath(ProfileFiles::profileDirectory());
    const QString file = ProfileFiles::profileDirectory() + QStringLiteral("/bound.pro");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(image.toByteArray());
    out.close();
    // Profile entry 0 of the ini file names the bound profile, which is why index 0 is expected in
    // force.
    IniFile(ProfileFiles::iniPath())
        .writeString(ProfileFiles::IniSection, ProfileFiles::iniKey(0), file);

    ConfigurationSource source;
    // Messages from the source are dropped.
    source.setReporter([](const QString&) {});
    source.start();

    const QByteArray path = QFile::encodeName(program);
    char arg0[] = "game";
    char arg1[] = "60";
    char* argv[] = {arg0, arg1, nullptr};
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        // Started before the spawn, so the time includes starting the program.
        clock.start();
        pid_t pid = 0;
        if (::posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        const bool inForce = waitForChange(source);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // Manual time is in seconds: 12.5 ms gives 0.0125.
        state.SetIterationTime(ms / 1000.0);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // After the kill a second change must come, so the next iteration starts with no profile
        // in force; the second wait runs only if the first checks pass.
        if (!inForce || source.profileInForceIndex() != 0 || !waitForChange(source)) {
            state.SkipWithError("the profile did not come into force and go");
            break;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    // Index floor(p × (n − 1)): with 100 times, p99 takes index 98, the second-largest, and p50
    // takes index 49.
    auto percentile = [&](double p) {
        return times.empty() ? 0.0 : times[std::size_t(p * double(times.size() - 1))];
    };
    state.counters["p50_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
    // Resets the executable directory, since the temporary folder goes away with this function.
    Paths::setExecutableDirectoryForTesting({});
}
BENCHMARK(BM_ProfileInForceAfterStart)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Created before the benchmarks run, since waitForChange runs a Qt event loop.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
