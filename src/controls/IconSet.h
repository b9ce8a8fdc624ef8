#pragma once
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

// The program's own numbered icons, slots 0 to 71, drawn as SVG and compiled into the program.
// Slots without a picture give a null icon / image. Every picture is rendered at the size asked
// for, so it stays sharp and smooth from 16 to 256 pixels and beyond.
namespace IconSet {

constexpr int kSlotCount = 72;
constexpr int kDefaultSize = 256; // the size the lamp and the window icons ask for

// Slots the program uses.
constexpr int kAlarmLight = 4; // red rotating alarm light
constexpr int kSave = 25;      // floppy disk with a red arrow
constexpr int kPrinter = 26;
constexpr int kEnvelope = 28;
constexpr int kNetworkDevice = 34; // small house with antennas
constexpr int kGlassBezel = 59;    // overlay of the status lamp
constexpr int kLogo = 64;
constexpr int kThermometer = 65;

// Check-box pictures of SButton by style (0 to 4): {unticked, ticked}.
struct CheckBoxSlots {
    int unticked;
    int ticked;
};
CheckBoxSlots checkBoxSlots(int style); // styles out of range give style 2

// Makes the compiled-in pictures (icons and splash) available; called by every accessor here.
void initResources();

bool hasPicture(int slot);
// The SVG bytes of a slot; empty without a picture.
QByteArray svgData(int slot);

// An icon that renders the SVG at whatever size it is drawn at; null without a picture.
QIcon icon(int slot);
// ARGB32 premultiplied, transparent background; null without a picture.
QImage image(int slot, QSize size);
QImage image(int slot, int size = kDefaultSize);
QPixmap pixmap(int slot, int size);

// Smooth scaling of any picture to w x h (high-quality filtering, antialiased).
QImage scaled(const QImage& source, QSize size);

// The program icon (the logo), the same for the window and the desktop entry.
QIcon programIcon();
// Writes the program icon as an SVG file, e.g. for a desktop entry; false when it cannot.
bool writeProgramIcon(const QString& path);

} // namespace IconSet
