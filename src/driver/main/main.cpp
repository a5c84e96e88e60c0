// Zelt_Setting: the keyboard's driver. It applies what the user set in Halda to the
// keyboard's keys, below the display server, and keeps doing so after Halda closes. Halda
// starts it at every start; a start while one runs for the user ends at once, quietly.
#include "driver/Driver.h"
#include "driver/StopSignals.h"
#include "platform/Process.h"
#include "store/Companion.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Before any thread exists, so that every thread inherits the mask and the stop signals
    // reach the event loop only.
    StopSignals::block();
    std::signal(SIGPIPE, SIG_IGN);

    Driver::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0) {
            options.verbose = true;
        } else {
            std::fputs(
                "usage: Zelt_Setting [--verbose]\n"
                "Applies the key functions set in Halda to the keyboard. --verbose prints every\n"
                "key read and every event sent.\n",
                stderr);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }

    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("Zelt_Setting: %{message}"));

    SingleInstanceLock lock(Companion::ExecutableName);
    if (!lock.acquire())
        return 0;
    Driver driver(options);
    if (!driver.start())
        return 0;
    return app.exec();
}
