// Writes a picture of every custom control and every used icon slot, so anyone can look at them.
#include "controls/CReportCtrl.h"
#include "controls/CSplashScreenEx.h"
#include "controls/IconSet.h"
#include "controls/SButton.h"
#include "controls/SEdit.h"
#include "controls/SListCtrl.h"
#include "controls/SStatusPic.h"
#include "controls/STextWin.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextStream>
#include <QVBoxLayout>

namespace {
// gFolder ends in '/' and is set by main before any save; gWritten counts only files actually
// written, for the summary line.
QString gFolder;
int gWritten = 0;

void save(const QImage& image, const QString& name) {
    // A failed write is reported on stderr and not counted, and the run goes on.
    if (image.save(gFolder + name))
        ++gWritten;
    else
        QTextStream(stderr) << "cannot write " << gFolder << name << "\n";
}

void save(QWidget& widget, const QString& name) {
    // Polishing and activating the layout give a never-shown widget its style and child geometry
    // before grab() renders it.
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    save(widget.grab().toImage(), name);
}

// Eighteen slots, each written at 32 and 256 px, giving 36 single icon files.
const QList<int> kUsedSlots = {4, 13, 15, 16, 17, 18, 19, 25, 26, 28, 34, 36, 37, 42, 43, 59, 64, 65};

void icons() {
    for (int slot : kUsedSlots)
        for (int size : {32, 256})
            save(IconSet::image(slot, size), QString::asprintf("icon_%02d_%d.png", slot, size));

    // One sheet: every slot at 32 and 96 px on light and dark ground.
    const int cell = 150;
    // Six columns by three rows of 150 px cells, each with 20 px extra for its caption, make 900
    // by 510 px, exactly enough for the 18 slots; slot index 7 lands at x 150, y 170.
    QImage sheet(6 * cell, 3 * (cell + 20), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int i = 0; i < kUsedSlots.size(); ++i) {
        const int x = (i % 6) * cell;
        const int y = (i / 6) * (cell + 20);
        p.fillRect(x + 4, y + 4, cell - 8, cell - 8, i % 2 ? QColor(250, 250, 250) : QColor(225, 230, 236));
        p.drawImage(x + 10, y + 20, IconSet::image(kUsedSlots[i], 96));
        p.drawImage(x + 110, y + 20, IconSet::image(kUsedSlots[i], 32));
        p.fillRect(x + 110, y + 60, 32, 32, QColor(60, 60, 60));
        p.drawImage(x + 110, y + 60, IconSet::image(kUsedSlots[i], 32));
        p.setPen(Qt::black);
        p.drawText(QRect(x, y + cell - 22, cell, 20), Qt::AlignCenter,
                   QString::asprintf("Slot %d", kUsedSlots[i]));
    }
    // The painter is ended before the sheet is saved.
    p.end();
    save(sheet, "icons_sheet.png");
}

// Each state is written alone at 48 and 128 px, then all six appear side by side at 96 px; slot -1
// leaves the icon unset.
void lamps() {
    struct State {
        const char* name;
        QColor colour;
        int slot; // -1: disc only
    };
    const State states[] = {
        {"start", QColor(0, 76, 153), IconSet::kLogo},
        {"server", QColor(51, 235, 51), IconSet::kNetworkDevice},
        {"alarm", QColor(255, 25, 30), IconSet::kAlarmLight},
        {"thermometer", QColor(51, 235, 51), IconSet::kThermometer},
        {"printing", QColor(154, 210, 255), IconSet::kPrinter},
        {"changed", QColor(255, 25, 30), -1},
    };
    QWidget row;
    // Lamps added to this layout are reparented to row and destroyed with it.
    auto* layout = new QHBoxLayout(&row);
    for (const State& s : states) {
        for (int size : {48, 128}) {
            SStatusPic lamp;
            lamp.resize(size, size);
            lamp.setLampColour(s.colour);
            if (s.slot >= 0)
                lamp.setIconSlot(s.slot);
            save(lamp, QString::asprintf("lamp_%s_%d.png", s.name, size));
        }
        auto* lamp = new SStatusPic;
        lamp->setFixedSize(96, 96);
        lamp->setLampColour(s.colour);
        if (s.slot >= 0)
            lamp->setIconSlot(s.slot);
        layout->addWidget(lamp);
    }
    save(row, "lamps.png");

    // A few frames of every animation kind, taken by hand from the frame timer.
    for (int kind = 0; kind <= 8; ++kind) {
        QWidget strip;
        auto* frames = new QHBoxLayout(&strip);
        SStatusPic source;
        source.setIconSlot(IconSet::kLogo);
        source.setFrameInterval(0);
        source.setAnimationKind(kind);
        source.startAnimation();
        for (int f = 0; f < 6; ++f) {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            auto* lamp = new SStatusPic;
            lamp->setFixedSize(72, 72);
            lamp->setLampColour(QColor(0, 76, 153));
            lamp->setIcon(source.icon());
            frames->addWidget(lamp);
        }
        source.stopLampAnimation();
        save(strip, QString::asprintf("lamp_animation_kind%d.png", kind));
    }
}

void buttons() {
    QWidget page;
    page.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&page);
    int row = 0;
    // add reads row by reference, so each ++row moves later buttons down a grid row.
    auto add = [&](SButton* b, int column, int width = 170, int height = 44) {
        b->setFixedSize(width, height);
        grid->addWidget(b, row, column);
    };

