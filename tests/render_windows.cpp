// Renders the main window (before and after a scan of a sample disc) and the About window to
// PNG files in the folder given as the only argument.

#include <QDir>
#include <QPixmap>
#include <iostream>

#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "sample_disc.h"
#include "temp_folder.h"

namespace {

bool save(QWidget& window, const QString& path) {
    const bool saved = window.grab().save(path);
    std::cout << (saved ? "wrote " : "could not write ") << path.toStdString() << '\n';
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    gui::TApplication application(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    gui::TForm1 form;
    gui::TForm2 about;
    form.show();
    form.Timer2Timer();  // the folder button's first, red, blink
    bool ok = save(form, out + "/main-window.png");

    fixtures::TempFolder folder;
    fixtures::writeDisc(fixtures::sampleDisc(), folder.path());
    form.editor().scan([&] { return std::optional<std::string>(folder.path()); });
    form.Timer1Timer();
    form.Timer2Timer();
    ok = save(form, out + "/main-window-scanned.png") && ok;

    about.showAbout();
    ok = save(about, out + "/about-window.png") && ok;
    return ok ? 0 : 1;
}
