#pragma once

#include "platform/WindowDirectory.h"
#include "platform/WindowFrame.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class QObject;

// Listens under one name in the window folder and hands every well-formed frame from a
// process of the same user to its handler, from the event loop. The handler's result is the
// reply to a send; a post gets none.
//
// What other processes can make it hold is bounded: at most MaxPending connections wait in
// the kernel's backlog and at most MaxOpen accepted ones wait for their frame. A client writes
// its frame right after connecting, so a connection still waiting when more come is slow or
// hostile: the one that has waited longest gives way to the newcomer. A process that has run
// out of descriptors refuses newcomers instead of spinning on them, and from then on keeps
// fewer open, so the rest of the process (its files, the display connection) has room.
class WindowServer {
public:
    using Handler = std::function<std::int64_t(const WindowFrame&)>;
    static constexpr int MaxPending = 32;
    static constexpr std::size_t MaxOpen = 16;
    // What a server that met the descriptor limit leaves free for the rest of the process.
    static constexpr std::size_t Headroom = 8;

    // Nothing when the name cannot be taken (invalid, or a live window already has it).
    static std::unique_ptr<WindowServer> listen(const QString& name, Handler handler);
    // Stops listening and removes the socket file. Frames already accepted are still
    // handed over.
    ~WindowServer();
    WindowServer(const WindowServer&) = delete;
    WindowServer& operator=(const WindowServer&) = delete;

    // Accepted connections not yet done with, and how many may be, for tests.
    std::size_t openConnections();
    std::size_t maxOpen() const { return maxOpen_; }

private:
    WindowServer(WindowDirectory::Listener listener, Handler handler);
    void acceptPending();
    bool dropOldestWaiting();
    bool refuseOneWithSpare();
    void pause(int ms);
    void forgetFinished();

    WindowDirectory::Listener listener_;
    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::deque<QPointer<QObject>> open_;  // accepted connections, oldest first
    std::size_t maxOpen_ = MaxOpen;
};
