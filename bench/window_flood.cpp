// A published window's round trip (connect, send frame, reply) on a quiet window and right after
// a flood of connections that never send a frame has been dealt with, side by side in one run.
// Judged by
//   round trip after the flood / round trip on a quiet window   (target at most 2.0)
//   round trip after the flood                                   (target under 100 ms)
// The flood: 20,000 connections as fast as the window lets them in, 2,000 of them held open for
// the rest of the run, the others closed at once. Client and window share this process, so a
// round trip also turns the event loop the window runs in, as the tool's own loop would.

#include "platform/WindowFrame.h"
#include "platform/WindowServer.h"

#include "RunTimesReporter.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int FloodSize = 20000;
constexpr std::size_t FloodHeld = 2000;

sockaddr_un address;

int connectNow() {
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        if (error != EAGAIN)
            return -1;
        QCoreApplication::processEvents();  // the backlog is full: let the window take some
    }
}

bool roundTrip() {
    const int fd = connectNow();
    if (fd < 0)
        return false;
    const auto frame = WindowFrame{0x610, WindowFrame::Send, 0, 0}.encode();
    std::array<std::uint8_t, WindowFrame::ReplySize> reply{};
    std::size_t got = 0;
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size())) {
        while (got < reply.size()) {
            QCoreApplication::processEvents();
            const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN))
                break;
            if (n > 0)
                got += std::size_t(n);
        }
    }
    ::close(fd);
    return got == reply.size();
}

void roundTripBenchmark(benchmark::State& state) {
    for (auto _ : state)
        if (!roundTrip())
            state.SkipWithError("no reply");
}

bool closedByWindow(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// The flood, then the wait until the window has dropped all but the few it keeps; returns the
// connections still held, and the time it all took.
std::vector<int> flood(double& seconds) {
    QElapsedTimer timer;
    timer.start();
    std::vector<int> held;
    for (int i = 0; i < FloodSize; ++i) {
        const int fd = connectNow();
        if (fd < 0)
            break;
        if (held.size() < FloodHeld)
            held.push_back(fd);
        else
            ::close(fd);
    }
    for (;;) {
        QCoreApplication::processEvents();
        std::size_t open = 0;
        for (const int fd : held)
            open += closedByWindow(fd) ? 0 : 1;
        if (open <= WindowServer::MaxOpen)
            break;
    }
    seconds = double(timer.nsecsElapsed()) / 1e9;
    return held;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    QTemporaryDir runtime;  // mode 0700, as the window folder must be
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    auto server = WindowServer::listen(QStringLiteral("Bench"), [](const WindowFrame& frame) {
        return std::int64_t(frame.wParam) + 1;
    });
    if (!server) {
        std::fprintf(stderr, "cannot listen in %s\n", qPrintable(runtime.path()));
        return 1;
    }
    const QByteArray path = QFile::encodeName(runtime.path() + QStringLiteral("/halda/Bench"));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));

    RunTimesReporter reporter;
    benchmark::RegisterBenchmark("round_trip_quiet", roundTripBenchmark)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();

    double floodSeconds = 0;
    const std::vector<int> held = flood(floodSeconds);
    benchmark::RegisterBenchmark("round_trip_after_flood", roundTripBenchmark)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int fd : held)
        ::close(fd);

    const double quiet = reporter.times["round_trip_quiet"].real;
    const double afterFlood = reporter.times["round_trip_after_flood"].real;
    std::printf("flood of %d connections (%zu held) dealt with in %.2f s\n", FloodSize, held.size(),
                floodSeconds);
    std::printf("round trip after the flood: %.1f us (target under 100000 us)\n", afterFlood);
    std::printf("round trip after the flood / on a quiet window: %.2f (target at most 2.0)\n",
                quiet > 0 ? afterFlood / quiet : 0.0);
    benchmark::Shutdown();
    return 0;
}
