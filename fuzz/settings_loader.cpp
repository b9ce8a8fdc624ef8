/*
 * Fuzz entry that loads arbitrary bytes as settings, serializes them again and looks up one key by
 * index.
 */
#include "settings/SSaveIni.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SSaveIni store{QStringLiteral("fuzz.ini")};
    store.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    (void)store.toBytes();
    (void)store.keyNameAt(QStringLiteral("*"), 3);
    return 0;
}
