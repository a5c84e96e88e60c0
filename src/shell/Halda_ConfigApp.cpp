#include "shell/Halda_ConfigApp.h"

#include "platform/Paths.h"
#include "resources/LanguageTable.h"
#include "store/Companion.h"

#include <QDeadlineTimer>

int CHalda_ConfigApp::run(const std::function<void()>& runMainWindow,
                          const std::function<void()>& prepareDuringPause) {
    loadLanguage();
    // The companion is started before the single-instance test, so a second start of the
    // tool starts it once more; the companion copes with that.
    startCompanion();
    pauseForCompanion(prepareDuringPause);
    if (!instanceLock_.acquire())
        return 0;  // another tool runs: end without a word

    runMainWindow();
    shutdown();
    return 0;
}

void CHalda_ConfigApp::loadLanguage() {
    LanguageTable::instance().load(LanguageTable::fileForLocale(Paths::executableDirectory()));
}

void CHalda_ConfigApp::startCompanion() {
    // A missing companion is no error: every later lookup simply finds no window.
    Process::startDetached(
        Paths::joinPath(Paths::executableDirectory(), Companion::ExecutableName, {}));
}

void CHalda_ConfigApp::pauseForCompanion(const std::function<void()>& prepare) {
    // The companion needs the time to open its window, however long the preparation takes.
    const QDeadlineTimer end(CompanionStartPauseMs);
    if (prepare)
        prepare();
    const qint64 left = end.remainingTime();
    if (left > 0)
        Process::sleepMs(unsigned(left));
}

void CHalda_ConfigApp::shutdown() {
    instanceLock_.release();
}
