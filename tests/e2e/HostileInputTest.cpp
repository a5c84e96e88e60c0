// The real tool against what other programs of the same user can do to it: flood its windows
// with connections, send its windows messages meant for its own controls, and leave special
// files where it reads its own.
#include "e2e/HaldaSession.h"
#include "e2e/ToolOnScreen.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/WindowFrame.h"
#include "platform/WindowServer.h"
#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

using namespace onscreen;

namespace {

constexpr std::uint32_t WM_BTNEX_DOWN = 0x2408;

// The main window's handle, as the companion learnt it.
WindowHandle toolHandle(const HaldaSession& session) {
    WindowHandle handle = 0;
    for (const QString& line : session.companionLog())
        if (line.startsWith("recv 0x602 "))
            handle = line.section("w=", 1).section(' ', 0, 0).toUInt();
    return handle;
}

QByteArray toolSocket(const HaldaSession& session) {
    return QFile::encodeName(
        Paths::runtimeDirectory() +
        QStringLiteral("/hwnd-%1").arg(toolHandle(session), 8, 16, QLatin1Char('0')));
}

sockaddr_un addressOf(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return address;
}

// Whether the tool has closed its end of the connection.
bool closedByTool(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    char byte;
    return ::poll(&pfd, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Connections as fast as the tool lets them in, none of which ever sends a frame: up to keep of
// them held open, the rest closed at once.
std::vector<int> flood(const QByteArray& path, int count, std::size_t keep) {
    const sockaddr_un address = addressOf(path);
    std::vector<int> held;
    for (int made = 0; made < count;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            if (error != EAGAIN)
                break;
            // The backlog is full and nothing tells another process when the tool has taken
            // some, so the connect is simply tried again a moment later.
            QThread::usleep(50);
            continue;
        }
        ++made;
        if (held.size() < keep)
            held.push_back(fd);
        else
            ::close(fd);
    }
    return held;
}

// A send written straight to the socket: the reply, or nothing when the tool gave none.
std::optional<std::int64_t> rawSend(const QByteArray& path, std::uint32_t message) {
    const sockaddr_un address = addressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const auto frame = WindowFrame{message, WindowFrame::Send, 0, 0}.encode();
    std::array<std::uint8_t, WindowFrame::ReplySize> reply{};
    std::size_t got = 0;
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size())) {
        pollfd pfd{fd, POLLIN, 0};
        while (got < reply.size() && ::poll(&pfd, 1, HaldaSession::WaitMs) == 1) {
            const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, 0);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
    }
    ::close(fd);
    if (got != reply.size())
        return std::nullopt;
    return WindowFrame::decodeReply(reply);
}

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The flood holds many connections of its own.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        errors = TempWorld::current().root() + QStringLiteral("/halda-errors.txt");
        session.setErrorOutput(errors);
    }

    // Floods the main window, waits until the tool has dealt with it, then checks that the
    // window answers at once and that Apply still saves.
    void floodThenApply() {
        const QByteArray path = toolSocket(session);
        ASSERT_FALSE(path.isEmpty());
        const qint64 pid = session.haldaPid();
        const int before = openDescriptors(pid);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        const std::size_t keep = std::min<std::size_t>(1500, std::size_t(limit.rlim_cur) - 100);
        std::vector<int> held = flood(path, 4000, keep);
        ASSERT_EQ(held.size(), keep);
        // While the flood holds its connections, the tool holds only a few of them (connections
        // not yet accepted are the kernel's, not the tool's).
        EXPECT_LE(openDescriptors(pid), before + int(WindowServer::MaxOpen) + 4);
        // All but the newest few are dropped by the tool: those were only waiting.
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::count_if(held.begin(), held.end(), closedByTool) >=
                       std::ptrdiff_t(held.size()) - 16;
            },
            HaldaSession::WaitMs));
        EXPECT_TRUE(closedByTool(held.front()));

        // A round trip is answered (0: nobody outside may send message 0, but the tool says so).
        EXPECT_EQ(rawSend(path, 0), std::optional<std::int64_t>(0));

        const QString keyFile = TempWorld::current().configHome() + "/Quorv/Zelt/KeySetting";
        const ino_t stored = inodeOf(keyFile);
        ASSERT_NE(stored, 0u);
        const int notices = logCount(session, ApplyNotice);
        ASSERT_TRUE(session.click(ApplyX, ApplyY));
        ASSERT_TRUE(waitUntil([&] { return logCount(session, ApplyNotice) == notices + 1; },
                              HaldaSession::WaitMs));
        EXPECT_NE(inodeOf(keyFile), stored);  // replaced: the save went through
        EXPECT_TRUE(session.waitForToolToCatchUp());
        for (const int fd : held)
            ::close(fd);

        QFile said(errors);
        said.open(QIODevice::ReadOnly);
        EXPECT_FALSE(said.readAll().contains("not private")) << errors.toStdString();
    }

    HaldaSession session;
    QString errors;
};

}  // namespace

