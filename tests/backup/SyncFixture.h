/*
 * Gives each backup test one temporary folder holding a program-side workspace tree under scope +
 * "prog/" and a backup tree under scope + "stick/". Its helpers write, read and check files by
 * their path relative to the workspace on either side. computer() is the workspace folder itself,
 * while base() is the backup root handed to the engine; runSync builds a fresh SyncEngine from the
 * two and returns its result. Raw-byte helpers and TearDown go through std::filesystem so that
 * names which are not UTF-8 can be made, read and removed.
 */
#pragma once
#include "backup/SyncEngine.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

// A program folder with the workspace "Backstube" and a backup place, both in one temporary folder.
class SyncFixture : public ::testing::Test {
protected:
    // Ends with a slash so relative names append directly; the backup side repeats it under
    // base(), whereas computer() already stops inside the workspace without a trailing slash.
    static constexpr const char* kWorkspace = "KW-Rezepte/Backstube/";

    QString computer() const { return dir.file(scope + QStringLiteral("prog/KW-Rezepte/Backstube")); }
    QString base() const { return dir.file(scope + QStringLiteral("stick/")); }

    // A recipe saved at `stamp` ("2026.11.02 04:20:11") with the given lines after the first two.
    static QByteArray recipe(const char* stamp,
                             const char* body = "Weizenteig\r\n#Einwage#\r\nBrötchen#60\r\n") {
        // The stamp lands on the second line after the fixed creation prefix, and `body` follows
        // unchanged, so two recipes differing only in stamp share every other byte.
        return QByteArray("MLR\r\nAngelegt#Meister#") + stamp + "\r\n" + body;
    }
    QString onComputer(const QString& relative, const QByteArray& bytes) {
        return dir.write(scope + QStringLiteral("prog/") + kWorkspace + relative, bytes);
    }
    QString onBackup(const QString& relative, const QByteArray& bytes) {
        return dir.write(scope + QStringLiteral("stick/") + kWorkspace + relative, bytes);
    }
    QByteArray computerFile(const QString& relative) const {
        return dir.read(scope + QStringLiteral("prog/") + kWorkspace + relative);
    }
    QByteArray backupFile(const QString& relative) const {
        return dir.read(scope + QStringLiteral("stick/") + kWorkspace + relative);
    }
    bool onComputerExists(const QString& relative) const {
        return dir.exists(scope + QStringLiteral("prog/") + kWorkspace + relative);
    }
    bool onBackupExists(const QString& relative) const {
        return dir.exists(scope + QStringLiteral("stick/") + kWorkspace + relative);
    }

    // The file must be open before setFileTime works; the ASSERTs, being in a void helper, abort
    // only this helper, not the calling test.
    static void setWritten(const QString& path, const QDateTime& when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // Files by the raw bytes of their path, for names that are not UTF-8.
    static void writeRaw(const QByteArray& path, const QByteArray& bytes) {
        const std::filesystem::path file(path.toStdString());
        // Parent folders are created first because the stream does not create them.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
    }
    static QByteArray readRaw(const QByteArray& path) {
        std::ifstream file(path.toStdString(), std::ios::binary);
        // Reads the whole file as bytes; an unopened stream yields empty bytes.
        return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
    }
    static std::size_t entryCount(const QByteArray& folder) {
        const std::filesystem::directory_iterator entries(folder.toStdString());
        // Counts links and folders alike; the iterator throws if `folder` does not exist.
        return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
    }
    // Both raw roots end in a slash, so a raw relative name can be appended to either.
    QByteArray rawComputer() const { return computer().toUtf8() + '/'; }
    QByteArray rawBackup() const { return base().toUtf8() + kWorkspace; }

    SyncResult runSync(QStringList* statusTexts = nullptr) {
        SyncListener listener;
        // With no list given, status texts are dropped.
        listener.status = [statusTexts](const QString& text) {
            if (statusTexts)
                statusTexts->append(text);
        };
        // A new engine per call, so a second runSync sees only what the first left on disk.
        return SyncEngine(computer(), base(), listener).run();
    }

    // QTemporaryDir cannot remove names that are not UTF-8.
    void TearDown() override { std::filesystem::remove_all(dir.path().toStdString()); }

    TempDir dir;
    // Prefixed to every path, so each case's prog/ and stick/ trees stay apart.
    QString scope; // a subfolder of `dir`, so that table cases each get their own trees
    ScriptedPrompter prompter;
};
