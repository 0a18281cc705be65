/*
 * Words and asks the questions put to the user around writing: streams a write would lose, copying
 * backups over damaged information files, and quitting with unwritten edits. Each question goes
 * through ask(), a modal box whose cautious answer is both the default and the Escape button, and
 * whose buttons carry object names so they can be found by name. lostStreamsQuestion() builds its
 * text without showing anything, and an empty text means there is nothing to ask.
 */
#include "main_window/write_confirmation.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "application/TApplication.h"
#include "catalog/languages.h"
#include "catalog/stream_format.h"
#include "media/probe_text.h"

namespace gui {

namespace {

// Converts the bytes as UTF-8 using the string's explicit length.
QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "звуковая дорожка № 3 (Русский, AC-3, 6 кан., 48 кГц): есть в VOB: 1430 пакетов, …".
QString streamLine(const QString& kind, int k, const editing::StreamList& list,
                   const std::string& format, const std::string& found) {
    // The language shown is the edited code, or the code read from the disc when no code is set.
    QString line =
        QStringLiteral("%1 № %2 (%3")
            .arg(kind)
            .arg(k)
            .arg(fromCore(catalog::languageText(list.code.empty() ? list.readCode : list.code)));
    // The format and the findings are each left out when empty; with neither, the line ends at the
    // parenthesis after the language.
    if (!format.empty()) line += QStringLiteral(", ") + fromCore(format);
    line += QLatin1Char(')');
    if (!found.empty()) line += QStringLiteral(": ") + fromCore(found);
    return line;
}

// Asks with two buttons, "no" the default and Escape's; true for "yes".
bool ask(QWidget* parent, const QString& text, const QString& yes, const char* yesName,
         const QString& no, const char* noName) {
    TApplication* app = Application();
    // Without an application object the box gets an empty title rather than failing.
    QMessageBox box(QMessageBox::Question, app ? app->Title() : QString(), text,
                    QMessageBox::NoButton, parent);
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    accept->setObjectName(QString::fromLatin1(yesName));
    QPushButton* reject = box.addButton(no, QMessageBox::RejectRole);
    reject->setObjectName(QString::fromLatin1(noName));
    // With "no" as the default and the Escape button, Enter, Escape and closing the box all count
    // as "no" and return false.
    box.setDefaultButton(reject);
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

}  // namespace

QString lostStreamsQuestion(const editing::EditorState& state, const editing::WriteSummary& summary,
                            const media::ProbeResult* probe) {
    // With no lost audio and no lost subtitles there is no question, and confirmLostStreams then
    // writes without asking.
    if (summary.lostAudio.empty() && summary.lostSubtitles.empty()) return {};
    QStringList lines;
    bool packets = false;
    for (const int k : summary.lostAudio) {
        const editing::StreamList& list = state.list(k);
        // A positive from is the stream's number on the disc, which indexes the probe's lists;
        // otherwise the row number k stands in. The lists are 0-based, so stream 3 is at index 2,
        // and at() throws when the probe holds fewer lists.
        const int from = list.from > 0 ? list.from : k;
        std::string found;
        if (probe) {
            found = media::audioListText(*probe, from);
            // packets becomes true once any lost stream, audio or subtitle, has packets in the
            // VOBs.
            packets |= probe->audioLists.at(static_cast<std::size_t>(from - 1)).inVob;
        }
        lines << streamLine(QStringLiteral("звуковая дорожка"), k, list,
                            catalog::audioFormatText(list.attributes), found);
    }
    for (const int k : summary.lostSubtitles) {
        const editing::StreamList& list = state.subtitle(k);
        const int from = list.from > 0 ? list.from : k;
        std::string found;
        if (probe) {
            found = media::subtitleListText(*probe, from);
            packets |= probe->subtitleLists.at(static_cast<std::size_t>(from - 1)).inVob;
        }
        lines << streamLine(QStringLiteral("субтитры"), k, list,
                            catalog::subtitleFormatText(list.attributes), found);
    }
    // One lost stream gets the singular sentence, and two or more get the plural.
    QString text =
        (lines.size() == 1 ? QStringLiteral("Эта запись уберёт с диска дорожку, и проигрыватели "
                                            "больше не покажут её:\n\n")
                           : QStringLiteral("Эта запись уберёт с диска дорожки, и проигрыватели "
                                            "больше не покажут их:\n\n")) +
        lines.join(QLatin1Char('\n'));
    if (packets) {
        text += lines.size() == 1 ? QStringLiteral(
                                        "\n\nПроверка VOB нашла в файлах фильма пакеты этой "
                                        "дорожки: они там останутся, но играть их будет нельзя.")
                                  : QStringLiteral(
                                        "\n\nПроверка VOB нашла в файлах фильма пакеты этих "
                                        "дорожек: они там останутся, но играть их будет нельзя.");
    }
    return text + QStringLiteral(
                      "\n\nЗаписать всё равно? Запись можно отменить кнопкой "
                      "«Отменить запись».");
}

bool confirmLostStreams(QWidget* parent, const editing::EditorState& state,
                        const media::ProbeResult* probe) {
    // The summary is worked out from the state at the moment of asking.
    const QString question = lostStreamsQuestion(state, editing::summarizeWrite(state), probe);
    if (question.isEmpty()) return true;
    return ask(parent, question, QStringLiteral("&Записать"), "WriteAnywayButton",
               QStringLiteral("&Не записывать"), "KeepStreamsButton");
}

bool confirmRestoreFromBackups(QWidget* parent, const std::string& restored, int files) {
    // files only picks the wording: 1 speaks of one file and its backup, and any other count, 0
    // included, speaks of several.
    const QString damaged = files == 1 ? QStringLiteral(
                                             "Информационный файл диска повреждён, но его "
                                             "резервная копия цела")
                                       : QStringLiteral(
                                             "Информационные файлы диска повреждены, но их "
                                             "резервные копии целы");
    return ask(parent,
               QStringLiteral("%1: %2.\n\nСкопировать резервную копию поверх повреждённого "
                              "файла? Это запись на диск, её можно отменить кнопкой «Отменить "
                              "запись».")
                   .arg(damaged, fromCore(restored)),
               QStringLiteral("&Скопировать"), "RestoreBackupButton",
               QStringLiteral("&Не копировать"), "KeepDamagedButton");
}

bool confirmQuitUnwritten(QWidget* parent, const editing::EditorState& state) {
    const editing::WriteSummary summary = editing::summarizeWrite(state);
    // With no edit pending, the program ends without a question.
    if (!summary.anyEdit()) return true;
    return ask(parent,
               QStringLiteral("Изменения не записаны на диск (%1). Выйти без записи?")
                   .arg(fromCore(editing::editsText(summary))),
               QStringLiteral("&Выйти без записи"), "QuitUnwrittenButton",
               QStringLiteral("&Остаться"), "StayButton");
}

}  // namespace gui
