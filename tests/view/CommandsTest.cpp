/*
 * Tests three text helpers of the main view: slash-command parsing, the help text with its
 * optional server section, and trimming of the message area.
 */
#include "view/Commands.h"
#include "view/HelpText.h"

#include "app/MessageArea.h"

#include <gtest/gtest.h>

// Only the whole text matches, with case folded. A trailing space, a space after the slash or a
// missing slash gives None. "/notiz" and "/Notizen" both map to Notes.
TEST(Commands, WholeTextWithAsciiCaseFolding) {
    const std::pair<const char*, Command> cases[] = {
        {"/exit", Command::Exit},         {"/EXIT", Command::Exit},    {"/Exit ", Command::None},
        {"/ exit", Command::None},        {"/aus", Command::PowerOff}, {"/notiz", Command::Notes},
        {"/Notizen", Command::Notes},     {"/edit", Command::Edit},    {"/backup", Command::Backup},
        {"/update", Command::Update},     {"/full", Command::Full},    {"/norm", Command::Norm},
        {"/altzuneu", Command::AltZuNeu}, {"exit", Command::None},     {"/", Command::None},
    };
    for (const auto& [text, command] : cases)
        EXPECT_EQ(parseCommand(QString::fromUtf8(text)), command) << text;
}

TEST(HelpText, ServerLineOnlyWhileTheServerRuns) {
    // An empty address leaves out the server section entirely. A non-empty one adds "Server läuft
    // auf:" and the address after a blank line.
    const QString off = helpText(QString());
    EXPECT_TRUE(
        off.startsWith(QStringLiteral("\r\nx3 ist 3 mal die Rezeptur\r\n\r\n: Zählt Zutaten im Rezept\r\n")));
    EXPECT_TRUE(
        off.endsWith(QStringLiteral("Einer anderen Schicht eine Nachricht hinterlassen\r\n\r\n\r\n")));
    EXPECT_FALSE(off.contains(QStringLiteral("Server")));
    EXPECT_TRUE(
        off.contains(QStringLiteral("0 = aus\r\n/plan oder F6 = Produktionsplan des nächsten Tages\r\n")));
    EXPECT_TRUE(helpText(QStringLiteral(" 192.168.1.5:8080"))
                    .endsWith(QStringLiteral("\r\n\r\nServer läuft auf:\r\n 192.168.1.5:8080\r\n")));
}

// After thirty lines the area keeps Zeile 10 to Zeile 30, which are twenty breaks, and "neu" adds
// the twenty-first.
TEST(MessageArea, KeepsTwentyLineBreaksBeforeTheNewLine) {
    QString area;
    for (int i = 1; i <= 30; ++i)
        area = appendMessageText(area, QStringLiteral("Zeile %1").arg(i), false);
    area = appendMessageText(area, QStringLiteral("neu"), false);
    // Trimmed to 20 line breaks before the new one is appended: 21 in the area afterwards.
    EXPECT_EQ(area.count(QStringLiteral("\r\n")), 21);
    EXPECT_TRUE(area.startsWith(QStringLiteral("Zeile 10\r\n")));
    EXPECT_TRUE(area.endsWith(QStringLiteral("Zeile 30\r\nneu")));
    // Passing true drops the old area, so only a line break and the new text remain.
    EXPECT_EQ(appendMessageText(area, QStringLiteral("x"), true), QStringLiteral("\r\nx"));
}