    auto* plain = new SButton(QStringLiteral("OK"));
    plain->setFaceColour(QColor(127, 255, 0));
    add(plain, 0);
    auto* cancel = new SButton(QStringLiteral("Abbrechen"));
    cancel->setFaceColour(QColor(255, 124, 121));
    cancel->setCornerRadius(5);
    add(cancel, 1);
    auto* disabled = new SButton(QStringLiteral("Gesperrt"));
    disabled->setFaceColour(QColor(255, 124, 121));
    disabled->setEnabled(false);
    add(disabled, 2);
    auto* bands = new SButton(QStringLiteral("Bänder"));
    bands->setBands({QColor(255, 215, 0), QColor(255, 160, 0), QColor(255, 100, 0)});
    add(bands, 3);
    ++row;

    const char* alignNames[] = {"oben", "links", "rechts", "groß", "füllend"};
    for (int a = 0; a <= 4; ++a) {
        auto* b = new SButton(QString::fromUtf8(alignNames[a]));
        b->setFaceColour(QColor(154, 210, 255));
        b->setButtonIcon(IconSet::icon(a == 4 ? IconSet::kLogo : IconSet::kSave));
        b->setImageAlignment(a);
        // Alignments 0 to 3 fill row 1; the extra ++row at a == 3 puts a == 4 in column 0 of row
        // 2. Alignments 0, 3 and 4 get 70 px height, the others 44.
        add(b, a % 4, 170, a == 0 || a >= 3 ? 70 : 44);
        if (a == 3)
            ++row;
    }
    ++row;

    // Each style takes one row: unticked in column 0, disabled and ticked in column 1, ticked in
    // column 2.
    for (int style = 0; style <= 4; ++style) {
        for (int ticked = 0; ticked <= 1; ++ticked) {
            auto* b = new SButton(QString::asprintf("Stil %d %s", style, ticked ? "an" : "aus"));
            b->setCheckBoxMode(true);
            b->setCheckBoxStyle(style);
            b->setTicked(ticked);
            b->setFaceColour(QColor(235, 240, 245));
            add(b, ticked * 2, 170, 40);
        }
        auto* off = new SButton(QStringLiteral("gesperrt"));
        off->setCheckBoxMode(true);
        off->setCheckBoxStyle(style);
        off->setTicked(true);
        off->setEnabled(false);
        add(off, 1, 170, 40);
        ++row;
    }

    auto* yellow = new SButton(QStringLiteral("Gedrückt, gelbe Fläche"));
    yellow->setFaceColour(QColor(255, 215, 0));
    add(yellow, 0);
    auto* focus = new SButton(QStringLiteral("Gedrückt"));
    focus->setFaceColour(QColor(51, 235, 51));
    add(focus, 1);
    page.resize(760, 620);
    page.show();
    // Focus frames only show on a shown window.
    yellow->setDown(true);
    focus->setDown(true);
    save(page, "buttons.png");
}

// The page is never shown; save still lays it out before grabbing.
void edits() {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* plain = new SEdit;
    plain->setText(QStringLiteral("SEdit: 25,000 kg"));
    plain->setBackgroundColour(QColor(154, 210, 255));
    plain->setTextColour(QColor(0, 40, 120));
    auto* alarm = new SEdit;
    alarm->setText(QStringLiteral("SEdit: Grenzwert überschritten"));
    alarm->setBackgroundColour(QColor(255, 25, 30));
    alarm->setTextColour(Qt::white);
    auto* colour = new ColorEdit;
    colour->setText(QStringLiteral("ColorEdit: weiß und schwarz"));
    layout->addWidget(plain);
    layout->addWidget(alarm);
    layout->addWidget(colour);
    page.resize(320, 120);
    save(page, "edits.png");
}

