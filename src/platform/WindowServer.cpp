#include "platform/WindowServer.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
// A peer that connects and never finishes its frame must not hold a descriptor for ever.
constexpr int kFrameTimeoutMs = 5000;
// How long the listener rests when the process has no descriptor left even to refuse with.
constexpr int kOutOfDescriptorsPauseMs = 100;

// One descriptor kept in reserve for the moment the process has none left: given up, it lets
// a waiting connection be accepted and closed at once. Left in the backlog, that connection
// would wake the event loop again and again, and everyone behind it would wait.
int& spareDescriptor() {
    static int fd = -1;
    return fd;
}

void keepSpareDescriptor() {
    if (spareDescriptor() < 0)
        spareDescriptor() = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// One accepted connection, reading its single frame. It belongs to no server, so a handler
// that closes the window it was sent to does not pull the connection away under itself.
class Connection : public QObject {
public:
    Connection(int fd, WindowServer::Handler handler)
        : fd_(fd), handler_(std::move(handler)), notifier_(fd, QSocketNotifier::Read, this) {
        notifier_.setEnabled(false);
        QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { readFrame(); });
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { finish(); });
        timer_.start(kFrameTimeoutMs);
    }
    ~Connection() override { closeSocket(); }

    // Once read from without a whole frame, the connection only waits for its peer.
    bool isWaiting() const { return fd_ >= 0 && readTried_; }
    bool isFinished() const { return fd_ < 0; }

    void readFrame() {
        if (fd_ < 0)
            return;
        readTried_ = true;
        while (received_ < frame_.size()) {
            const ssize_t got =
                ::recv(fd_, frame_.data() + received_, frame_.size() - received_, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                notifier_.setEnabled(true);
                return;
            }
            if (got <= 0) {
                finish();  // closed early: a probe, or a short frame, dropped unread
                return;
            }
            received_ += std::size_t(got);
        }
        notifier_.setEnabled(false);
        timer_.stop();
        if (const auto frame = WindowFrame::decode(frame_)) {
            const std::int64_t result = handler_(*frame);
            if (frame->kind == WindowFrame::Send && fd_ >= 0) {
                const auto reply = WindowFrame::encodeReply(result);
                // A sender that gave up has closed; MSG_NOSIGNAL keeps that from killing us.
                [[maybe_unused]] const ssize_t sent =
                    ::send(fd_, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        finish();
    }

    void finish() {
        closeSocket();
        deleteLater();
    }

private:
    void closeSocket() {
        if (fd_ < 0)
            return;
        notifier_.setEnabled(false);
        timer_.stop();
        ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    WindowServer::Handler handler_;
    QSocketNotifier notifier_;
    QTimer timer_;
    std::array<std::uint8_t, WindowFrame::Size> frame_{};
    std::size_t received_ = 0;
    bool readTried_ = false;
};

Connection* connectionOf(const QPointer<QObject>& object) {
    return static_cast<Connection*>(object.data());
}
}  // namespace

std::unique_ptr<WindowServer> WindowServer::listen(const QString& name, Handler handler) {
    auto listener = WindowDirectory::listen(name, MaxPending);
    if (!listener)
        return nullptr;
    keepSpareDescriptor();
    return std::unique_ptr<WindowServer>(new WindowServer(*listener, std::move(handler)));
}

WindowServer::WindowServer(WindowDirectory::Listener listener, Handler handler)
    : listener_(std::move(listener)),
      handler_(std::move(handler)),
      notifier_(std::make_unique<QSocketNotifier>(listener_.fd, QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { acceptPending(); });
}

WindowServer::~WindowServer() {
    notifier_.reset();
    WindowDirectory::close(listener_);
}

std::size_t WindowServer::openConnections() {
    forgetFinished();
    return open_.size();
}

void WindowServer::forgetFinished() {
    // A finished connection is deleted later; from the moment it closed it no longer counts.
    std::erase_if(open_, [](const QPointer<QObject>& object) {
        const Connection* connection = connectionOf(object);
        return !connection || connection->isFinished();
    });
}

bool WindowServer::dropOldestWaiting() {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (Connection* connection = connectionOf(*it); connection && connection->isWaiting()) {
            connection->finish();
            open_.erase(it);
            return true;
        }
    }
    return false;
}

bool WindowServer::refuseOneWithSpare() {
    if (spareDescriptor() < 0)
        return false;
    ::close(spareDescriptor());
    spareDescriptor() = -1;
    const int fd = ::accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    keepSpareDescriptor();
    return fd >= 0;
}

void WindowServer::pause(int ms) {
    notifier_->setEnabled(false);
    // The notifier is the context: a server gone meanwhile takes the call with it.
    QSocketNotifier* notifier = notifier_.get();
    if (ms == 0)
        QMetaObject::invokeMethod(
            notifier, [notifier] { notifier->setEnabled(true); }, Qt::QueuedConnection);
    else
        QTimer::singleShot(ms, notifier, [notifier] { notifier->setEnabled(true); });
}

void WindowServer::acceptPending() {
    for (;;) {
        forgetFinished();
        if (open_.size() >= maxOpen_ && !dropOldestWaiting()) {
            // Every connection kept has yet to be read: read those first (their reads are
            // queued ahead of this), then take more.
            pause(0);
            return;
        }
        const int fd = ::accept4(listener_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE) {
                // Out of descriptors, which is no fault of the folder. What we hold now, less
                // some room for the rest of the process, is what we may hold from now on; with
                // nothing of ours to give up, the newcomer is turned away.
                forgetFinished();
                const std::size_t held = open_.size();
                maxOpen_ = std::min(maxOpen_, held > Headroom ? held - Headroom : 1);
                while (open_.size() > maxOpen_ && dropOldestWaiting()) {
                }
                if (open_.size() < held || refuseOneWithSpare())
                    continue;
                pause(kOutOfDescriptorsPauseMs);
            }
            return;  // nothing more pending
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
            peer.uid != ::geteuid()) {
            ::close(fd);  // another user's process never reaches our windows
            continue;
        }
        auto* connection = new Connection(fd, handler_);
        open_.push_back(connection);
        // Read in accept order from the event loop, so frames from a burst of posts are
        // handed over in the order they were written.
        QMetaObject::invokeMethod(
            connection, [connection] { connection->readFrame(); }, Qt::QueuedConnection);
    }
}
