#pragma once

#include "driver/OutputEvent.h"

#include <QObject>

#include <optional>

class QSocketNotifier;
class QTimer;

// Wakes the event loop at a DriverTime on the monotonic clock: a timerfd set to the absolute
// time, watched by the event loop. Qt's own timers count whole milliseconds from the moment they
// are armed, which lets a macro's pause run up to a millisecond long; this one fires at the
// deadline's first microsecond. Nothing polls: a disarmed timer never wakes the process.
class DeadlineTimer : public QObject {
    Q_OBJECT
public:
    explicit DeadlineTimer(QObject* parent = nullptr);
    ~DeadlineTimer() override;

    // The monotonic clock in whole milliseconds, the time the translation is given.
    static DriverTime now();

    // Fires expired() once at the deadline (at once when it has passed); none disarms.
    void arm(std::optional<DriverTime> deadline);

signals:
    void expired();

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;
};
