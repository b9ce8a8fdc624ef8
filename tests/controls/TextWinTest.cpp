/*
 * Tests STextWin, a dialog that asks for one line of text. OK returns the entry, even an empty
 * one. Cancel and Escape return no value. When opened it shows the prompt with a green OK button
 * and a red "Abbrechen" button below the entry. The static askText goes through the installed
 * prompter, which a scripted one stands in for here.
 */
#include "controls/SButton.h"
#include "controls/STextWin.h"
#include "support/ScriptedPrompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

enum class Close { Ok, Cancel, Escape };

TEST(STextWin, ResultsByWayOfClosing) {
    struct Case {
        QString typed;
        Close close;
        // No value means the dialog was cancelled; an empty string means OK was pressed with
        // nothing typed.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {QStringLiteral("Tür stand offen"), Close::Ok, QStringLiteral("Tür stand offen")},
        {QString(), Close::Ok, QString()}, // OK with an empty entry gives the empty text
        {QStringLiteral("egal"), Close::Cancel, std::nullopt},
        {QStringLiteral("egal"), Close::Escape, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        STextWin dialog;
        dialog.setPrompt(QStringLiteral("Bitte Grund eingeben:"));
        dialog.open();
        dialog.entry()->insert(c.typed);
        switch (c.close) {
        case Close::Ok:
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            break;
        case Close::Cancel:
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            break;
        case Close::Escape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.enteredText(), c.expected);
        if (c.expected) {
            // An empty entry confirmed with OK gives an empty string that is not null, so callers
            // can tell it apart from a cancel.
            EXPECT_FALSE(dialog.enteredText()->isNull());
        }
    }
}

TEST(STextWin, OpeningShowsPromptAndColoursTheButtons) {
    STextWin dialog;
    dialog.setPrompt(QStringLiteral("Warum?"));
    dialog.open();
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Warum?"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(dialog.okButton()->faceColour(), QColor(127, 255, 0));
    EXPECT_EQ(dialog.cancelButton()->faceColour(), QColor(255, 124, 121));
    EXPECT_TRUE(dialog.okButton()->hoverEffect());
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    // OK left, "Abbrechen" right, the entry between prompt and buttons.
    EXPECT_LT(dialog.okButton()->x(), dialog.cancelButton()->x());
    EXPECT_LT(dialog.entry()->y(), dialog.okButton()->y());
    dialog.reject();
}

TEST(STextWin, AskTextGoesThroughThePrompter) {
    ScriptedPrompter prompter;
    // The scripted prompter gives its queued answers in order: first a text, then a cancel.
    prompter.text(QStringLiteral("Lieferung"));
    prompter.text(std::nullopt);
    EXPECT_EQ(STextWin::askText(QStringLiteral("Grund?")), QStringLiteral("Lieferung"));
    EXPECT_EQ(STextWin::askText(QStringLiteral("Grund?")), std::nullopt);
    ASSERT_EQ(prompter.shown().size(), 2u);
    // Each prompt is recorded with its kind and the prompt text, so the test can check askText
    // asked for text.
    EXPECT_EQ(prompter.shown()[0].kind, QStringLiteral("text"));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("Grund?"));
}

} // namespace
