/*
 * Tests Messages across processes. Windows published by name appear as socket files in the runtime
 * directory, and a helper peer process or raw socket writes stand in for the other side. The cases
 * cover send replies and post order, stale sockets left by ended processes, name ownership and
 * renaming, file modes, malformed frames, per-window filters on messages from outside, refusal of
 * another user, and the send timeout. Frames are built with WindowFrame, and some tests write them
 * to the socket directly to show what Messages accepts from any client, not just from its own.
 */
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/WindowFrame.h"

#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A socket file lies directly in the runtime directory under its published name.
QString socketFile(const QString& name) {
    return Paths::runtimeDirectory() + QLatin1Char('/') + name;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Only the permission bits are kept; lstat reports on the link itself, not its target, and if
    // it fails the zeroed info gives 0.
    return info.st_mode & 07777;
}

// The test helper program in a process of its own, publishing one window.
class Peer {
public:
    explicit Peer(const QString& name)
        : log_(TempWorld::current().root() + QStringLiteral("/peer-") + name + ".log") {
        // The helper gets the window name and the log path; 'ready' in its log is awaited before
        // any test looks the window up.
        process_.start(QStringLiteral(HALDA_MESSAGES_PEER), {name, log_});
        ready_ = waitUntil([this] { return log().contains(QStringLiteral("ready")); });
    }
    ~Peer() {
        process_.kill();
        process_.waitForFinished();
    }