// Each control sits in its own block so it is destroyed before the next is built.
void lists() {
    {
        SListCtrl list;
        list.resize(420, 170);
        list.addColumn(QStringLiteral("Zutat"), 160);
        list.addColumn(QStringLiteral("Menge"), 100);
        list.addColumn(QStringLiteral("Temperatur"), 120);
        list.addRow({QStringLiteral("Mehl"), QStringLiteral("10,000"), QStringLiteral("22")});
        list.addRow({QStringLiteral("Wasser"), QStringLiteral("6,200"), QStringLiteral("?")});
        list.addRow({QStringLiteral("Hefe"), QStringLiteral("0,300"), QStringLiteral("5")});
        list.setCell(1, 2, QColor(255, 255, 255), QColor(0, 0, 200), true);
        list.setCell(2, 0, QColor(255, 25, 30), Qt::white, false);
        // The list is shown before the editor opens over row 1, column 2, and the typed text is in
        // the grab.
        list.show();
        list.openEditor(1, 2);
        list.editor()->setText(QStringLiteral("18,5"));
        save(list, "slistctrl.png");
    }
    {
        CReportCtrl report;
        report.resize(420, 190);
        report.addColumn(QStringLiteral("Rezept"), Qt::AlignLeft, 160);
        report.addColumn(QStringLiteral("Menge"), Qt::AlignRight, 100);
        report.addColumn(QStringLiteral("Anteil"), Qt::AlignRight, 100);
        report.setCheckBoxes(true);
        report.addRow({QStringLiteral("Brötchen"), QStringLiteral("25 kg"), QStringLiteral("12.5%")});
        report.addRow({QStringLiteral("Bauernbrot"), QStringLiteral("9 kg"), QStringLiteral("9%")});
        report.addRow({QStringLiteral("Zopf"), QStringLiteral("100 kg"), QStringLiteral("100%")});
        report.addRow({QStringLiteral("Laugenstange"), QStringLiteral("12 kg"), QStringLiteral("10%")});
        report.setItemBackground(1, -1, QColor(255, 236, 139));
        report.setItemBackground(-1, 2, QColor(220, 240, 255));
        report.setItemTextColour(3, 0, QColor(200, 0, 0));
        // Rows are checked before sorting and one is selected after it.
        report.setRowChecked(0, true);
        report.setRowChecked(2, true);
        report.sortByColumn(2);
        report.selectRow(1);
        save(report, "creportctrl.png");
    }
}

void dialogs() {
    STextWin text;
    text.setPrompt(QStringLiteral("Grenzwert überschritten. Bitte geben Sie einen Grund ein:"));
    // The entry is filled after show, so the grab shows the typed reason.
    text.show();
    text.entry()->setText(QStringLiteral("Tür offen"));
    save(text, "stextwin.png");

    CSplashScreenEx splash;
    splash.create(nullptr, CSplashScreenEx::programBitmap(), CSplashScreenEx::kTransparent,
                  CSplashScreenEx::CenterOnScreen, 0);
    splash.setText(QStringLiteral("Version 1.0.0.0"));
    splash.setTextColour(QColor(90, 60, 20));
    splash.showSplash();
    // Grabbing the splash onto a transparent image clipped to its mask keeps the pixels outside
    // the shape transparent in the PNG.
    QImage shaped(splash.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    {
        QPainter p(&shaped);
        p.setClipRegion(splash.mask());
        p.drawImage(0, 0, splash.grab().toImage());
    }
    save(shaped, "splash.png");
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an argument the folder comes from the build-time MEHLORA_GALLERY_DIR macro; a
    // trailing '/' is added because save appends file names directly.
    gFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MEHLORA_GALLERY_DIR);
    if (!gFolder.endsWith(u'/'))
        gFolder += u'/';
    QDir().mkpath(gFolder);
    icons();
    lamps();
    buttons();
    edits();
    lists();
    dialogs();
    QTextStream(stdout) << gWritten << " pictures in " << gFolder << "\n";
    return 0;
}
