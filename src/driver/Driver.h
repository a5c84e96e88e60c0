#pragma once

#include "driver/OutputEvent.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>

class ConfigurationSource;
class DeadlineTimer;
class InputDevice;
class KeyboardFinder;
class OutputDevice;
class SessionWatcher;
class StopSignals;
class ToolLink;
class Translator;

// The driver's parts wired together on one thread: the keyboard's nodes in, the translation,
// the virtual device out, the tool's messages, the session and the stop signals. Whatever
// ends a key's life (a new configuration, an unplug, sleep, a stop) releases what it sent
// first.
class Driver : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Prints every key in and every event out; otherwise no key code is ever written.
        bool verbose = false;
        QString uinputPath = QStringLiteral("/dev/uinput");
    };

    explicit Driver(const Options& options, QObject* parent = nullptr);
    ~Driver() override;

    // Publishes the window for the tool and starts serving; false when another driver has
    // the window already.
    bool start();

    // Lets go of every key and of the keyboard, removes the virtual device and ends the
    // event loop.
    void stop();

private:
    void openOutput();
    void refreshDevices();
    void applyGrabs();
    void onKey(InputDevice* device, int code, int value);
    void onDeviceGone(InputDevice* device);
    void removeDevice(const QString& node);
    void onConfigurationChanged();
    void onAwayChanged(bool away);
    void onTimer();
    void emitEvents(const OutputEvents& events);
    void armTimer();
    void releaseAll();

    Options options_;
    std::unique_ptr<Translator> translator_;
    ConfigurationSource* source_;
    ToolLink* link_;
    KeyboardFinder* finder_;
    SessionWatcher* session_;
    StopSignals* signals_;
    std::unique_ptr<OutputDevice> output_;
    std::map<QString, std::unique_ptr<InputDevice>> devices_;
    // Nodes of the keyboard without keys, or that could not be opened, until they change.
    QSet<QString> skipped_;
    DeadlineTimer* timer_;
    bool away_ = false;
    bool stopping_ = false;
    QSet<int> problemsSaid_;
};