    bool ready() const { return ready_; }
    QString log() const {
        QFile file(log_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Creating '<log>.go' tells the peer to go on with the messages it is holding.
    void go() { QFile(log_ + ".go").open(QIODevice::WriteOnly); }
    void killHard() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }
    // True once the peer has ended on its own, cleanly.
    bool waitForCleanExit() {
        return process_.waitForFinished(2000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }

private:
    QString log_;
    QProcess process_;
    bool ready_ = false;
};

struct Recorder : MessageReceiver {
    std::int64_t receiveMessage(std::uint32_t message, std::uint64_t, std::int64_t) override {
        received.push_back(message);
        return 0;
    }
    std::vector<std::uint32_t> received;
};

// Writes raw bytes to a published socket, the way a broken or hostile client would.
void writeRaw(const QString& name, const std::vector<std::uint8_t>& bytes) {
    // Connects, writes everything in one call and closes without waiting for a reply.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketFile(name));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

std::vector<std::uint8_t> frameBytes(std::uint32_t message, std::uint32_t kind) {
    const auto bytes = WindowFrame{message, WindowFrame::Post, 0, 0}.encode();
    std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    // Byte 4 of the encoded frame holds its kind, and overwriting it sends a kind that WindowFrame
    // would not produce, such as 7.
    raw[4] = std::uint8_t(kind);
    return raw;
}
}  // namespace

TEST(MessagesRemote, SendReturnsAfterTheOtherProcessHandledItWithItsReply) {
    Peer peer(QStringLiteral("Peer"));
    ASSERT_TRUE(peer.ready());
    const WindowHandle window = Messages::findWindow(QStringLiteral("Peer"));
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(Messages::isWindow(window));
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Peer")), window);  // one handle per window

    // 0x100 takes the peer 200 ms: the log line must be there the moment the send returns.
    EXPECT_EQ(Messages::sendMessage(window, 0x100, 5, -6), -6 * 3 + 7);
    EXPECT_TRUE(peer.log().contains(QStringLiteral("handled 0x100 send 5 -6")));
    // The extremes must cross intact: every bit set in wParam and 2^40 in lParam, giving a reply
    // of 3 * 2^40 + 7.
    EXPECT_EQ(Messages::sendMessage(window, 0x7fffffff, ~std::uint64_t(0), 1LL << 40),
              (1LL << 40) * 3 + 7);
    EXPECT_TRUE(peer.log().contains(
        QStringLiteral("handled 0x7fffffff send %1 %2").arg(~std::uint64_t(0)).arg(1LL << 40)));
}

TEST(MessagesRemote, PostReturnsAtOnceAndPostsArriveInOrder) {
    Peer peer(QStringLiteral("Peer"));
    ASSERT_TRUE(peer.ready());
    const WindowHandle window = Messages::findWindow(QStringLiteral("Peer"));
    ASSERT_NE(window, 0u);

    // The peer holds 0x101 until told to go; the post must not wait for that.
    ASSERT_TRUE(Messages::postMessage(window, 0x101, 1, 2));
    for (std::int64_t i = 0; i < 5; ++i)
        ASSERT_TRUE(Messages::postMessage(window, 0x200, 0, i));
    // All six posts must have returned while the peer still holds the first one, so nothing is
    // logged yet.
    EXPECT_FALSE(peer.log().contains(QStringLiteral("handled")));
    peer.go();
    ASSERT_TRUE(waitUntil([&] { return peer.log().contains(QStringLiteral("0x200 post 0 4")); }));
    // The whole log must match exactly: one line per post, in the order sent.
    EXPECT_EQ(peer.log(), QStringLiteral("ready\n"
                                         "handled 0x101 post 1 2\n"
                                         "handled 0x200 post 0 0\n"
                                         "handled 0x200 post 0 1\n"
                                         "handled 0x200 post 0 2\n"
                                         "handled 0x200 post 0 3\n"
                                         "handled 0x200 post 0 4\n"));
}

TEST(MessagesRemote, WindowOfAnEndedProcessIsNoLongerFound) {
    // Killed: the socket file stays behind, refuses connections, and is cleaned up.
    Peer killed(QStringLiteral("Killed"));
    ASSERT_TRUE(killed.ready());
    const WindowHandle window = Messages::findWindow(QStringLiteral("Killed"));
    ASSERT_NE(window, 0u);
    killed.killHard();
    // The killed peer has left its socket file behind.
    ASSERT_TRUE(QFile::exists(socketFile(QStringLiteral("Killed"))));
    EXPECT_FALSE(Messages::isWindow(window));
    EXPECT_FALSE(Messages::postMessage(window, 0x200, 0, 0));
    // A send to a dead window gives 0.
    EXPECT_EQ(Messages::sendMessage(window, 0x200, 0, 0), 0);
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Killed")), 0u);
    // After these calls the stale file has been removed.
    EXPECT_FALSE(QFile::exists(socketFile(QStringLiteral("Killed"))));

    // Ended normally without closing its window: it takes its socket file with it.
    Peer ended(QStringLiteral("Ended"));
    ASSERT_TRUE(ended.ready());
    const WindowHandle other = Messages::findWindow(QStringLiteral("Ended"));
    // The peer ends after handling 0x102, without closing its window.
    ASSERT_TRUE(Messages::postMessage(other, 0x102, 0, 0));
    ASSERT_TRUE(ended.waitForCleanExit());
    EXPECT_FALSE(QFile::exists(socketFile(QStringLiteral("Ended"))));
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Ended")), 0u);
}

TEST(MessagesRemote, NameOfALiveWindowCannotBeTakenButAStaleOneCan) {
    Recorder recorder;
    const WindowHandle window = Messages::registerWindow(&recorder);
    Peer peer(QStringLiteral("Taken"));
    ASSERT_TRUE(peer.ready());
    EXPECT_FALSE(Messages::publishWindow(window, {QStringLiteral("Free"), QStringLiteral("Taken")},
                                         OutsideMessages::any()));
    // 'Taken' belongs to a live peer, so the whole publish fails and 'Free' is not created either.
    EXPECT_FALSE(QFile::exists(socketFile(QStringLiteral("Free"))));  // all or nothing

    peer.killHard();
    // Once its holder is killed, the name is stale and can be taken over.
    ASSERT_TRUE(Messages::publishWindow(window, {QStringLiteral("Taken")}, OutsideMessages::any()));
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Taken")), window);
    Messages::unregisterWindow(window);
}

TEST(MessagesRemote, PublishedNamesFollowTheWindow) {
    Recorder recorder;
    const WindowHandle window = Messages::registerWindow(&recorder, QStringLiteral("Before"));
    // An empty name, one with a slash, '..' and a 200-character name are each refused.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral(".."),
                               QStringLiteral("x").repeated(200)})
        EXPECT_FALSE(Messages::publishWindow(window, {bad}, OutsideMessages::any()))
            << bad.toStdString();

