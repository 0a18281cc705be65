/*
 * Builds the tooltip for undoing the last write. It opens the undo store under the state's storage
 * and undo root, takes the last record for the scanned disc's canonical path, and names each
 * changed file once, in record order.
 */
#include "main_window/undo_offer.h"

#include <QStringList>
#include <exception>

#include "txn/undo_store.h"

namespace gui {

QString undoOffer(const editing::EditorState& state) {
    if (!state.disc()) return {};
    try {
        txn::UndoStore store(state.storage(), state.undoRoot());
        const auto last = store.last(txn::UndoStore::canonicalDisc(state.disc()->source.path()));
        if (!last) return {};
        QStringList files;
        for (const txn::UndoRecord::File& file : last->second.files) {
            const QString name = QString::fromStdString(file.member.name);
            // A record can list one member name more than once, and each name is shown only once.
            if (!files.contains(name)) files << name;
        }
        return QStringLiteral(
                   "Вернуть файлы диска такими, какими они были до последней записи "
                   "(она изменила %1)")
            .arg(files.join(QStringLiteral(", ")));
    } catch (const std::exception&) {
        // A store that cannot be read now: the button tries, and its box says why.
        return QStringLiteral("Вернуть файлы диска такими, какими они были до последней записи");
    }
}

}  // namespace gui
