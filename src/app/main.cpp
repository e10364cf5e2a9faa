#include "app/TForm1.h"
#include "app/TForm2.h"
#include "numtext/NumberText.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    LoadNumberFormat();

    TForm1 form1;
    // Hidden until a command shows it; owned by the main window.
    form1.Form2 = new TForm2(form1.Tree().ListView1, &form1);

    form1.show();
    return application.exec();
}