    const QString handleName = QStringLiteral("hwnd-%1").arg(window, 8, 16, QLatin1Char('0'));
    ASSERT_TRUE(Messages::publishWindow(window, {handleName}, OutsideMessages::any()));
    EXPECT_EQ(Messages::findWindow(handleName), window);
    // After publishing, the title given at registration has its own socket file as well.
    EXPECT_TRUE(QFile::exists(socketFile(QStringLiteral("Before"))));
    // The runtime directory is open only to its owner, and each socket file is readable and
    // writable only by its owner.
    EXPECT_EQ(modeOf(Paths::runtimeDirectory()), 0700u);
    EXPECT_EQ(modeOf(socketFile(handleName)), 0600u);

    // Changing the title moves the title's socket file to the new name.
    Messages::setWindowTitle(window, QStringLiteral("After"));
    EXPECT_FALSE(QFile::exists(socketFile(QStringLiteral("Before"))));
    EXPECT_TRUE(QFile::exists(socketFile(QStringLiteral("After"))));

    // Unregistering removes every socket file of the window.
    Messages::unregisterWindow(window);
    EXPECT_FALSE(QFile::exists(socketFile(QStringLiteral("After"))));
    EXPECT_FALSE(QFile::exists(socketFile(handleName)));
}

TEST(MessagesRemote, MalformedFramesAreDropped) {
    Recorder recorder;
    const WindowHandle window = Messages::registerWindow(&recorder);
    ASSERT_TRUE(Messages::publishWindow(window, {QStringLiteral("Raw")}, OutsideMessages::any()));

    auto shortFrame = frameBytes(0x41, WindowFrame::Post);
    // Cut to 10 bytes, shorter than a whole frame.
    shortFrame.resize(10);
    writeRaw(QStringLiteral("Raw"), shortFrame);
    writeRaw(QStringLiteral("Raw"), frameBytes(0x42, 7));
    writeRaw(QStringLiteral("Raw"), frameBytes(0x43, WindowFrame::Post));
    ASSERT_TRUE(waitUntil([&] { return !recorder.received.empty(); }));
    // The condition is never true, so this only waits 100 ms for any wrongly accepted frame to
    // arrive as well.
    waitUntil([] { return false; }, 100);
    // Only the well-formed 0x43 came through.
    EXPECT_EQ(recorder.received, std::vector<std::uint32_t>{0x43});
    Messages::unregisterWindow(window);
}

