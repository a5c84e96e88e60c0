#include "platform/Paths.h"
#include "platform/WindowServer.h"

#include "support/ScopedEnvironment.h"
#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

QString socketFile(const QString& name) {
    return Paths::runtimeDirectory() + QLatin1Char('/') + name;
}

// A client connection, not blocking, made while the event loop keeps turning: a full backlog
// is waited out the way a patient client would.
int connectTo(const QString& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketFile(name));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    int fd = -1;
    waitUntil(
        [&] {
            fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return true;
            ::close(fd);
            fd = -1;
            return false;
        },
        10000);
    return fd;
}

// Whether our side sees the server's end closed.
bool closedByServer(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    char byte;
    return ::poll(&pfd, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Sends one frame and waits for the reply, turning the event loop meanwhile.
std::optional<std::int64_t> roundTrip(const QString& name, std::uint32_t message) {
    const int fd = connectTo(name);
    if (fd < 0)
        return std::nullopt;
    const auto frame = WindowFrame{message, WindowFrame::Send, 0, 0}.encode();
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) {
        ::close(fd);
        return std::nullopt;
    }
    std::array<std::uint8_t, WindowFrame::ReplySize> reply{};
    std::size_t got = 0;
    bool closed = false;
    waitUntil(
        [&] {
            const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, MSG_DONTWAIT);
            if (n > 0)
                got += std::size_t(n);
            closed = n == 0;
            return got == reply.size() || closed;
        },
        10000);
    ::close(fd);
    if (got != reply.size())
        return std::nullopt;
    return WindowFrame::decodeReply(reply);
}

struct Handled {
    std::vector<std::uint32_t> messages;
    WindowServer::Handler handler() {
        return [this](const WindowFrame& frame) -> std::int64_t {
            messages.push_back(frame.message);
            return std::int64_t(frame.message) + 1;
        };
    }
};

}  // namespace

TEST(WindowServer, AFloodOfIdleConnectionsIsBoundedAndLeavesTheWindowAnswering) {
    Handled handled;
    auto server = WindowServer::listen(QStringLiteral("Flooded"), handled.handler());
    ASSERT_TRUE(server);

    // Connections that never send a frame, far more than the window keeps, all held open.
    constexpr int Flood = 600;
    std::vector<int> flood;
    for (int i = 0; i < Flood; ++i) {
        const int fd = connectTo(QStringLiteral("Flooded"));
        ASSERT_GE(fd, 0) << i;
        flood.push_back(fd);
        EXPECT_LE(server->openConnections(), WindowServer::MaxOpen);
    }
    // The server drops all but the newest few: the oldest waiting connections give way.
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::count_if(flood.begin(), flood.end(), closedByServer) >=
                   Flood - int(WindowServer::MaxOpen);
        },
        10000));
    EXPECT_LE(server->openConnections(), WindowServer::MaxOpen);
    EXPECT_TRUE(closedByServer(flood.front()));

    // A frame written right away is never the one dropped, flood or not.
    EXPECT_EQ(roundTrip(QStringLiteral("Flooded"), 0x610), 0x611);
    EXPECT_EQ(handled.messages, std::vector<std::uint32_t>{0x610});
    for (const int fd : flood)
        ::close(fd);
}

TEST(WindowServer, FramesInABurstAreAllHandledInOrderDespiteTheBound) {
    Handled handled;
    auto server = WindowServer::listen(QStringLiteral("Burst"), handled.handler());
    ASSERT_TRUE(server);
    // More posts than the window keeps open, all connected and written before it reads any
    // (as many as its backlog holds: a further connect would wait for it to accept).
    static_assert(std::size_t(WindowServer::MaxPending) > WindowServer::MaxOpen);
    std::vector<std::uint32_t> sent;
    std::vector<int> fds;
    for (std::uint32_t i = 0; i < std::uint32_t(WindowServer::MaxPending); ++i) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketFile(QStringLiteral("Burst")));
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const auto frame = WindowFrame{0x700 + i, WindowFrame::Post, 0, 0}.encode();
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        fds.push_back(fd);
        sent.push_back(0x700 + i);
    }
    ASSERT_TRUE(waitUntil([&] { return handled.messages.size() == sent.size(); }));
    EXPECT_EQ(handled.messages, sent);
    for (const int fd : fds)
        ::close(fd);
}

TEST(WindowServer, OutOfDescriptorsTheWindowRefusesNewcomersAndKeepsItsFolder) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers test whether memory is readable through a pipe of their own, so with no
    // descriptor left they report every checked call as wrong. The plain build runs this test.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    ScopedEnvironment environment;
    const QString cache = TempWorld::current().root() + QStringLiteral("/cache");
    environment.set("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString folder = Paths::runtimeDirectory();
    ASSERT_FALSE(folder.isEmpty());
    Handled handled;
    auto server = WindowServer::listen(QStringLiteral("Starved"), handled.handler());
    ASSERT_TRUE(server);

    // Connected while there was room; the server has not accepted them yet.
    std::vector<int> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.push_back(connectTo(QStringLiteral("Starved")));
    ASSERT_TRUE(std::all_of(waiting.begin(), waiting.end(), [](int fd) { return fd >= 0; }));

    QTemporaryFile errors;
    ASSERT_TRUE(errors.open());
    const int errorsFd = int(errors.handle());
    std::fflush(stderr);
    const int savedError = ::dup(2);

    // Take every descriptor the process may have.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        filler.push_back(fd);
    }
    const int exhausted = errno;
    ::dup2(errorsFd, 2);  // onto a number already taken: needs no new descriptor

    // Turned away rather than left pending; the folder is still the folder, and nothing is
    // made elsewhere in its place.
    const bool refused =
        waitUntil([&] { return std::all_of(waiting.begin(), waiting.end(), closedByServer); });
    const QString folderMeanwhile = Paths::runtimeDirectory();

    for (const int fd : filler)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    std::fflush(stderr);
    ::dup2(savedError, 2);
    ::close(savedError);
    for (const int fd : waiting)
        ::close(fd);

    EXPECT_EQ(exhausted, EMFILE);
    EXPECT_TRUE(refused);
    EXPECT_EQ(folderMeanwhile, folder);
    errors.seek(0);
    EXPECT_EQ(errors.readAll(), QByteArray());
    EXPECT_FALSE(QDir(cache).exists());
    EXPECT_TRUE(handled.messages.empty());

    // With descriptors back, the window answers as before.
    EXPECT_EQ(roundTrip(QStringLiteral("Starved"), 0x610), 0x611);
}
