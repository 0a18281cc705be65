/*
 * Turns a failed file step's error into a plain Russian headline by testing the likeliest causes
 * in turn: a missing file, no access, a full disk, a file cut short, and otherwise a general
 * failure. Each test accepts either the program's own ifo::RuntimeError code or the matching
 * system condition.
 */
#include "application/plain_error.h"

#include <QFileInfo>

namespace gui {

namespace {

// Comparing with a std::errc goes through the code's category, so an operating system's own error
// number also matches its portable condition.
bool is(const std::error_code& code, std::errc errc) { return code == errc; }

}  // namespace

QString plainHeadline(const ifo::IoError& error) {
    const std::error_code& code = error.code();
    if (code == ifo::RuntimeError::kFileNotFound ||
        is(code, std::errc::no_such_file_or_directory)) {
        const QString name = QFileInfo(QString::fromStdString(error.file())).fileName();
        // A missing VIDEO_TS.IFO means the folder holds no DVD at all rather than a damaged copy,
        // so it gets its own advice.
        if (name.compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0) {
            return QStringLiteral(
                "В этой папке нет DVD: не найден файл VIDEO_TS.IFO. Укажите "
                "папку VIDEO_TS диска или папку, в которой она лежит.");
        }
        return QStringLiteral(
            "Не найден файл диска: возможно, диск скопирован не полностью. "
            "Скопируйте папку VIDEO_TS целиком и укажите копию.");
    }
    if (code == ifo::RuntimeError::kAccessDenied || is(code, std::errc::permission_denied) ||
        is(code, std::errc::operation_not_permitted) ||
        is(code, std::errc::read_only_file_system)) {
        return QStringLiteral(
            "Нет доступа к файлу диска: у программы нет прав на него, или "
            "диск доступен только для чтения.");
    }
    if (code == ifo::RuntimeError::kDiskFull || is(code, std::errc::no_space_on_device)) {
        return QStringLiteral("На диске, где лежит папка, не хватило места.");
    }
    if (code == ifo::RuntimeError::kReadBeyondEnd) {
        return QStringLiteral(
            "Файл диска короче, чем должен быть: он повреждён или скопирован "
            "не до конца.");
    }
    return QStringLiteral("Не удалось прочитать или записать файл диска.");
}

}  // namespace gui
