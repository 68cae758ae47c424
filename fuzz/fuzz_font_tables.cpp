// The space-shaping facts read GSUB, GPOS, GDEF and kern tables of any installed font. The first
// bytes of an input choose the base font, kerning and the words; the rest holds the four tables,
// each as a 32-bit big-endian length and its bytes (length 0: no such table), which are spliced
// into the base font in place of its own. Checked: no crash, hang or runaway memory; and where the
// facts say words shape alone, HarfBuzz shapes two words joined by a space to the advance of the
// words and the space shaped apart.
#include "display/space_shaping.h"
#include "fuzz/fuzz_gui.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QtEndian>

#include <hb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr size_t kHeaderSize = 3;
constexpr int kBaseKerning = 0x01;
constexpr int kBaseChoice = 0x02;
constexpr qreal kPixelSize = 16;
constexpr int kWordPairs = 6;
constexpr int kMaxWordLength = 4;
constexpr std::array kSplicedTags = {"GSUB", "GPOS", "GDEF", "kern"};
constexpr std::array kScripts = {QChar::Script_Latin, QChar::Script_Arabic, QChar::Script_Hebrew};
// Where the head table keeps the date of its last change.
constexpr qsizetype kHeadModified = 28;

struct BaseFont
{
    std::map<QByteArray, QByteArray> tables;
    QList<char32_t> chars;
};

template <typename T> void append_big_endian(QByteArray &out, T value)
{
    const T big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), sizeof big);
}

BaseFont read_base(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the base font %s\n", qPrintable(path));
        std::abort();
    }
    const QByteArray data = file.readAll();
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    BaseFont base;
    const int count = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < count; ++i) {
        const uchar *record = bytes + 12 + 16 * i;
        base.tables[QByteArray(reinterpret_cast<const char *>(record), 4)] =
            data.mid(qFromBigEndian<quint32>(record + 8), qFromBigEndian<quint32>(record + 12));
    }
    const QRawFont raw(data, kPixelSize);
    for (char32_t c = 0x21; c < 0x3000; ++c) {
        if (raw.supportsCharacter(c))
            base.chars.append(c);
    }
    return base;
}

const std::array<BaseFont, 2> &base_fonts()
{
    static const std::array<BaseFont, 2> fonts = {
        read_base(QStringLiteral(":/WrapTestSpaceLigature.ttf")),
        read_base(QStringLiteral(":/WrapTestArabicPercent.ttf")),
    };
    return fonts;
}

