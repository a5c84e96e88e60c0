#pragma once

#include "driver/OutputEvent.h"

#include <QObject>

#include <linux/input.h>

#include <memory>
#include <vector>

class QSocketNotifier;
struct libevdev_uinput;

// The one virtual device the driver types on, made through /dev/uinput: the keyboard's keys,
// the consumer (media) keys, five mouse buttons, the pointer's and wheel's relative axes, and
// key repeat done by the kernel. Each event goes out followed by its own SYN_REPORT, so the
// order of a combination's keys reaches every reader. The kernel removes the device, and
// releases what it held, when the descriptor closes, also when the process dies.
class OutputDevice : public QObject {
    Q_OBJECT
public:
    // Makes the virtual device on an open /dev/uinput descriptor, which it then owns; nothing
    // on failure, with the errno in *error.
    static std::unique_ptr<OutputDevice> create(int uinputFd, int* error);
    ~OutputDevice() override;

    // Writes the events; false when the device took them not all.
    bool send(const OutputEvents& events);

    // Every key code the device carries: the keyboard's own keys, so each key can send
    // itself, and every code the translation sends.
    static std::vector<int> keyCodes();
    // Each event as the kernel reads it, followed by a SYN_REPORT.
    static void encode(const OutputEvents& events, std::vector<input_event>& out);
    // Encodes the events into buffer and writes them in one go to the descriptor; false when
    // not all of them were taken.
    static bool write(int fd, const OutputEvents& events, std::vector<input_event>& buffer);

signals:
    // The desktop set an LED of the virtual device (Caps Lock and the like).
    void led(int code, int value);

private:
    OutputDevice(int fd, libevdev_uinput* device);
    void readBack();

    int fd_;
    libevdev_uinput* device_;
    std::vector<input_event> buffer_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
