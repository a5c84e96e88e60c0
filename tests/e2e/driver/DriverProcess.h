#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The real driver, started as the tool starts it (no arguments, from the application
// folder), with its standard error kept for the test.
class DriverProcess {
public:
    // Every wait of these tests ends as soon as its effect is seen; the bound only matters
    // when something is broken.
    static constexpr int WaitMs = 20000;

    explicit DriverProcess(const QStringList& arguments = {},
                           const QString& program = QStringLiteral(HALDA_DRIVER));
    ~DriverProcess();

    // Started and its window answers a sent message.
    bool startAndWaitForWindow();
    // Sends a message to the driver's window as the tool does; false when none answered.
    static bool send(std::uint32_t message, std::int64_t lParam = 0);
    static bool post(std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0);

    // SIGTERM, then the exit code; -1 when it did not end normally in time.
    int terminate();
    QProcess& process() { return process_; }
    QString errorOutput();

private:
    QProcess process_;
    QString errors_;
};
