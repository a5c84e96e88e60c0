/*
 * Receives the three stop signals through a signalfd read from the event loop, so they never
 * interrupt code the usual way. block must run first, or the signals keep their default action and
 * end the process before the descriptor is read.
 */
#include "driver/StopSignals.h"

#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace {
sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}
}  // namespace

void StopSignals::block() {
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    const sigset_t set = stopSet();
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::read);
}

StopSignals::~StopSignals() {
    // The notifier goes before its descriptor is closed.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void StopSignals::read() {
    signalfd_siginfo info{};
    // Drains every queued signal, one emit each, until the nonblocking read returns short.
    while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
        emit stopRequested(int(info.ssi_signo));
}
