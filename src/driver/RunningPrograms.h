#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// Which bound programs run, learnt without polling: inotify tells when a bound executable is
// opened (an exec opens it) or closed for the last time, each such hint is confirmed by a look
// at /proc/*/exe (real paths on both sides), and a pidfd tells when a process found running
// ends. The same inotify descriptor watches Profile.ini and the profile files' folders, so a
// change of a binding is picked up without a restart.
class RunningPrograms : public QObject {
    Q_OBJECT
public:
    struct Binding {
        int index = 0;    // the profile
        QString program;  // as the profile stores it; one that does not exist never matches
    };

    explicit RunningPrograms(QObject* parent = nullptr);
    ~RunningPrograms() override;

    // The profiles that switch by program, and every profile file Profile.ini names (a file
    // may gain its binding later). Looks at /proc again; signals nothing.
    void setBindings(const std::vector<Binding>& bindings, const std::vector<QString>& files);
    // Starts watching.
    void start();

    // The profile of the bound program started last among those running; -1 when none runs.
    int profileInForce() const;

signals:
    // Profile.ini or one of the profile files changed.
    void profilesChanged();
    // A bound program started or ended.
    void runningChanged();

private:
    struct State;
    std::unique_ptr<State> state_;
};
