/*
 * Fires deadlines through a non-blocking timerfd on the monotonic clock, watched by a
 * QSocketNotifier. If the timerfd cannot be created, a single-shot precise QTimer armed with the
 * remaining milliseconds takes its place. Each arm replaces the previous setting.
 */
#include "driver/DeadlineTimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

DeadlineTimer::DeadlineTimer(QObject* parent) : QObject(parent) {
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) {
        fallback_ = new QTimer(this);
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &DeadlineTimer::expired);
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // The read clears the readable state; a short or failed read emits nothing.
        std::uint64_t expirations = 0;
        if (::read(fd_, &expirations, sizeof expirations) == ssize_t(sizeof expirations))
            emit expired();
    });
}

DeadlineTimer::~DeadlineTimer() {
    // The notifier is deleted before the descriptor it watches is closed.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

DriverTime DeadlineTimer::now() {
    timespec time{};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    // Truncated to whole milliseconds: 1.9 ms reads as 1.
    return DriverTime(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

void DeadlineTimer::arm(std::optional<DriverTime> deadline) {
    itimerspec setting{};
    if (deadline) {
        // 0 would disarm: a deadline at the clock's very start is taken a nanosecond late.
        const DriverTime at = *deadline > 0 ? *deadline : 0;
        // For example, 1500 ms gives 1 s and 500000000 ns.
        setting.it_value.tv_sec = time_t(at / 1000);
        setting.it_value.tv_nsec = long(at % 1000) * 1000000L;
        if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0)
            setting.it_value.tv_nsec = 1;
    }
    if (fd_ >= 0) {
        ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &setting, nullptr);
        return;
    }
    // Without a timerfd, Qt's timer is the next best.
    fallback_->stop();
    if (deadline)
        fallback_->start(int(std::max<DriverTime>(0, *deadline - now())));
}
