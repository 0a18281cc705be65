// The main block: the application, the main window, then the hidden About window.

#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char** argv) {
    gui::TApplication application(argc, argv);
    gui::Form1 = new gui::TForm1;
    gui::Form2 = new gui::TForm2;
    gui::Form1->show();
    const int status = application.exec();
    delete gui::Form2;
    delete gui::Form1;
    return status;
}
