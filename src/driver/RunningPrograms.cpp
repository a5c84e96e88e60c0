/*
 * Keeps the set of running processes whose executable is a bound program, and picks the profile of
 * the latest one. setBindings turns each binding into a real path through resolve. start opens one
 * nonblocking inotify descriptor, and watch puts watches on the profile files' folders and on each
 * bound executable. Each inotify batch, relook timer tick or pidfd exit leads to scan, which
 * rebuilds the running map from /proc. profileInForce reads only that map and the programs map, so
 * it returns -1 until a bound program has been found running.
 */
#include "driver/RunningPrograms.h"

#include "store/ProfileFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <tuple>

namespace {

// An exec opens the file before the process shows it as its executable, so an opening that
// no look at /proc explains yet is looked at again a few times, quickly at first.
constexpr int RelookDelaysMs[] = {1, 3, 8, 20, 50, 120, 300};

// Folder watches report entries by name: finished writes, renames in and out, creation and
// deletion, so a profile saved through a rename is noticed too.
constexpr std::uint32_t FolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
// On the executable itself: IN_OPEN comes with an exec, IN_CLOSE_NOWRITE with a close, and the
// last three mean the file was changed, removed or renamed.
constexpr std::uint32_t ProgramEvents =
    IN_OPEN | IN_CLOSE_NOWRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// The canonical path resolves symlinks and is empty for a file that does not exist, which resolve
// then skips.
QString realPath(const QString& path) {
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

// The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat); 0 when
// it cannot be read.
std::uint64_t startTime(const QByteArray& pid) {
    QFile file(QByteArrayLiteral("/proc/") + pid + QByteArrayLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.read(4096);
    // The command name may hold blanks and parentheses; the fields follow its last ')'.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return 0;
    // end + 2 skips the ')' and the blank after it, so the state field is index 0.
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    // After the name: state is field 3, so start time (22) is at index 19.
    return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

// -1 when the syscall is not available or fails; such a process then has no exit notifier, and its
// end is only seen at a later scan.
int openPidfd(int pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

// Everything behind RunningPrograms. The owner's signals are emitted from here, and the notifiers
// it creates are parented to the owner.
struct RunningPrograms::State {
    struct Process {
        std::uint64_t startTime = 0;
        std::uint64_t seen = 0;  // orders processes that started in the same tick
        QString program;         // real path
        int pidfd = -1;
        QSocketNotifier* exit = nullptr;
    };

    RunningPrograms* owner = nullptr;
    std::vector<Binding> bindings;
    QSet<QString> watchedFiles;           // Profile.ini and the profile files, cleaned paths
    std::map<QString, int> programs;      // real path -> profile (the lowest index binding it)
    std::map<int, QString> watchTargets;  // inotify watch -> folder or program
    // The start time is part of the key, so a pid reused by a new process counts as a different
    // process.
    std::map<std::pair<int, std::uint64_t>, Process> running;  // by pid and start time
    std::uint64_t seenCount = 0;

    int inotify = -1;
    QSocketNotifier* notifier = nullptr;
    // Single shot, restarted by relooked with the next delay from RelookDelaysMs.
    QTimer relook;
    std::size_t relookStep = 0;
    bool started = false;

    // The socket notifier goes before its inotify descriptor is closed.
    ~State() {
        for (auto& [key, process] : running)
            forget(process);
        delete notifier;
        if (inotify >= 0)
            ::close(inotify);
    }

    static void forget(Process& process) {
        // It may be the notifier whose signal is being handled.
        if (process.exit) {
            // Disabled first, so it cannot fire again once its pidfd is closed below.
            process.exit->setEnabled(false);
            process.exit->deleteLater();
        }
        process.exit = nullptr;
        if (process.pidfd >= 0)
            ::close(process.pidfd);
        process.pidfd = -1;
    }

    // A program bound by several profiles maps to the lowest index: bindings 2 and 0 both naming
    // the same real path leave 0 in programs.
    void resolve() {
        programs.clear();
        for (const Binding& binding : bindings) {
            const QString real = realPath(binding.program);
            if (!real.isEmpty() && !programs.contains(real))
                programs[real] = binding.index;
            else if (!real.isEmpty())
                programs[real] = std::min(programs[real], binding.index);
        }
    }

    // Drops every watch and adds them again, so real paths that changed get new watches. Does
    // nothing without an inotify descriptor.
    void watch() {
        if (inotify < 0)
            return;
        for (const auto& [wd, target] : watchTargets)
            ::inotify_rm_watch(inotify, wd);
        watchTargets.clear();
        QSet<QString> folders;
        // Several files in one folder share a single folder watch.
        for (const QString& file : std::as_const(watchedFiles))
            folders.insert(QFileInfo(file).absolutePath());
        for (const QString& folder : std::as_const(folders))
            add(folder, FolderEvents | IN_ONLYDIR);
        for (const auto& [program, index] : programs)
            add(program, ProgramEvents);
    }

    void add(const QString& path, std::uint32_t mask) {
        const int wd = ::inotify_add_watch(inotify, QFile::encodeName(path).constData(), mask);
        if (wd >= 0)
            watchTargets[wd] = path;
    }

    // Looks at every process's executable; true when a bound program is running that was not
    // known to run before.
    bool scan(bool& changed) {
        // The running map is rebuilt into now. Entries still found move over with their pidfd and
        // notifier, and whatever is left in running afterwards has ended.
        std::map<std::pair<int, std::uint64_t>, Process> now;
        bool gained = false;
        // With no program bound, /proc is not read, and every known process counts as ended.
        DIR* proc = programs.empty() ? nullptr : ::opendir("/proc");
        if (proc) {
            std::array<char, PATH_MAX> target{};
            while (const dirent* entry = ::readdir(proc)) {
                const QByteArray pidText(entry->d_name);
                bool number = false;
                const int pid = pidText.toInt(&number);
                if (!number || pid <= 0)
                    continue;
                const QByteArray link = QByteArrayLiteral("/proc/") + pidText + "/exe";
                const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
                // Skips links that cannot be read, such as another user's process, and paths that
                // would be cut off.
                if (length <= 0 || std::size_t(length) >= target.size())
                    continue;
                const QString exe = QFile::decodeName(QByteArray(target.data(), length));
                if (!programs.contains(exe))
                    continue;
                const std::uint64_t start = startTime(pidText);
                const auto key = std::make_pair(pid, start);
                auto known = running.find(key);
                if (known != running.end()) {
                    now.emplace(key, std::move(known->second));
                    running.erase(known);
                    continue;
                }
                Process process;
                process.startTime = start;
                // Two processes started in the same tick are ordered by this count, as the later
                // one found ranks higher.
                process.seen = ++seenCount;
                process.program = exe;
                process.pidfd = openPidfd(pid);
                if (process.pidfd >= 0) {
                    // A pidfd becomes readable when its process ends, which triggers a rescan that
                    // drops it.
                    process.exit = new QSocketNotifier(process.pidfd, QSocketNotifier::Read, owner);
                    QObject::connect(process.exit, &QSocketNotifier::activated, owner,
                                     [this] { rescan(); });
                }
                now.emplace(key, std::move(process));
                gained = true;
            }
            ::closedir(proc);
        }
        // A new process, or any process no longer found (those left in running), is a change.
        changed = gained || !running.empty();
        for (auto& [key, process] : running)
            forget(process);
        running = std::move(now);
        return gained;
    }

    void rescan() {
        bool changed = false;
        scan(changed);
        if (changed)
            emit owner->runningChanged();
    }

    // Each inotify batch with an open that scan could not yet match restarts the sequence from its
    // first delay.
    void startRelooks() {
        relookStep = 0;
        relook.start(RelookDelaysMs[0]);
    }

    void relooked() {
        bool changed = false;
        const bool gained = scan(changed);
        // Stops at the first look that finds a new process. Otherwise the seven delays add up to
        // 502 ms of looks before giving up.
        if (!gained && ++relookStep < std::size(RelookDelaysMs))
            relook.start(RelookDelaysMs[relookStep]);
        if (changed)
            emit owner->runningChanged();
    }

    void readEvents() {
        // Aligned so the records can be read in place through the cast below.
        alignas(inotify_event) char buffer[4096];
        bool opened = false;
        bool closed = false;
        bool profiles = false;
        bool programMoved = false;
        for (;;) {
            // The descriptor is nonblocking, so the loop drains every queued event and stops once
            // read reports nothing left.
            const ssize_t length = ::read(inotify, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const auto target = watchTargets.find(event->wd);
                // Events were lost, so the profiles are reported changed and running programs are
                // looked for as if something was opened.
                if (event->mask & IN_Q_OVERFLOW) {
                    profiles = opened = true;
                    continue;
                }
                if (target == watchTargets.end())
                    continue;
                // Only folder watches report events with a name; the cleaned path is matched
                // against the watched profile files.
                if (event->len > 0) {
                    const QString file =
                        QDir::cleanPath(target->second + QLatin1Char('/') +
                                        QFile::decodeName(QByteArray(event->name)));
                    if (watchedFiles.contains(file))
                        profiles = true;
                    continue;
                }
                // Events without a name come from a program's own watch.
                if (event->mask & (IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF))
                    programMoved = true;
                if (event->mask & IN_OPEN)
                    opened = true;
                if (event->mask & IN_CLOSE_NOWRITE)
                    closed = true;
            }
        }
        if (programMoved) {
            // Replaced or renamed: its real path and its watch are to be found again.
            resolve();
            watch();
        }
        if (profiles)
            emit owner->profilesChanged();
        // An open starts relooks when nothing new was found, because exec opens the file before
        // /proc/<pid>/exe shows it.
        if (opened || closed || programMoved) {
            bool changed = false;
            const bool gained = scan(changed);
            if (opened && !gained)
                startRelooks();
            if (changed)
                emit owner->runningChanged();
        }
    }
};

RunningPrograms::RunningPrograms(QObject* parent)
    : QObject(parent), state_(std::make_unique<State>()) {
    state_->owner = this;
    // Precise timing keeps the first delays of a few milliseconds from being stretched.
    state_->relook.setSingleShot(true);
    state_->relook.setTimerType(Qt::PreciseTimer);
    connect(&state_->relook, &QTimer::timeout, this, [this] { state_->relooked(); });
}

RunningPrograms::~RunningPrograms() = default;

// Called again with every change of bindings. Watches are only rebuilt after start, which builds
// them itself.
void RunningPrograms::setBindings(const std::vector<Binding>& bindings,
                                  const std::vector<QString>& files) {
    state_->bindings = bindings;
    state_->watchedFiles.clear();
    state_->watchedFiles.insert(QDir::cleanPath(ProfileFiles::iniPath()));
    for (const QString& file : files)
        state_->watchedFiles.insert(QDir::cleanPath(file));
    state_->resolve();
    if (state_->started)
        state_->watch();
    bool changed = false;
    // The change is not signalled; the caller reads profileInForce itself.
    state_->scan(changed);
}

void RunningPrograms::start() {
    if (state_->started)
        return;
    state_->started = true;
    // When inotify cannot be had, no watch exists and the running set is only looked at on start,
    // on setBindings and when a process ends.
    state_->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->inotify >= 0) {
        state_->notifier = new QSocketNotifier(state_->inotify, QSocketNotifier::Read, this);
        connect(state_->notifier, &QSocketNotifier::activated, this,
                [this] { state_->readEvents(); });
    }
    state_->watch();
    bool changed = false;
    state_->scan(changed);
}

// Picks the largest (startTime, seen) pair. For example, (500, 3) beats (400, 7), and with equal
// start times the higher seen count wins.
int RunningPrograms::profileInForce() const {
    const State::Process* latest = nullptr;
    for (const auto& [key, process] : state_->running) {
        if (!latest ||
            std::tie(process.startTime, process.seen) > std::tie(latest->startTime, latest->seen))
            latest = &process;
    }
    if (!latest)
        return -1;
    const auto program = state_->programs.find(latest->program);
    return program == state_->programs.end() ? -1 : program->second;
}