// A font file of the base's tables and the given ones, its table directory rebuilt (checksums
// left 0) and `serial` written into its head so that no cache takes it for an earlier one.
QByteArray splice(
    const BaseFont &base, const std::map<QByteArray, QByteArray> &spliced, quint64 serial)
{
    std::map<QByteArray, QByteArray> tables = base.tables;
    for (const char *tag : kSplicedTags)
        tables.erase(tag);
    for (const auto &[tag, bytes] : spliced)
        tables[tag] = bytes;
    QByteArray &head = tables["head"];
    for (int i = 0; i < 8; ++i)
        head[kHeadModified + i] = char(serial >> (56 - 8 * i) & 0xFF);

    const auto count = quint32(tables.size());
    quint32 power = 1;
    quint32 log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    append_big_endian(out, quint32(0x00010000));
    append_big_endian(out, quint16(count));
    append_big_endian(out, quint16(power * 16));
    append_big_endian(out, quint16(log));
    append_big_endian(out, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * count;
    for (const auto &[tag, bytes] : tables) {
        out.append(tag);
        append_big_endian(out, quint32(0));
        append_big_endian(out, quint32(offset));
        append_big_endian(out, quint32(bytes.size()));
        offset += quint32(bytes.size() + 3) & ~3u;
    }
    for (const auto &[tag, bytes] : tables) {
        out.append(bytes);
        out.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
    }
    return out;
}

struct HbFont
{
    explicit HbFont(const QByteArray &data)
    {
        hb_blob_t *blob = hb_blob_create(
            data.constData(), unsigned(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t *face = hb_face_create(blob, 0);
        font = hb_font_create(face);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    ~HbFont() { hb_font_destroy(font); }
    HbFont(const HbFont &) = delete;
    HbFont &operator=(const HbFont &) = delete;
    hb_font_t *font = nullptr;
};

// The advance HarfBuzz gives `text` as the toolkit would shape it: the script, its direction and
// the default language set, kerning as asked.
qint64 advance(const HbFont &font, const QString &text, QChar::Script script, bool kerning)
{
    static constexpr char kCodes[][5] = {"Latn", "Arab", "Hebr"};
    const auto which = std::find(kScripts.begin(), kScripts.end(), script) - kScripts.begin();
    const hb_script_t hb_script = hb_script_from_string(kCodes[which], 4);
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()),
        0, int(text.size()));
    hb_buffer_set_script(buffer, hb_script);
    hb_buffer_set_direction(buffer, hb_script_get_horizontal_direction(hb_script));
    hb_buffer_set_language(buffer, hb_language_get_default());
    const hb_feature_t kern = {HB_TAG('k', 'e', 'r', 'n'), kerning ? 1u : 0u,
        HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(font.font, buffer, &kern, 1);
    unsigned count = 0;
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer, &count);
    qint64 sum = 0;
    for (unsigned i = 0; i < count; ++i)
        sum += positions[i].x_advance;
    hb_buffer_destroy(buffer);
    return sum;
}

[[noreturn]] void fail(const char *what, QChar::Script script, bool kerning, const QString &text)
{
    std::fprintf(stderr, "font tables (script %d, kerning %d): %s\n  %s\n", int(script),
        int(kerning), what, qPrintable(text.toUtf8().toPercentEncoding(" ")));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    start_gui_application("fuzz_font_tables");
    base_fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const bool kerning = data[0] & kBaseKerning;
    const BaseFont &base = base_fonts()[(data[0] & kBaseChoice) ? 1 : 0];
    quint32 words_seed = quint32(data[1]) << 8 | data[2];

    std::map<QByteArray, QByteArray> spliced;
    size_t at = kHeaderSize;
    for (const char *tag : kSplicedTags) {
        if (size - at < 4)
            break;
        const size_t length = std::min<size_t>(qFromBigEndian<quint32>(data + at), size - at - 4);
        at += 4;
        if (length > 0)
            spliced[tag] = QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;
    }

    static quint64 serial = 0;
    const QByteArray file = splice(base, spliced, ++serial);
    // Every input is a new font; the facts of earlier ones would only pile up.
    space_shaping::forget_facts();
    const QRawFont raw(file, kPixelSize);
    if (!raw.isValid())
        return 0;
    const HbFont hb(file);

    // Words of the font's own characters, a few per input.
    const auto next_char = [&] {
        words_seed = words_seed * 1103515245u + 12345u;
        return base.chars[qsizetype(words_seed >> 16) % base.chars.size()];
    };
    const auto next_word = [&] {
        QString word;
        const int length = 1 + int(words_seed >> 8) % kMaxWordLength;
        for (int i = 0; i < length; ++i) {
            const char32_t c = next_char();
            word += QString::fromUcs4(&c, 1);
        }
        return word;
    };
    QList<std::pair<QString, QString>> pairs;
    for (int i = 0; i < kWordPairs; ++i) {
        QString first = next_word();
        pairs.append({first, next_word()});
    }

    for (const QChar::Script script : kScripts) {
        const space_shaping::Facts &facts = space_shaping::facts(raw, script, kerning);
        const space_shaping::Reach reach = facts.reach();
        if (reach == space_shaping::Reach::Any)
            continue;
        const qint64 space = advance(hb, QStringLiteral(" "), script, kerning);
        for (const auto &[first, second] : std::as_const(pairs)) {
            const bool alone = reach == space_shaping::Reach::None
                || (!facts.takes_part(raw, first) && !facts.takes_part(raw, second));
            if (!alone)
                continue;
            const QString joined = first + u' ' + second;
            if (advance(hb, joined, script, kerning)
                != advance(hb, first, script, kerning) + space
                    + advance(hb, second, script, kerning))
                fail(reach == space_shaping::Reach::None ? "reach None, yet the space shapes"
                                                         : "words that take no part shape",
                    script, kerning, joined);
        }
    }
    return 0;
}
