/*
 * Tests the conversion of script bytes to text and back, and the saving of those bytes by a user
 * who lacks write access to the folder. The conversion tests are table-driven: a _data method
 * fills rows and the method of the same name runs once per row. Bytes that are well-formed UTF-8
 * are expected to decode as such, and one ill-formed sequence turns the whole input over to
 * Windows-1252. The save test prepares a folder and its permissions, saves in a forked child, then
 * checks from the parent what the child reported and what is on disk.
 */
#include "app/script_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Script bytes to text and back. Away from Windows the ANSI code page is Windows-1252.
class TestScriptFile : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void decodeAnyBytes();
    void encode_data();
    void encode();
    void roundTripWithoutCarriageReturns();
    void saveInFolderTheUserMayNotWrite_data();
    void saveInFolderTheUserMayNotWrite();
};

namespace {
QString u(std::initializer_list<char32_t> codepoints)
{
    QString s;
    // Built unit by unit: QString::fromUcs4 would drop a leading U+FEFF.
    for (char32_t c : codepoints) {
        // Above U+FFFF one code point takes two units: 0x1F600 is appended as D83D, DE00.
        if (QChar::requiresSurrogates(c))
            s.append(QChar(QChar::highSurrogate(c))).append(QChar(QChar::lowSurrogate(c)));
        else
            s.append(QChar(static_cast<char16_t>(c)));
    }
    return s;
}
} // namespace

void TestScriptFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // UTF-8 that is well formed.
    QTest::newRow("utf-8 with LF") << QByteArray("one\ntwo\n") << QString("one\ntwo\n");
    QTest::newRow("utf-8 with CR LF") << QByteArray("one\r\ntwo\r\n") << QString("one\ntwo\n");
    QTest::newRow("utf-8 with lone CR") << QByteArray("one\rtwo\r") << QString("one\ntwo\n");
    // Read left to right: CR, CR LF, then LF, CR, then LF, LF. Each of the three groups gives two
    // breaks, because LF followed by CR is not a pair.
    QTest::newRow("mixed line ends, each one break")
        << QByteArray("a\r\r\nb\n\rc\n\n") << QString("a\n\nb\n\nc\n\n");
    QTest::newRow("utf-8 byte-order mark kept")
        << QByteArray("\xEF\xBB\xBFhi\r\n") << u({0xFEFF, 'h', 'i', '\n'});
    QTest::newRow("utf-8 byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << u({0xFEFF});
    QTest::newRow("two utf-8 byte-order marks both kept")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << u({0xFEFF, 0xFEFF, 'x'});
    QTest::newRow("multi-byte utf-8")
        << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF")
        << u({'c', 'a', 'f', 0xE9, ' ', 0x20AC, ' ', 0x1F600, ' ', 0x10FFFF});
    // The length is passed because the constructor would otherwise stop at the first NUL and test
    // only "a".
    QTest::newRow("NUL bytes kept") << QByteArray("a\0b\0", 4) << u({'a', 0, 'b', 0});
    QTest::newRow("empty file") << QByteArray() << QString();

    // Not UTF-8: the whole file is read as Windows-1252.
    QTest::newRow("single E9 is e acute") << QByteArray("caf\xE9") << u({'c', 'a', 'f', 0xE9});
    // 81 has no character in Windows-1252 and becomes U+FFFD, while 80, 93 and 94 become the euro
    // sign and the curly quotes. The replacement stays local to that one byte.
    QTest::newRow("undefined byte replaced, the rest 1252") << QByteArray(
        "\x81 \x80\x93x\x94\r\n\xE9") << u({0xFFFD, ' ', 0x20AC, 0x201C, 'x', 0x201D, '\n', 0xE9});
    // A NUL lies between the CR and the LF, so they are not a pair and give two breaks. Ten bytes
    // therefore stay ten characters.
    QTest::newRow("utf-16 with byte-order mark") << QByteArray(
        "\xFF\xFEH\0\r\0\n\0i\0", 10) << u({0xFF, 0xFE, 'H', 0, '\n', 0, '\n', 0, 'i', 0});
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << u({0xC0, 0xAF});
    // After E0 the second byte must be at least A0, so 80 makes the sequence ill-formed, although
    // it looks like three proper UTF-8 bytes.
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << u({0xE0, 0x20AC, 0xAF});
    // After F0 the second byte must be at least 90. Read as Windows-1252 instead, 8F is undefined,
    // hence the U+FFFD in the second place.
    QTest::newRow("overlong four bytes")
        << QByteArray("\xF0\x8F\xBF\xBF") << u({0xF0, 0xFFFD, 0xBF, 0xBF});
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << u({0xED, 0xA0, 0x20AC});
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << u({0xF4, 0xFFFD, 0x20AC, 0x20AC});
    QTest::newRow("stray continuation byte") << QByteArray("a\xA9") << u({'a', 0xA9});
    QTest::newRow("sequence cut short at the end")
        << QByteArray("ab\xE2\x82") << u({'a', 'b', 0xE2, 0x201A});
    // The CR cannot continue the sequence that E2 82 began, and it must not be swallowed by it:
    // the line end still has to come out as one LF.
    QTest::newRow("sequence cut short by a line end")
        << QByteArray("\xE2\x82\r\n") << u({0xE2, 0x201A, '\n'});
}

void TestScriptFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    QCOMPARE(decode_script(bytes), text);
}

void TestScriptFile::decodeAnyBytes()
{
    // Binary files: whatever the bytes, the text holds no CR and never grows past one character
    // per byte.
    QRandomGenerator rng(1234);
    // The constant seed makes every run try the same inputs, so a failure can be repeated.
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 63, so empty input occurs too.
        QByteArray bytes(rng.bounded(64), Qt::Uninitialized);
        for (char &c : bytes) {
            // Mostly high bytes and line ends, where the faults would be.
            const quint32 r = rng.bounded(8);
            // One value in eight gives CR and one gives LF; the other six give a byte from 80 to
            // FF.
            c = static_cast<char>(r == 0 ? '\r' : r == 1 ? '\n' : 0x80 | rng.bounded(0x80));
        }
        const QString text = decode_script(bytes);
        // The bytes are reported in hex, since they are mostly unprintable.
        QVERIFY2(!text.contains(u'\r'), bytes.toHex().constData());
        QVERIFY2(text.size() <= bytes.size(), bytes.toHex().constData());
    }
}

void TestScriptFile::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("each LF written as CR LF")
        << QString("one\n\ntwo\n") << QByteArray("one\r\n\r\ntwo\r\n");
    QTest::newRow("lone CR left as it is") << QString("a\rb") << QByteArray("a\rb");
    // The LF gets a CR of its own whatever stands before it. Decoding the result gives two breaks,
    // so text that holds a CR does not survive a round trip.
    QTest::newRow("CR before LF left as it is") << QString("a\r\nb") << QByteArray("a\r\r\nb");
    QTest::newRow("utf-8 without byte-order mark")
        << u({0xE9, 0x20AC, 0x1F600}) << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    QTest::newRow("a read byte-order mark goes back")
        << u({0xFEFF, 'x'}) << QByteArray("\xEF\xBB\xBFx");
    QTest::newRow("NUL kept") << u({'a', 0, 'b'}) << QByteArray("a\0b", 3);
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestScriptFile::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(encode_script(text), bytes);
}

void TestScriptFile::roundTripWithoutCarriageReturns()
{
    const QString text = u({0xFEFF, 'A', '\n', 0xE9, '\n', '\n', 0x1F600, 0});
    QCOMPARE(decode_script(encode_script(text)), text);
    // The text has three LFs, written as three CR LF pairs. Windows-1252 gives one character per
    // byte except that each pair shrinks to one: 17 bytes become 14 characters.
    QCOMPARE(decode_script_ansi(encode_script(text)).size(), encode_script(text).size() - 3);
}

