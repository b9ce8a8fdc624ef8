#pragma once
#include "app/CMehloraDlg.h"
#include "app/Wiring.h"
#include "controls/CSplashScreenEx.h"
#include "recipes/RecipeFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// The main window as the program starts it, with its own hooks, in the current program folder.
namespace wiredwindow {

struct RecipeLines {
    QStringList weighings;   // "name#unit grams[#tolerance]"
    QStringList ingredients; // "name#grams"
    QStringList notes;
};

inline QByteArray recipeBytes(const RecipeLines& lines) {
    recipefile::RecipeTexts texts;
    texts.savedBy = QStringLiteral("Meister");
    texts.weighingText = lines.weighings.join(u'\n');
    texts.ingredientText = lines.ingredients.join(u'\n');
    texts.toleranceText = QStringLiteral("0");
    texts.notesText = lines.notes.join(u'\n');
    return recipefile::recipeBytes(texts, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
}

// Initialises the window as at start, then as five seconds later: the splash goes and the window
// is active. The offscreen platform activates every window it shows, the splash too; once that has
// faded out, the window takes the focus back as the window system would give it.
inline void startUp(CMehloraDlg& window) {
    window.initialise();
    window.timerFired(CMehloraDlg::kSplashTimer);
    for (auto* splash = window.findChild<CSplashScreenEx*>(); splash && splash->isVisible();)
        QTest::qWait(20);
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// With the program's own hooks.
inline std::unique_ptr<CMehloraDlg> start() {
    auto window = std::make_unique<CMehloraDlg>(mainWindowHooks());
    startUp(*window);
    return window;
}

inline void choose(CMehloraDlg& window, const QString& name) {
    QComboBox* chooser = window.chooser();
    const int index = chooser->findText(name, Qt::MatchExactly);
    ASSERT_GE(index, 0) << name.toStdString();
    chooser->setCurrentIndex(index);
    Q_EMIT chooser->activated(index);
}

// Typed into the recipe box and left with Enter, as a baker runs a command.
inline void command(CMehloraDlg& window, const QString& text) {
    QLineEdit* box = window.chooser()->lineEdit();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace wiredwindow
