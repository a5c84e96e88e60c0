#include "windows/ProfileFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {
ProfileFileDialogs::Answer& standIn() {
    static ProfileFileDialogs::Answer answer;
    return answer;
}

const QString ProfileSuffix = QStringLiteral("pro");
const QString ProfileFilter = QStringLiteral("pro(*.pro)");

// Folders and the files that may be run, as the program picker lists them.
class ProgramFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!model)
            return true;
        const QFileInfo info = model->fileInfo(model->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};
}  // namespace

void ProfileFileDialogs::prepare(QFileDialog& dialog, Purpose purpose) {
    // Qt's own dialog on every desktop: only it lists through the filter below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    switch (purpose) {
        case ImportProfile:
        case ExportProfile:
            dialog.setNameFilter(ProfileFilter);
            dialog.setDefaultSuffix(ProfileSuffix);
            break;
        case PickProgram:
            // The file system model cannot ask for "folders or executable files": a
            // permission in its filter hides every entry without the others. It lists
            // everything, and the proxy keeps what a program can be found in or be.
            dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
            dialog.setProxyModel(new ProgramFilter(&dialog));
            break;
    }
    if (purpose == ExportProfile) {
        // Asks before it replaces an existing file.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
}

QString ProfileFileDialogs::choose(QWidget* parent, Purpose purpose, const QString& directory) {
    if (standIn())
        return standIn()({purpose, directory});

    QFileDialog dialog(parent, QString(), directory);
    prepare(dialog, purpose);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

ProfileFileDialogs::Answer ProfileFileDialogs::setAnswerForTesting(Answer answer) {
    return std::exchange(standIn(), std::move(answer));
}
