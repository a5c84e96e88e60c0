#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// The keyboard's input event nodes, found through udev: the event nodes whose HID device
// carries one of the accepted vendor and product pairs. Every other input device is left
// alone. Udev's monitor tells when devices come, go or change (a new access rule applied),
// so a keyboard plugged in later, or out and in again, is found without a restart.
class KeyboardFinder : public QObject {
    Q_OBJECT
public:
    explicit KeyboardFinder(QObject* parent = nullptr);
    ~KeyboardFinder() override;

    // Starts watching; false when udev cannot be reached (nothing is found then).
    bool start();

    // The device nodes (/dev/input/eventN) of the keyboard's event devices present now, in
    // udev's order. A node udev announced as removed is gone, even while the device list
    // still shows it, until udev announces it added again.
    QStringList keyboardNodes() const;

    // Whether a HID device's HID_ID ("0003:00001C7E:00003B61") names an accepted keyboard.
    static bool isAcceptedHidId(const QByteArray& hidId);

signals:
    // An input device or /dev/uinput came, went or changed: look again.
    void devicesChanged();

private:
    void readMonitor();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    QSet<QString> removed_;
};
