// A save of the current profile file (ProfileFiles::SaveCurrentProfile, as every OK, Apply
// and key edit runs it) for profile files of different sizes, side by side in one run:
//   plain          the 185476 bytes of a profile
//   sparse-1GiB    a profile followed by a hole and 8 bytes at the end of 1 GiB
//   sparse-64GiB   the same at 64 GiB
//   dense-1MiB     a profile followed by 1 MiB of data, the most a save keeps (copied in the
//                  kernel at every save)
//   dense-80MiB    a profile followed by 80 MiB of data: more than a save keeps, so the file
//                  is left alone (said once on standard error) and the save costs the rest
// Judged by
//   time of sparse-64GiB / time of sparse-1GiB   (target at most 1.2: no growth with size)
//   time of any shape / time of plain            (target at most 2)
// Every file must keep its size and its last bytes; the program fails otherwise.
//
// The files lie in $HALDA_BENCH_DIR, or else in the temporary folder; the file system there
// decides what an fsync costs, which is most of a save.

#include "model/KeyTable.h"
#include "platform/Paths.h"
#include "store/ProfileFiles.h"
#include "store/ProfileImage.h"

#include "RunTimesReporter.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct Shape {
    const char* name;
    qint64 size;       // of the whole file
    qint64 denseTail;  // bytes of data right after the profile
};

const Shape shapes[] = {
    {"plain", qint64(ProfileImage::Size), 0},
    {"sparse-1GiB", qint64(1) << 30, 0},
    {"sparse-64GiB", qint64(64) << 30, 0},
    {"dense-1MiB", qint64(ProfileImage::Size) + (qint64(1) << 20), qint64(1) << 20},
    {"dense-80MiB", qint64(ProfileImage::Size) + (qint64(80) << 20), qint64(80) << 20},
};

const QByteArray Marker = "the tail";

QString benchFolder() {
    const QByteArray chosen = qgetenv("HALDA_BENCH_DIR");
    return chosen.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(chosen);
}

bool writeProfileFile(const QString& path, const Shape& shape) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(ProfileImage().toByteArray()) != qint64(ProfileImage::Size))
        return false;
    if (shape.denseTail > 0 && file.write(QByteArray(shape.denseTail, 'd')) != shape.denseTail)
        return false;
    if (shape.size > file.pos()) {
        if (!file.seek(shape.size - Marker.size()) || file.write(Marker) != Marker.size())
            return false;
    }
    return file.flush();
}

bool tailKept(const QString& path, const Shape& shape) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != shape.size)
        return false;
    if (shape.size == qint64(ProfileImage::Size))
        return true;
    const QByteArray expected =
        shape.denseTail > 0 && shape.size == qint64(ProfileImage::Size) + shape.denseTail
            ? QByteArray(Marker.size(), 'd')
            : Marker;
    return file.seek(shape.size - Marker.size()) && file.read(Marker.size()) == expected;
}

void save(benchmark::State& state, const Shape& shape, const QString& app) {
    Paths::setExecutableDirectoryForTesting(app);
    // One for the whole run, as the main window has.
    static std::map<std::string, ProfileFiles> instances;
    ProfileFiles& profiles = instances[shape.name];
    profiles.setTexts(QStringLiteral("Profile"), QStringLiteral("Profiles"));
    for (auto _ : state)
        profiles.SaveCurrentProfile(0);
    if (!tailKept(app + QStringLiteral("Profile/Profile 1.pro"), shape))
        state.SkipWithError("the file lost its size or its tail");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    KeyTable::LayoutCodes codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = std::uint8_t(20 + i);
    KeyTable::instance().buildDefaults(codes, KeySettingImage::instance());

    QTemporaryDir root(benchFolder() + QStringLiteral("/halda-bench-save-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(benchFolder()));
        return 1;
    }
    for (const Shape& shape : shapes) {
        const QString app =
            root.path() + QLatin1Char('/') + QLatin1String(shape.name) + QLatin1Char('/');
        QDir().mkpath(app + QStringLiteral("Profile"));
        if (!writeProfileFile(app + QStringLiteral("Profile/Profile 1.pro"), shape)) {
            std::fprintf(stderr, "cannot write the %s profile file\n", shape.name);
            return 1;
        }
        benchmark::RegisterBenchmark(shape.name, save, shape, app)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto plain = reporter.times.find("plain");
    for (const char* name : {"sparse-1GiB", "sparse-64GiB", "dense-1MiB", "dense-80MiB"}) {
        const auto other = reporter.times.find(name);
        if (plain != reporter.times.end() && other != reporter.times.end())
            std::printf("time ratio %s / plain = %.2f (target at most 2)\n", name,
                        other->second.real / plain->second.real);
    }
    const auto small = reporter.times.find("sparse-1GiB");
    const auto large = reporter.times.find("sparse-64GiB");
    if (small != reporter.times.end() && large != reporter.times.end())
        std::printf("time ratio sparse-64GiB / sparse-1GiB = %.2f (target at most 1.2)\n",
                    large->second.real / small->second.real);
    std::printf("files in %s\n", qPrintable(root.path()));
    benchmark::Shutdown();
    return 0;
}
