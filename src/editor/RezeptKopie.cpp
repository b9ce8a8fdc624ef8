/*
 * Shows the workspaces found under the program folder in a sorted list and copies the given recipe
 * file into the one the user picks. Picking a workspace runs the copy at once. A finished copy
 * closes the dialog as rejected, and any other outcome clears the selection so that a workspace
 * can be picked again. Enter accepts from anywhere without copying, and run skips the dialog
 * entirely when no source is given.
 */
#include "editor/RezeptKopie.h"

#include "controls/ScreenPlacement.h"
#include "editor/RecipeCopy.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

RezeptKopie::RezeptKopie(const QString& source, const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_source(source), m_programFolder(programFolder), m_workspaces(new QListWidget(this)),
      m_cancel(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setWindowTitle(QStringLiteral("Dialog"));

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    const QScreen* screen = QGuiApplication::primaryScreen();
    QFont listFont(QStringLiteral("Arial"));
    listFont.setWeight(QFont::DemiBold);
    // The list's pixel size follows the primary screen's width; with no primary screen, a width of
    // 1024 is used instead.
    listFont.setPixelSize(recipecopy::listFontPixels(screen ? screen->geometry().width() : 1024));
    listFont.setStyleStrategy(QFont::PreferAntialias);
    m_workspaces->setFont(listFont);
    // Sorting is switched on before the names are added, so they appear sorted whatever order
    // workspaceNames returns them in.
    m_workspaces->setSortingEnabled(true);
    m_workspaces->addItems(recipecopy::workspaceNames(programFolder));
    connect(m_workspaces, &QListWidget::itemSelectionChanged, this, &RezeptKopie::choose);

    auto* question = new QLabel(QStringLiteral("In Welchen Arbeitsbereich soll Rezept Kopiert werden"), this);
    question->setAlignment(Qt::AlignCenter);
    question->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_workspaces, 1);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setTabOrder(m_workspaces, m_cancel);
    m_workspaces->setFocus();

    screenplacement::placeInDialogUnits(this, QSize(310, 198));
}

void RezeptKopie::keyPressEvent(QKeyEvent* event) {
    // Enter goes on into the program without copying, wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RezeptKopie::choose() {
    const QList<QListWidgetItem*> chosen = m_workspaces->selectedItems();
    if (chosen.isEmpty())
        return;
    if (recipecopy::copyInto(m_programFolder, chosen.first()->text(), m_source) ==
        recipecopy::Outcome::Copied) {
        reject();
        return;
    }
    // Nothing copied: the same workspace may be chosen again.
    const QSignalBlocker quiet(m_workspaces);
    m_workspaces->clearSelection();
}

int RezeptKopie::run(const QString& source, const QString& programFolder) {
    // With no source file there is nothing to copy, so the start goes on without showing the
    // dialog.
    if (source.isEmpty())
        return QDialog::Accepted;
    RezeptKopie dialog(QFileInfo(source).absoluteFilePath(), programFolder);
    return Prompter::current().openDialog(QStringLiteral("RezeptKopie"), [&dialog] { return dialog.exec(); });
}
