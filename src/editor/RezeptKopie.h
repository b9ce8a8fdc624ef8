#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;

// "In Welchen Arbeitsbereich soll Rezept Kopiert werden": a recipe file named on the command line
// is copied into the workspace chosen in the list. Enter goes on into the program without copying;
// a copy or a cancel ends it.
class RezeptKopie : public QDialog {
    Q_OBJECT
public:
    RezeptKopie(const QString& source, const QString& programFolder, QWidget* parent = nullptr);

    // Accepted when the program's start goes on.
    static int run(const QString& source, const QString& programFolder);

    QListWidget* workspaces() const { return m_workspaces; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose();

    QString m_source;
    QString m_programFolder;
    QListWidget* m_workspaces;
    QPushButton* m_cancel;
};
