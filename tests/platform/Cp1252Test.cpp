/*
 * Checks the conversion between QString and Windows-1252 bytes in both directions. German letters,
 * the euro sign and typographic quotes take one byte each, and characters with no byte become '?'.
 * The bytes the code page leaves undefined decode to control characters that encode back, so every
 * byte survives a decode followed by an encode.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, UmlautsEuroAndQuotesAreSingleBytes) {
    const QString text = QStringLiteral("Brötchen ÄÖÜäöüß € „Teig“ – …");
    const QByteArray bytes = cp1252::encode(text);
    EXPECT_EQ(bytes, QByteArray("Br\xF6tchen \xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80 \x84Teig\x93 \x96 \x85"));
    EXPECT_EQ(cp1252::decode(bytes), text);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(cp1252::encode(QStringLiteral("Ω中")), QByteArray("??"));
    // A character outside the basic plane is one character, one '?'.
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("a\xF0\x9F\x8D\x9E"
                                               "b")),
              QByteArray("a?b"));
}

TEST(Cp1252, UndefinedBytesRoundTripAsControlCharacters) {
    const QByteArray undefined("\x81\x8D\x8F\x90\x9D");
    const QString decoded = cp1252::decode(undefined);
    EXPECT_EQ(decoded[0].unicode(), 0x81);
    EXPECT_EQ(decoded[4].unicode(), 0x9D);
    EXPECT_EQ(cp1252::encode(decoded), undefined);
}

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
}
