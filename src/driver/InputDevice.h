#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <set>

class QSocketNotifier;
struct libevdev;

// One event node of the keyboard, read through libevdev. While taken, the node's keys reach
// only this driver (EVIOCGRAB) and come out as key(); the node's own repeats are dropped,
// since the virtual device repeats by itself. The grab is taken only while no key is down on
// the node, so a key pressed before it never ends up released behind the desktop's back.
class InputDevice : public QObject {
    Q_OBJECT
public:
    // Opens the node; nothing when it cannot be opened or is no event device, with the errno
    // in *error.
    static std::unique_ptr<InputDevice> open(const QString& devnode, int* error);
    ~InputDevice() override;

    QString devnode() const { return devnode_; }
    // Whether the node has keyboard keys (a keyboard's consumer-control node counts; a node
    // of only pointer buttons or axes does not).
    bool hasKeys() const;

    // Take the keys (as soon as no key is down on the node), or let go of them now.
    void setGrabWanted(bool wanted);
    bool isGrabbed() const { return grabbed_; }
    // The errno of the last failed grab; 0 when none failed.
    int grabError() const { return grabError_; }

    // Lights an LED of the keyboard (EV_LED code, 0 or 1), as the desktop set it on the
    // virtual device.
    void setLed(int code, int value);

    // The keys whose press was given out by key() and whose release was not yet.
    const std::set<int>& keysDown() const { return keysDown_; }

signals:
    // A key of the taken node: value 1 down, 0 up. A release comes only for a press given out.
    void key(int code, int value);
    // A relative motion of the taken node (a wheel or knob on the keyboard), which goes on to
    // the virtual device as it came, since the grab keeps it from everyone else.
    void motion(int code, int value);
    // The node can no longer be read (the keyboard was unplugged).
    void gone();

private:
    InputDevice(int fd, libevdev* device, const QString& devnode);
    void readEvents();
    void handle(int type, int code, int value);
    bool anyKeyDown() const;
    void tryGrab();

    int fd_;
    libevdev* device_;
    QString devnode_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool grabWanted_ = false;
    bool grabbed_ = false;
    int grabError_ = 0;
    bool gone_ = false;
    std::set<int> keysDown_;
};
