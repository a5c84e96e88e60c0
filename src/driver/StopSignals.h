#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, taken from the event loop through a signalfd, so the driver
// lets go of every key before it ends.
class StopSignals : public QObject {
    Q_OBJECT
public:
    // Keeps the three signals from being delivered the usual way; call it before any thread
    // starts, so that every thread inherits the mask.
    static void block();

    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested(int signalNumber);

private:
    void read();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};