TEST(MessagesRemote, FromOutsideAWindowTakesOnlyTheMessagesItDeclares) {
    Recorder recorder;
    const WindowHandle window = Messages::registerWindow(&recorder, QStringLiteral("Picky"));
    // From outside, this window accepts only 0x610 and 0x10.
    ASSERT_TRUE(Messages::publishWindow(window, {QStringLiteral("Picky")}, {0x610, 0x10}));

    for (int i = 0; i < 3; ++i)
        writeRaw(QStringLiteral("Picky"), frameBytes(0x2408, WindowFrame::Post));
    writeRaw(QStringLiteral("Picky"), frameBytes(0x610, WindowFrame::Post));
    // A refused send is answered at once, as unhandled, rather than left to time out.
    const WindowHandle remote = Messages::findWindow(QStringLiteral("Picky"));
    ASSERT_EQ(remote, window);  // found here as our own; the socket is the way from outside
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketFile(QStringLiteral("Picky")));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto send = WindowFrame{0x60E, WindowFrame::Send, 0, 5}.encode();
    ASSERT_EQ(::write(fd, send.data(), send.size()), ssize_t(send.size()));
    std::array<std::uint8_t, WindowFrame::ReplySize> reply{};
    // Every byte starts as 0xFF, so an unwritten reply could not decode as 0.
    reply.fill(0xFF);
    std::size_t got = 0;
    ASSERT_TRUE(waitUntil([&] {
        // The receiver lives in this process, so its event loop must run for the reply to be
        // written.
        QCoreApplication::processEvents();
        const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, MSG_DONTWAIT);
        if (n > 0)
            got += std::size_t(n);
        // Stops on a whole reply or at end of file; a connection closed early leaves got short,
        // and the check below then fails.
        return got == reply.size() || n == 0;
    }));
    ::close(fd);
    EXPECT_EQ(got, reply.size());
    EXPECT_EQ(WindowFrame::decodeReply(reply), 0);

    writeRaw(QStringLiteral("Picky"), frameBytes(0x10, WindowFrame::Post));
    ASSERT_TRUE(waitUntil([&] { return recorder.received.size() >= 2; }));
    // The three 0x2408 posts and the refused send were dropped, and the declared messages arrived
    // in order.
    EXPECT_EQ(recorder.received, (std::vector<std::uint32_t>{0x610, 0x10}));

    // Inside the process every message still arrives.
    ASSERT_TRUE(Messages::postMessage(window, 0x2408, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return recorder.received.size() == 3; }));
    EXPECT_EQ(recorder.received.back(), 0x2408u);
    Messages::unregisterWindow(window);
}

TEST(MessagesRemote, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    Recorder recorder;
    const WindowHandle window = Messages::registerWindow(&recorder);
    ASSERT_TRUE(
        Messages::publishWindow(window, {QStringLiteral("Private")}, OutsideMessages::any()));
    // Open the way through the file modes, so that only the peer check stands in between
    // (asking for the folder's path would close it again).
    const QByteArray path = QFile::encodeName(socketFile(QStringLiteral("Private")));
    // Search permission on each folder lets another user reach the socket without being able to
    // list the folders.
    for (const QString& folder : {TempWorld::current().root(), TempWorld::current().runtimeBase(),
                                  Paths::runtimeDirectory()})
        ::chmod(QFile::encodeName(folder).constData(), 0711);
    ::chmod(path.constData(), 0666);
    const auto frame = WindowFrame{0x44, WindowFrame::Send, 0, 0}.encode();

    // The child switches user, so the server sees a peer with another user id.
    const pid_t child = ::fork();
    if (child == 0) {
        // Only plain system calls after fork: exit 0 = refused, 1 = answered, 2 = no way in.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(10 + errno % 100);
        if (::write(fd, frame.data(), frame.size()) != ssize_t(frame.size()))
            ::_exit(0);
        pollfd pfd{fd, POLLIN, 0};
        char reply[8];
        // Closed unanswered: end of file, or a reset because our frame was left unread.
        if (::poll(&pfd, 1, 1500) == 1 && ::read(fd, reply, sizeof reply) <= 0)
            ::_exit(0);
        ::_exit(1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // Polled without blocking, so a stuck child fails the wait instead of hanging the test.
    EXPECT_TRUE(waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Pending events are run so that a frame accepted despite the check would reach the recorder.
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.received.empty());
    Messages::unregisterWindow(window);
}

TEST(MessagesRemote, SendToAWindowThatNeverAnswersGivesUp) {
    // Listens but never accepts: connections wait in its backlog for ever.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketFile(QStringLiteral("Mute")));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The backlog holds each connect, so the client connects but nothing ever answers.
    ASSERT_EQ(::listen(fd, 8), 0);

    // The bare socket file is found even though no Messages window stands behind it.
    const WindowHandle window = Messages::findWindow(QStringLiteral("Mute"));
    ASSERT_NE(window, 0u);
    // With a 200 ms timeout, the bounds of 150 and 1500 ms allow for timer slack yet catch a send
    // that ignores the timeout.
    Messages::setSendTimeout(std::chrono::milliseconds(200));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Messages::sendMessage(window, 0x45, 0, 0), 0);
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_LT(timer.elapsed(), 1500);
    ::close(fd);
}
