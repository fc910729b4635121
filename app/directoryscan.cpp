// The folder scan that fills either workbook list.
#include "busycursor.h"
#include "widget.h"
#include "workbookscan.h"

// Appends the workbooks under path to saveList; subfolders only when onlyRoot is false.
void Widget::ergodic(QString path, QStringList *saveList, bool onlyRoot)
{
    BusyCursor busy; // a large tree takes a while and the window cannot repaint meanwhile
    workbookscan::scan(path, !onlyRoot, workbookscan::Names::Window, saveList);
}
