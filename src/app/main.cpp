#include "app/TForm1.h"
#include "app/TForm2.h"
#include "numtext/NumberText.h"
#include "persist/file/GiftListFile.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    LoadNumberFormat();

    // The gift list lives in Geschenke.wkx beside the executable.
    TGiftListFile giftList;
    TForm1 form1(&giftList);
    // Hidden until a command shows it; owned by the main window.
    form1.Form2 = new TForm2(form1.Tree().ListView1, &form1);

    form1.show();
    return application.exec();
}
