#pragma once
// Helpers for driving the window the way a user does: modal boxes and file dialogs answered
// from inside their own event loop, cells typed through the model, tooltips by hovering.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QQueue>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include <functional>

template<typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Answers every modal widget that shows up while it lives: message boxes are recorded and
// closed with OK; file dialogs go to the queued handlers in turn (cancelled when none is left).
class ModalDriver : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QWidget *parent;
        QString state; // what `snapshot` returned while the box was up
        QString details;
        QStringList buttonTexts; // as shown, in the user's language
    };
    using DialogHandler = std::function<void(QFileDialog *)>;

    ModalDriver()
    {
        // The toolkit's own file dialog, which it can fill in: Windows' native one is no widget.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(5);
    }

    void answerNextDialog(DialogHandler handler) { m_handlers.enqueue(std::move(handler)); }
    int pendingDialogs() const { return m_handlers.size(); }

    std::function<QString()> snapshot;
    QList<Box> boxes;

    // "title text @state" of every box shown, flagged when it was not a plain warning with a
    // single OK button on `window`.
    QStringList warnings(const QWidget *window) const
    {
        QStringList out;
        for (const Box &box : boxes) {
            const bool plainOkBox = box.parent == window && box.buttons == QMessageBox::Ok
                                    && box.icon == QMessageBox::Warning;
            out << box.title + ' ' + box.text + " @" + box.state + (plainOkBox ? "" : " (not a plain warning)");
        }
        return out;
    }
    int dialogsSeen = 0;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            QStringList buttonTexts;
            for (QAbstractButton *button : box->buttons())
                buttonTexts << button->text();
            boxes << Box{box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                         box->parentWidget(), snapshot ? snapshot() : QString(), box->detailedText(), buttonTexts};
            box->done(QMessageBox::Ok);
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            ++dialogsSeen;
            if (m_handlers.isEmpty())
                dialog->reject();
            else
                m_handlers.dequeue()(dialog);
        }
    }

    QTimer m_timer;
    QQueue<DialogHandler> m_handlers;
};

// Picks files in the toolkit's file dialog as a user typing "a.xls" "b.xlsx" would.
inline void pickFiles(QFileDialog *dialog, const QString &folder, const QStringList &names)
{
    dialog->setDirectory(folder);
    QStringList quoted;
    for (const QString &name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(quoted.join(QLatin1Char(' ')));
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which checks the names
}

// What the user's edit of a cell does: the model's setData, which creates a missing item.
inline void typeInto(QTableWidget *table, int row, int column, const QString &text)
{
    table->model()->setData(table->model()->index(row, column), text);
}

inline QString textAt(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The texts of one column, top to bottom.
inline QStringList columnTexts(const QTableWidget *table, int column = 0)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << textAt(table, r, column);
    return out;
}

// What a file manager's drag does: the enter event and, when the window accepted it, the drop.
// Returns whether the drag was accepted.
inline bool dragAndDrop(QWidget &window, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return true;
}

// Mode 1 as a user fills it: the workbooks dropped onto the window, the pairs typed into the
// find/replace table. False when the drop was refused.
inline bool listWorkbooksAndPairs(QWidget &window, const QStringList &books,
                                  const QList<QPair<QString, QString>> &pairs)
{
    QList<QUrl> urls;
    for (const QString &book : books)
        urls << QUrl::fromLocalFile(book);
    if (!dragAndDrop(window, urls))
        return false;
    QTableWidget *table = child<QTableWidget>(window, "tableWidget_key");
    for (int r = 0; r < pairs.size(); ++r) {
        typeInto(table, r, 0, pairs.at(r).first);
        typeInto(table, r, 1, pairs.at(r).second);
    }
    return true;
}

inline QStringList headerLabels(const QTableWidget *table)
{
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
    return out;
}

// The tooltip shown when the mouse enters a cell; empty when the cell shows none.
inline QString tooltipAt(QTableWidget *table, int row, int column)
{
    static const QString none = QStringLiteral("<no tooltip>");
    QToolTip::showText(QPoint(1, 1), none);
    emit table->cellEntered(row, column);
    const QString shown = QToolTip::text();
    return shown == none ? QString() : shown;
}
