#pragma once
#include "versions/VersionDiff.h"
#include "versions/VersionStore.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The versions of one recipe, newest first, with who saved each and what it changed; any two side
// by side; "Wiederherstellen" makes the chosen one the current recipe again.
class Versionen : public QDialog {
    Q_OBJECT
public:
    Versionen(const QString& recipePath, const QString& user, QWidget* parent = nullptr);

    // Opens the dialog through the prompter; true when a version was put back.
    static bool open(QWidget* parent, const QString& recipePath, const QString& user);

    QTableWidget* list() const { return m_list; }
    QComboBox* olderBox() const { return m_older; }
    QComboBox* newerBox() const { return m_newer; }
    QTableWidget* comparison() const { return m_comparison; }
    QPushButton* restoreButton() const { return m_restore; }
    const std::vector<versions::Version>& entries() const { return m_versions; }
    // The list's summary of row `row`: what that state changed against the one before it.
    QString summaryAt(int row) const;

    // The restore question for a version.
    static QString restoreQuestion(const versions::Version& version);
    // "2026.12.08 14:03:11" as the list shows it: "Di 08.12.2026 14:03".
    static QString shownTime(const QString& savedAt);

private:
    void fillList();
    void rowChosen();
    void showComparison();
    void restoreChosen();

    QString m_recipePath;
    QString m_user;
    std::vector<versions::Version> m_versions;
    std::vector<versions::RecipeState> m_states;
    QLabel* m_title;
    QTableWidget* m_list;
    QComboBox* m_older;
    QComboBox* m_newer;
    QTableWidget* m_comparison;
    QPushButton* m_restore;
    QPushButton* m_close;
};
