// The print path through a real CUPS server and CUPS-PDF, with a receipt roll as the printer's own
// default paper.
#include "view/RecipePrint.h"
#include "support/CupsPeer.h"
#include "support/PdfText.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
QString s(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(RecipePrintCups, TheDefaultPrintersRollPaperGivesTheNarrowPage) {
    CupsPeer cups;
    // 80 mm × 297 mm with 6 pt margins left and right, as a receipt printer's PPD gives it.
    if (const QString whyNot = cups.start(QStringLiteral("Roll80"), 227, 842, 6); !whyNot.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    TempDir dir;
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(160, 110, 60));
    ASSERT_TRUE(picture.save(dir.file(QStringLiteral("Roggenbrot.jpg")), "JPG"));

    recipepage::Snapshot snapshot;
    snapshot.title = QStringLiteral("Roggenbrot");
    snapshot.ingredients = {{s("Roggenmehl"), s("6.000 kg"), {}}, {s("Wasser"), s("3.900 kg"), {}}};
    snapshot.total = s("9.900 kg");
    snapshot.notes = s("Teigtemperatur 27 Grad\rTeig nach dem Kneten abdecken und 20 Minuten ruhen\r");
    snapshot.picturePath = dir.file(QStringLiteral("Roggenbrot.jpg"));

    const recipeprint::Outcome outcome = recipeprint::printPage(snapshot, dir.path(), QDateTime::currentDateTime());
    ASSERT_EQ(outcome.kind, recipeprint::Outcome::Kind::Printed);
    EXPECT_EQ(outcome.where, CupsPeer::kPrinter);
    const QString pdf = cups.waitForPdf();
    ASSERT_FALSE(pdf.isEmpty()) << "CUPS-PDF wrote no page";

    EXPECT_TRUE(pdftext::run(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Page size:       227 x 842 pts")))
        << pdftext::run(QStringLiteral("pdfinfo"), {pdf}).toStdString();
    // The narrow layout: no picture, no logo, the long note line cut at a blank.
    EXPECT_EQ(pdftext::images(pdf), 0);
    const QStringList printed = pdftext::simplifiedLines(pdf);
    ASSERT_GE(printed.size(), 3) << printed.join(u'|').toStdString();
    EXPECT_EQ(printed.mid(printed.size() - 3),
              QStringList({s("Teigtemperatur 27 Grad"), s("Teig nach dem Kneten abdecken und 20"), s("Minuten ruhen")}));
    EXPECT_TRUE(printed.contains(s("Roggenmehl 6.000 kg"))) << printed.join(u'|').toStdString();
}