namespace {
// The unprivileged user and group of Debian and most other systems.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// When ran is false the save was not reported properly, and an empty reason then says nothing
// about success.
struct ChildSave
{
    bool ran = false;
    std::optional<QString> reason; // why the save failed, empty when it succeeded
};

// Saves as a user who may not write what the caller may. Root may write anywhere, so the child
// that saves drops to the unprivileged user and group first; anyone else is such a user already.
ChildSave save_as_plain_user(const QString &path, const QByteArray &bytes)
{
    int report[2];
    if (pipe(report) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        close(report[0]);
        // Groups go before the user: once the user ID is dropped, the process no longer has the
        // right to change its groups.
        if (geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, kNoGroup) != 0
                || setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(2);
        const std::optional<QString> reason = save_script_file(path, bytes);
        // The first byte tells success from failure, so a failure with an empty reason is still
        // seen as one.
        const QByteArray message = reason ? "F" + reason->toUtf8() : QByteArray("S");
        // _exit leaves at once, without the exit handlers and buffered output inherited from the
        // parent. Returning instead would run the test's destructors in the child and remove the
        // folder under the parent.
        _exit(write(report[1], message.constData(), message.size()) == message.size() ? 0 : 3);
    }
    // The parent's copy of the write end must be closed first, or the loop below would never see
    // the end of the pipe.
    close(report[1]);
    QByteArray message;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    close(report[0]);
    int status = 0;
    // Exit codes 2 and 3, a crash and an empty message all end up as a save that did not run.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || message.isEmpty())
        return {};
    if (message.startsWith('S'))
        return {true, std::nullopt};
    return {true, QString::fromUtf8(message.mid(1))};
}

// An unopenable file gives the same empty result as an empty one, so the caller checks existence
// separately.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void TestScriptFile::saveInFolderTheUserMayNotWrite_data()
{
    QTest::addColumn<bool>("file_exists");
    QTest::addColumn<bool>("file_writable");
    QTest::addColumn<QString>("reason"); // part of the reason a failure gives

    // No copy can be made beside the file, so a file written in place is the plain write's.
    QTest::newRow("writable file written in place") << true << true << QString();
    QTest::newRow("read-only file kept") << true << false << QStringLiteral("not writable");
    QTest::newRow("new file not made")
        << false << false << QString::fromLocal8Bit(std::strerror(EACCES));
}

void TestScriptFile::saveInFolderTheUserMayNotWrite()
{
    QFETCH(bool, file_exists);
    QFETCH(bool, file_writable);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The unprivileged user must reach the folder, not write it.
    QCOMPARE(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/script.txt");
    const QByteArray old("The old script, longer than the new one, so that a tail would show.\r\n");
    if (file_exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        f.close();
        // The mode is set explicitly because the one given at creation depends on the umask.
        QCOMPARE(chmod(QFile::encodeName(path).constData(), file_writable ? 0666 : 0444), 0);
    }
    // The folder is locked only after the script is in place; without root rights the file could
    // not be created afterwards.
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // Declared after dir, so it runs before dir's destructor, which needs write access to the
    // folder to delete what is in it.
    const auto writable_again =
        qScopeGuard([&] { chmod(QFile::encodeName(folder).constData(), 0755); });

    const QByteArray bytes = encode_script(QStringLiteral("New\ntext"));
    const ChildSave save = save_as_plain_user(path, bytes);

    QVERIFY(save.ran);
    if (file_writable) {
        QVERIFY2(!save.reason, qPrintable(save.reason.value_or(QString())));
        QCOMPARE(contents(path), bytes);
    } else {
        QVERIFY(save.reason);
        QVERIFY2(save.reason->contains(reason), qPrintable(*save.reason));
        // Comparing the full old bytes also catches a save that truncated the file before failing.
        QCOMPARE(contents(path), file_exists ? old : QByteArray());
        QCOMPARE(QFile::exists(path), file_exists);
    }
    // Nothing else was left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        file_exists ? QStringList(QStringLiteral("script.txt")) : QStringList());
}

QTEST_APPLESS_MAIN(TestScriptFile)
#include "tst_script_file.moc"