TEST_F(HostileInput, AFloodOfConnectionsLeavesTheToolAnsweringAndApplySaving) {
    ASSERT_TRUE(startToolOnScreen(session));
    floodThenApply();
}

TEST_F(HostileInput, AFloodAtTheDescriptorLimitLeavesTheToolAnsweringAndApplySaving) {
    ASSERT_TRUE(startToolOnScreen(session));
    // The tool may open only a few more descriptors than it has: the flood takes it to the
    // limit.
    const qint64 pid = session.haldaPid();
    ASSERT_GT(pid, 0);
    rlimit limit{};
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(openDescriptors(pid) + 12);
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &limit, nullptr), 0);
    floodThenApply();
}

TEST_F(HostileInput, MessagesForTheToolsOwnControlsAreRefusedFromOutside) {
    ASSERT_TRUE(startToolOnScreen(session));
    const WindowHandle handle = toolHandle(session);
    const WindowHandle tool =
        Messages::findWindow(QStringLiteral("hwnd-%1").arg(handle, 8, 16, QLatin1Char('0')));
    ASSERT_NE(tool, 0u);
    // A profile button's press, three times, whichever of the tool's handles it is.
    for (int round = 0; round < 3; ++round)
        for (WindowHandle button = handle; button < handle + 400; ++button)
            ASSERT_TRUE(Messages::postMessage(tool, WM_BTNEX_DOWN, 0x02010000, button));
    ASSERT_TRUE(session.waitForToolToCatchUp());
    EXPECT_TRUE(session.waitForNoWindow(QStringLiteral("Halda_CDlgProfile")));

    // What the companion may ask still works: a close request ends the tool.
    ASSERT_EQ(session.companionControl({"--post-close"}), 0);
    int exitCode = -1;
    ASSERT_TRUE(session.waitForHaldaExit(exitCode));
    EXPECT_EQ(exitCode, 0);
}

class FifoInPlace : public HostileInput, public ::testing::WithParamInterface<const char*> {};

// A FIFO where the tool reads a file of its own would block the open for ever.
TEST_P(FifoInPlace, DoesNotHoldTheStartNorLeaveTheInstanceLockHeld) {
    const QString name = QString::fromLatin1(GetParam());
    const QString path = name == QLatin1String("KeySetting")
                             ? TempWorld::current().configHome() + "/Quorv/Zelt/KeySetting"
                             : session.appDir() + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    ASSERT_TRUE(session.startXServer() && session.startCompanion());
    ASSERT_TRUE(session.startHalda());
    ASSERT_TRUE(
        session.waitForLogLine([](const QString& l) { return l.startsWith("recv 0x602 post "); }));
    ASSERT_TRUE(session.waitForToolToCatchUp());
    // It ends when asked, and with it the single-instance lock: a later start comes up again.
    ASSERT_EQ(session.companionControl({"--post-close"}), 0);
    int exitCode = -1;
    ASSERT_TRUE(session.waitForHaldaExit(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(session.startHalda());
}

INSTANTIATE_TEST_SUITE_P(FilesOfTheTool, FifoInPlace,
                         ::testing::Values("language.xml", "ButtonPos.xml", "KeySetting"),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST_F(HostileInput, AFifoInPlaceOfTheKeyCaptureLibraryDoesNotHoldTheKeyDialog) {
    const QString library = session.appDir() + "KBGetKey.so";
    QFile::remove(library);
    ASSERT_EQ(::mkfifo(QFile::encodeName(library).constData(), 0600), 0);
    ASSERT_TRUE(startToolOnScreen(session));
    const QPoint a = keyRect(0x41).center();
    ASSERT_TRUE(session.click(a.x(), a.y()));
    EXPECT_FALSE(session.waitForWindow(QStringLiteral("Halda_CDlgSetting")).isEmpty());
    ASSERT_EQ(session.companionControl({"--post-close"}), 0);
    int exitCode = -1;
    ASSERT_TRUE(session.waitForHaldaExit(exitCode));
    EXPECT_EQ(exitCode, 0);
}
