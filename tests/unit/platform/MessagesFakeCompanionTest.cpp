/*
 * Drives the fake companion program end to end through Messages. It is copied into the application
 * folder, started, found by its window name, and sent and posted messages; further copies started
 * with command line switches then control the running one. A binary registry value is stored
 * first, so the log can show its SHA-1 with some of the messages. The test checks the replies, a
 * second named window appearing and vanishing, a message posted back to a published tool window,
 * the exit codes, and finally the exact ten-line log.
 */
#include "platform/Messages.h"
#include "platform/Registry.h"

#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The fake companion as the tool meets it: copied into the application folder and started
// from there, so its log lands beside it.
class Companion {
public:
    // QFile::copy will not overwrite, so any earlier copy is removed first.
    Companion() : path_(TempWorld::current().appDir() + QStringLiteral("Zelt_Setting")) {
        QFile::remove(path_);
        QFile::copy(QStringLiteral(HALDA_FAKE_COMPANION), path_);
    }
    // The first instance is killed and reaped even if the test already quit it or stopped midway.
    ~Companion() {
        instance_.kill();
        instance_.waitForFinished();
    }

    void start() { instance_.start(path_, {}); }
    // Runs a second copy to its end; returns its exit code.
    int run(const QStringList& args) {
        QProcess process;
        process.start(path_, args);
        // A timeout or a crash gives -1, so neither can pass for an exit code.
        return process.waitForFinished(3000) && process.exitStatus() == QProcess::NormalExit
                   ? process.exitCode()
                   : -1;
    }
    bool waitForExit() { return instance_.waitForFinished(2000); }
    // The whole log is read fresh on each call, and a missing log reads as empty.
    QString log() const {
        QFile file(TempWorld::current().appDir() + QStringLiteral("companion.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString path_;
    QProcess instance_;
};

struct ToolWindow : MessageReceiver {
    std::int64_t receiveMessage(std::uint32_t message, std::uint64_t,
                                std::int64_t lParam) override {
        // Only lParam of message 0x610 is kept; -1 means it never arrived.
        if (message == 0x610)
            profile = lParam;
        return 0;
    }
    std::int64_t profile = -1;
};
}  // namespace

TEST(MessagesFakeCompanion, LogsWhatItIsToldAndObeysItsControls) {
    const QByteArray keySetting(1104, '\x5a');
    auto key = Registry::createKey(QStringLiteral("Software\\Quorv\\Zelt"));
    ASSERT_TRUE(key);
    ASSERT_TRUE(
        key->setValue(QStringLiteral("KeySetting"), Registry::RegBinary,
                      std::span(reinterpret_cast<const std::uint8_t*>(keySetting.data()), 1104)));
    // The hex SHA-1 of the stored bytes, in the form the log lines show it.
    const std::string digest =
        QCryptographicHash::hash(keySetting, QCryptographicHash::Sha1).toHex().toStdString();

    Companion companion;
    companion.start();
    WindowHandle window = 0;
    // The companion needs time to start and create its window, so the lookup is retried.
    ASSERT_TRUE(
        waitUntil([&] { return (window = Messages::findWindow("QuorvZelt_Setting")) != 0; }));

    ToolWindow tool;
    const WindowHandle toolHandle = Messages::registerWindow(&tool, QStringLiteral("Halda"));
    // The tool is published under 'hwnd-' plus its handle as eight zero-padded hex digits, so
    // handle 26 becomes 'hwnd-0000001a'.
    ASSERT_TRUE(Messages::publishWindow(
        toolHandle, {QStringLiteral("hwnd-%1").arg(toolHandle, 8, 16, QLatin1Char('0'))},
        OutsideMessages::any()));
    // A send overtakes posts not handled yet, so the registration is awaited first.
    ASSERT_TRUE(Messages::postMessage(window, 0x602, toolHandle, 0));
    ASSERT_TRUE(waitUntil([&] { return companion.log().contains("recv 0x602"); }));
    EXPECT_EQ(Messages::sendMessage(window, 0x654, 0, 0), 0);
    ASSERT_TRUE(Messages::postMessage(window, 0x601, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return companion.log().contains("recv 0x601"); }));

    // Each control switch runs a second copy that acts on the running one and exits with 0.
    EXPECT_EQ(companion.run({"--busy", "on"}), 0);
    EXPECT_NE(Messages::findWindow(QStringLiteral("Zelt_Progressbar")), 0u);
    EXPECT_EQ(companion.run({"--busy", "off"}), 0);
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Zelt_Progressbar")), 0u);

    EXPECT_EQ(companion.run({"--post-load-profile", "3"}), 0);
    EXPECT_TRUE(waitUntil([&] { return tool.profile == 3; }));

    EXPECT_EQ(companion.run({}), 0);  // a second start leaves the first one running
    EXPECT_EQ(companion.run({"--quit"}), 0);
    EXPECT_TRUE(companion.waitForExit());
    EXPECT_EQ(Messages::findWindow(QStringLiteral("QuorvZelt_Setting")), 0u);
    // With no instance left to quit, --quit exits with 2.
    EXPECT_EQ(companion.run({"--quit"}), 2);

    std::vector<std::string> lines;
    for (const QString& line : companion.log().split('\n', Qt::SkipEmptyParts))
        lines.push_back(line.toStdString());
    // Ten non-empty lines: two start lines, three received messages, four controls and the note
    // from the second start.
    ASSERT_EQ(lines.size(), 10u) << companion.log().toStdString();
    EXPECT_EQ(lines[0].rfind("start pid=", 0), 0u);
    EXPECT_EQ(lines[1], "recv 0x602 post w=" + std::to_string(toolHandle) + " l=0");
    EXPECT_EQ(lines[2], "recv 0x654 send w=0 l=0 key=" + digest);
    EXPECT_EQ(lines[3], "recv 0x601 post w=0 l=1 key=" + digest);
    EXPECT_EQ(lines[4], "control busy on");
    EXPECT_EQ(lines[5], "control busy off");
    EXPECT_EQ(lines[6], "control post-load-profile 3 ok");
    EXPECT_EQ(lines[7].rfind("start pid=", 0), 0u);
    // The second start has its own pid, so its line differs from the first.
    EXPECT_NE(lines[7], lines[0]);
    EXPECT_EQ(lines[8], "already running");
    EXPECT_EQ(lines[9], "control quit");
    Messages::unregisterWindow(toolHandle);
}
