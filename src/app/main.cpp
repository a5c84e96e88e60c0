#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "resources/LanguageTable.h"
#include "shell/Halda_ConfigApp.h"
#include "windows/Halda_ConfigDlg.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>

// The texts of the message boxes as they are shown, off unless asked for:
// QT_LOGGING_RULES="halda.messagebox.debug=true".
Q_LOGGING_CATEGORY(lcMessageBox, "halda.messagebox", QtWarningMsg)

namespace {
// Qt aborts with a toolkit error when it finds no display; say plainly what to do instead.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
}  // namespace

int main(int argc, char* argv[]) {
    if (!hasDisplay()) {
        std::fputs(
            "Halda is a desktop program and needs a graphical display, but none was found\n"
            "(DISPLAY and WAYLAND_DISPLAY are not set).\n"
            "To see it anyway on a machine without a screen, run it in a virtual display and\n"
            "take a screenshot of the screen Xvfb keeps in a file (Debian packages xvfb and\n"
            "netpbm):\n"
            "  Xvfb :99 -screen 0 1024x768x24 -fbdir /tmp &\n"
            "  DISPLAY=:99 build/app/halda &\n"
            "  sleep 3; xwdtopnm /tmp/Xvfb_screen0 | pnmtopng > halda.png\n",
            stderr);
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halda"));
    QApplication::setApplicationVersion(QStringLiteral(HALDA_VERSION));
    // Qt's own dialogs (the file choosers of import and export, the message box's button) in
    // the language of the tool's own texts, where Qt's translation is installed.
    const QString language =
        Paths::splitPath(LanguageTable::fileForLocale(Paths::executableDirectory()))
            .baseName.section(u'_', 1);
    QTranslator qtTexts;
    if (!language.isEmpty() && qtTexts.load(QStringLiteral("qtbase_") + language,
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    MessageBox::setPresenter([](const QString& caption, const QString& text) {
        qCDebug(lcMessageBox).noquote() << text;
        QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
    });

    CHalda_ConfigApp app;
    return app.run(
        [] {
            CHalda_ConfigDlg dialog;
            dialog.exec();
        },
        [] { CHalda_ConfigDlg::prepareFirstUses(); });
}
