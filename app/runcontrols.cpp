// The controls a run has beyond the form's bottom row: undo of the last run (and, beside it,
// what later features add). They sit in a row of their own under the bottom row, so that no
// widget of the form changes its place in the grid.
#include "widget.h"
#include "ui_widgetform.h"

#include <QHBoxLayout>
#include <QPushButton>

void Widget::addRunControls()
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_run"));
    row->setSpacing(3);
    row->addStretch(1);

    pushButton_undo = new QPushButton(tr("撤销上次替换"), this);
    pushButton_undo->setObjectName(QStringLiteral("pushButton_undo"));
    pushButton_undo->setToolTip(tr("把上次替换保存过的Excel文件还原成替换前的样子(替换后又被改动过的文件不动)"));
    connect(pushButton_undo, &QPushButton::clicked, this, &Widget::undoLastRun);
    row->addWidget(pushButton_undo);

    // Below whatever the form's grid holds, across its whole width.
    ui->gridLayout->addLayout(row, ui->gridLayout->rowCount(), 0, 1, ui->gridLayout->columnCount());
}

void Widget::setRunControlsEnabled(bool enabled)
{
    pushButton_undo->setEnabled(enabled && !undoThread);
}
