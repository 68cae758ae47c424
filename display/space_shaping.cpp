#include "display/space_shaping.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QtEndian>

#include <hb-ot.h>
#include <hb.h>

#include <memory>
#include <unordered_map>

namespace space_shaping {

namespace {

// ISO 15924 codes of the toolkit's scripts, four letters each in the order of QChar::Script: the
// script the toolkit hands the shaper for a run of text.
constexpr char kScriptCodes[] =
    "ZzzzZinhZyyyLatnGrekCyrlArmnHebrArabSyrcThaaDevaBengGuruGujrOryaTamlTeluKndaMlymSinhThaiLaoo"
    "TibtMymrGeorHangEthiCherCansOgamRunrKhmrMongHiraKanaBopoHaniYiiiItalGothDsrtTglgHanoBuhdTagb"
    "CoptLimbTaleLinbUgarShawOsmaCprtBraiBugiTaluGlagTfngSyloXpeoKharBaliXsuxPhnxPhagNkooSundLepc"
    "OlckVaiiSaurKaliRjngLyciCariLydiChamLanaTavtAvstEgypSamrLisuBamuJavaMteiArmiSarbPrtiPhliOrkh"
    "KthiBatkBrahMandCakmMercMeroPlrdShrdSoraTakrAghbBassDuplElbaGranHmngKhojLinaMahjManiMendModi"
    "MrooNarbNbatPalmPaucPermPhlpSiddSindTirhWaraAhomHluwHatrMultHungSgnwAdlmBhksMarcNewaOsgeTang"
    "GonmNshuSoyoZanbDogrGongRohgMakaMedfSogoSogdElymNandHmnpWchoChrsDiakKitsYeziCpmnOugrTnsaToto"
    "Vith";
static_assert(sizeof(kScriptCodes) == 4 * QChar::ScriptCount + 1);

hb_script_t hb_script_of(QChar::Script script)
{
    return hb_script_from_string(kScriptCodes + 4 * script, 4);
}

constexpr hb_tag_t kGsub = HB_OT_TAG_GSUB;
constexpr hb_tag_t kGpos = HB_OT_TAG_GPOS;

// Glyph property bits as the lookup flags name them; the shaper skips a glyph whose class bit
// the lookup's flag holds.
constexpr quint16 kIgnoreBaseGlyphs = 0x0002;
constexpr quint16 kIgnoreLigatures = 0x0004;
constexpr quint16 kIgnoreMarks = 0x0008;
constexpr quint16 kIgnoreFlags = kIgnoreBaseGlyphs | kIgnoreLigatures | kIgnoreMarks;
constexpr quint16 kUseMarkFilteringSet = 0x0010;
constexpr quint16 kMarkAttachmentType = 0xFF00;

// Big-endian fields of one font table. A read past its end gives 0 and leaves the reader failed,
// so a damaged table can only ever make the answer "may reach". So does reading far more than the
// table holds: offsets may point many records at the same bytes, and counts nest.
class Bytes
{
public:
    explicit Bytes(const QByteArray &data)
        : m_data(data)
        , m_budget(kReadsPerByte * data.size() + kBaseReads)
    { }
    quint16 u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_data.size() || --m_budget < 0) {
            m_ok = false;
            return 0;
        }
        return qFromBigEndian<quint16>(m_data.constData() + at);
    }
    quint32 u32(qsizetype at) const { return quint32(u16(at)) << 16 | u16(at + 2); }
    bool zero(qsizetype at, qsizetype size) const
    {
        m_budget -= size / 2;
        if (at < 0 || at + size > m_data.size() || m_budget < 0) {
            m_ok = false;
            return false;
        }
        for (qsizetype i = at; i < at + size; ++i) {
            if (m_data[i] != 0)
                return false;
        }
        return true;
    }
    bool ok() const { return m_ok; }

private:
    // Generous for real tables, which share coverage and class tables among their subtables and
    // cover glyph ranges of up to the whole font.
    static constexpr qsizetype kReadsPerByte = 64;
    static constexpr qsizetype kBaseReads = qsizetype(1) << 22;

    const QByteArray &m_data;
    mutable qsizetype m_budget;
    mutable bool m_ok = true;
};

// What a walk over one GSUB or GPOS lookup found beyond the glyph sets that HarfBuzz collects.
struct LookupWalk
{
    quint16 flag = 0;
    // The lookup may match across the space without holding it in its glyph sets: it skips the
    // space, or a class-based rule matches glyphs of no class, as the space may be.
    bool skips_space = false;
    bool understood = true;
    QList<quint16> nested;
    // For a lookup that only joins or kerns the space with given glyphs (ligatures, kerning
    // pairs by glyph), those glyphs; else HarfBuzz's glyph sets stand in for them.
    QList<quint16> partners;
    bool partners_exact = true;
};

// Reads the lookups of a GSUB or GPOS table for what HarfBuzz's glyph collection leaves out:
// the lookup flags, class 0 in class-based rules and kerning classes, and the lookups that
// contextual rules call.
class LookupReader
{
public:
    LookupReader(const QByteArray &table, bool gpos, quint16 space, quint16 space_props)
        : m_bytes(table)
        , m_gpos(gpos)
        , m_space(space)
        , m_space_props(space_props)
    { }

    LookupWalk walk(quint16 index) const
    {
        LookupWalk w;
        if (m_bytes.u16(0) != 1) {
            w.understood = false;
            return w;
        }
        const qsizetype list = m_bytes.u16(8);
        if (index >= m_bytes.u16(list)) {
            w.understood = false;
            return w;
        }
        const qsizetype lookup = list + m_bytes.u16(list + 2 + 2 * index);
        const quint16 type = m_bytes.u16(lookup);
        w.flag = m_bytes.u16(lookup + 2);
        const quint16 count = m_bytes.u16(lookup + 4);
        for (quint16 i = 0; i < count && w.understood && m_bytes.ok(); ++i) {
            qsizetype at = lookup + m_bytes.u16(lookup + 6 + 2 * i);
            quint16 real = type;
            if (type == (m_gpos ? 9 : 7)) {
                if (m_bytes.u16(at) != 1) {
                    w.understood = false;
                    break;
                }
                real = m_bytes.u16(at + 2);
                at += m_bytes.u32(at + 4);
            }
            subtable(at, real, w);
        }
        w.understood = w.understood && m_bytes.ok();
        return w;
    }

private:
    bool multi_glyph(quint16 type) const
    {
        return m_gpos ? (type == 2 || type == 3 || type == 7 || type == 8)
                      : (type == 4 || type == 5 || type == 6 || type == 8);
    }

    void subtable(qsizetype at, quint16 type, LookupWalk &w) const
    {
        if (multi_glyph(type) && (m_space_props & w.flag & kIgnoreFlags))
            w.skips_space = true;
        const quint16 format = m_bytes.u16(at);
        if (m_gpos && type == 2) {
            if (format == 1) {
                pair_glyphs(at, w);
            } else if (format == 2) {
                pair_classes(at, w);
                w.partners_exact = false;
            } else {
                w.understood = false;
            }
        } else if (!m_gpos && type == 4) {
            if (format == 1)
                ligatures(at, w);
            else
                w.understood = false;
        } else if (type == (m_gpos ? 7 : 5)) {
            context(at, format, false, w);
        } else if (type == (m_gpos ? 8 : 6)) {
            context(at, format, true, w);
        } else {
            w.partners_exact = false;
            // The rest match glyphs by coverage alone, all of which HarfBuzz collects.
            const bool known = m_gpos ? (type == 1 && (format == 1 || format == 2))
                    || (type >= 3 && type <= 6 && format == 1)
                                      : (type == 1 && (format == 1 || format == 2))
                    || ((type == 2 || type == 3 || type == 8) && format == 1);
            if (!known)
                w.understood = false;
        }
    }

    // The glyphs of a coverage table, in coverage order.
    QList<quint16> covered(qsizetype coverage) const
    {
        QList<quint16> glyphs;
        const quint16 format = m_bytes.u16(coverage);
        const quint16 count = m_bytes.u16(coverage + 2);
        for (quint16 i = 0; i < count && m_bytes.ok(); ++i) {
            if (format == 1) {
                glyphs.append(m_bytes.u16(coverage + 4 + 2 * i));
            } else if (format == 2) {
                const qsizetype range = coverage + 4 + 6 * i;
                for (quint32 g = m_bytes.u16(range); g <= m_bytes.u16(range + 2); ++g)
                    glyphs.append(quint16(g));
            } else {
                m_bytes.u16(-1);
            }
        }
        return glyphs;
    }

    // Ligatures: the other components of those that take the space.
    void ligatures(qsizetype at, LookupWalk &w) const
    {
        const QList<quint16> firsts = covered(at + m_bytes.u16(at + 2));
        const quint16 sets = m_bytes.u16(at + 4);
        for (quint16 s = 0; s < sets && s < firsts.size() && m_bytes.ok(); ++s) {
            const qsizetype set = at + m_bytes.u16(at + 6 + 2 * s);
            const quint16 count = m_bytes.u16(set);
            for (quint16 l = 0; l < count && m_bytes.ok(); ++l) {
                const qsizetype ligature = set + m_bytes.u16(set + 2 + 2 * l);
                QList<quint16> glyphs {firsts[s]};
                const quint16 components = m_bytes.u16(ligature + 2);
                for (quint16 c = 1; c < components && m_bytes.ok(); ++c)
                    glyphs.append(m_bytes.u16(ligature + 4 + 2 * (c - 1)));
                if (glyphs.contains(m_space))
                    w.partners += glyphs;
            }
        }
    }

    // Kerning pairs by glyph: the glyphs paired with the space.
    void pair_glyphs(qsizetype at, LookupWalk &w) const
    {
        const QList<quint16> firsts = covered(at + m_bytes.u16(at + 2));
        const int size1 = qPopulationCount(m_bytes.u16(at + 4)) * 2;
        const int size2 = qPopulationCount(m_bytes.u16(at + 6)) * 2;
        const quint16 sets = m_bytes.u16(at + 8);
        for (quint16 s = 0; s < sets && s < firsts.size() && m_bytes.ok(); ++s) {
            const qsizetype set = at + m_bytes.u16(at + 10 + 2 * s);
            const quint16 count = m_bytes.u16(set);
            for (quint16 p = 0; p < count && m_bytes.ok(); ++p) {
                const quint16 second = m_bytes.u16(set + 2 + qsizetype(p) * (2 + size1 + size2));
                if (firsts[s] == m_space || second == m_space)
                    w.partners += {firsts[s], second};
            }
        }
    }

    quint16 class_of(qsizetype class_def, quint16 glyph) const
    {
        if (class_def == 0)
            return 0;
        const quint16 format = m_bytes.u16(class_def);
        if (format == 1) {
            const quint16 start = m_bytes.u16(class_def + 2);
            const quint16 count = m_bytes.u16(class_def + 4);
            return glyph >= start && glyph - start < count
                ? m_bytes.u16(class_def + 6 + 2 * (glyph - start))
                : 0;
        }
        if (format == 2) {
            const quint16 ranges = m_bytes.u16(class_def + 2);
            for (quint16 i = 0; i < ranges && m_bytes.ok(); ++i) {
                const qsizetype range = class_def + 4 + 6 * i;
                if (glyph >= m_bytes.u16(range) && glyph <= m_bytes.u16(range + 2))
                    return m_bytes.u16(range + 4);
            }
            return 0;
        }
        m_bytes.u16(-1); // an unknown format fails the reader
        return 0;
    }

    // Kerning by classes: a second glyph of no class takes the values of class 0, which
    // HarfBuzz's collection leaves out.
    void pair_classes(qsizetype at, LookupWalk &w) const
    {
        const int size1 = qPopulationCount(m_bytes.u16(at + 4)) * 2;
        const int size2 = qPopulationCount(m_bytes.u16(at + 6)) * 2;
        const qsizetype class_def2 = m_bytes.u16(at + 10);
        if (class_of(class_def2 ? at + class_def2 : 0, m_space) != 0)
            return;
        const quint16 class1_count = m_bytes.u16(at + 12);
        const quint16 class2_count = m_bytes.u16(at + 14);
        const qsizetype record = size1 + size2;
        for (quint16 c1 = 0; c1 < class1_count && m_bytes.ok(); ++c1) {
            if (!m_bytes.zero(at + 16 + qsizetype(c1) * class2_count * record, record))
                w.skips_space = true;
        }
    }

    // Contextual and chained contextual rules: the lookups they call, and whether a class-based
    // rule asks for class 0 where the space has it.
    void context(qsizetype at, quint16 format, bool chained, LookupWalk &w) const
    {
        if (format == 3) {
            qsizetype p = at + 2;
            if (chained) {
                p += 2 + 2 * m_bytes.u16(p); // backtrack coverages
                p += 2 + 2 * m_bytes.u16(p); // input coverages
                p += 2 + 2 * m_bytes.u16(p); // lookahead coverages
                records(p + 2, m_bytes.u16(p), w);
            } else {
                const quint16 glyphs = m_bytes.u16(p);
                const quint16 count = m_bytes.u16(p + 2);
                records(p + 4 + 2 * glyphs, count, w);
            }
            return;
        }
        if (format != 1 && format != 2) {
            w.understood = false;
            return;
        }
        // Format 2 names the class definitions of the backtrack, input and lookahead; the
        // space's class in each tells whether a rule's class 0 there could be the space.
        bool zero_back = false;
        bool zero_input = false;
        bool zero_ahead = false;
        qsizetype sets = at + 4;
        if (format == 2) {
            const auto space_unclassed = [&](qsizetype field) {
                const quint16 offset = m_bytes.u16(field);
                return class_of(offset ? at + offset : 0, m_space) == 0;
            };
            if (chained) {
                zero_back = space_unclassed(at + 4);
                zero_input = space_unclassed(at + 6);
                zero_ahead = space_unclassed(at + 8);
                sets = at + 10;
            } else {
                zero_input = space_unclassed(at + 4);
                sets = at + 6;
            }
        }
        const quint16 set_count = m_bytes.u16(sets);
        for (quint16 s = 0; s < set_count && w.understood && m_bytes.ok(); ++s) {
            const quint16 set_offset = m_bytes.u16(sets + 2 + 2 * s);
            if (set_offset == 0)
                continue;
            const qsizetype set = at + set_offset;
            const quint16 rule_count = m_bytes.u16(set);
            for (quint16 r = 0; r < rule_count && m_bytes.ok(); ++r) {
                qsizetype p = set + m_bytes.u16(set + 2 + 2 * r);
                const auto sequence = [&](quint16 length, bool zero_matters) {
                    for (quint16 i = 0; zero_matters && format == 2 && i < length; ++i) {
                        if (m_bytes.u16(p + 2 * i) == 0)
                            w.skips_space = true;
                    }
                    p += 2 * length;
                };
                if (chained) {
                    const quint16 back = m_bytes.u16(p);
                    p += 2;
                    sequence(back, zero_back);
                    const quint16 input = m_bytes.u16(p);
                    p += 2;
                    sequence(input > 0 ? input - 1 : 0, zero_input);
                    const quint16 ahead = m_bytes.u16(p);
                    p += 2;
                    sequence(ahead, zero_ahead);
                    const quint16 count = m_bytes.u16(p);
                    records(p + 2, count, w);
                } else {
                    const quint16 input = m_bytes.u16(p);
                    const quint16 count = m_bytes.u16(p + 2);
                    p += 4;
                    sequence(input > 0 ? input - 1 : 0, zero_input);
                    records(p, count, w);
                }
            }
        }
    }

    void records(qsizetype at, quint16 count, LookupWalk &w) const
    {
        for (quint16 i = 0; i < count && m_bytes.ok(); ++i)
            w.nested.append(m_bytes.u16(at + 4 * i + 2));
    }

    Bytes m_bytes;
    bool m_gpos;
    quint16 m_space;
    quint16 m_space_props;
};

// The legacy 'kern' table, which the shaper applies when GPOS doesn't kern: true unless every
// subtable is a plain pair list without the space.
bool kern_table_reaches(const QByteArray &table, quint16 space)
{
    if (table.isEmpty())
        return false;
    const Bytes bytes(table);
    if (bytes.u16(0) != 0)
        return true; // Apple's version, with state machines
    const quint16 tables = bytes.u16(2);
    qsizetype at = 4;
    for (quint16 t = 0; t < tables; ++t) {
        const quint16 coverage = bytes.u16(at + 4);
        if ((coverage >> 8) != 0)
            return true;
        const quint16 pairs = bytes.u16(at + 6);
        for (quint16 i = 0; i < pairs && bytes.ok(); ++i) {
            const qsizetype pair = at + 14 + 6 * qsizetype(i);
            if (bytes.u16(pair) == space || bytes.u16(pair + 2) == space)
                return true;
        }
        if (!bytes.ok())
            return true;
        // The 16-bit length overflows in large tables; the pair count doesn't.
        at += 14 + 6 * qsizetype(pairs);
    }
    return !bytes.ok();
}

// The font's tables, copied once: the face reads them lazily, long after the toolkit's font
// engine that gave them may be gone.
struct Tables
{
    QHash<hb_tag_t, QByteArray> bytes;
};

hb_blob_t *table_blob(hb_face_t *, hb_tag_t tag, void *user_data)
{
    const auto *tables = static_cast<const Tables *>(user_data);
    const auto found = tables->bytes.constFind(tag);
    if (found == tables->bytes.constEnd() || found->isEmpty())
        return nullptr;
    auto *kept = new QByteArray(*found);
    return hb_blob_create(kept->constData(), static_cast<unsigned>(kept->size()),
        HB_MEMORY_MODE_READONLY, kept, [](void *data) { delete static_cast<QByteArray *>(data); });
}

QByteArray tag_name(hb_tag_t tag)
{
    char name[5] = {};
    hb_tag_to_string(tag, name);
    return QByteArray(name, 4);
}

struct SetDeleter
{
    void operator()(hb_set_t *set) const { hb_set_destroy(set); }
};
using Set = std::unique_ptr<hb_set_t, SetDeleter>;
Set new_set()
{
    return Set(hb_set_create());
}

struct FaceDeleter
{
    void operator()(hb_face_t *face) const { hb_face_destroy(face); }
};

class TableFacts final : public Facts
{
public:
    TableFacts(const QRawFont &font, QChar::Script script, bool kerning)
        : m_gsub_lookups(new_set())
        , m_marked(new_set())
        , m_safe(new_set())
    {
        m_reach = read(font, script, kerning);
    }

    Reach reach() const override { return m_reach; }

    bool takes_part(const QRawFont &font, QStringView word) const override
    {
        if (m_reach != Reach::SomeWords)
            return m_reach == Reach::Any;
        const auto known = m_words.constFind(word.toString());
        if (known != m_words.constEnd())
            return *known;
        const bool part = glyphs_take_part(font, word);
        // Words are many; the verdict only saves time, so the table may start afresh.
        if (m_words.size() > kMaxKeptWords)
            m_words.clear();
        m_words.insert(word.toString(), part);
        return part;
    }

private:
    static constexpr qsizetype kMaxKeptWords = 100000;

    Reach read(const QRawFont &font, QChar::Script script, bool kerning)
    {
        auto *tables = new Tables;
        for (const hb_tag_t tag : {kGsub, kGpos, HB_OT_TAG_GDEF, HB_TAG('c', 'm', 'a', 'p'),
                 HB_TAG('m', 'a', 'x', 'p'), HB_TAG('h', 'e', 'a', 'd')})
            tables->bytes.insert(tag, font.fontTable(tag_name(tag).constData()));
        m_face.reset(hb_face_create_for_tables(
            table_blob, tables, [](void *data) { delete static_cast<Tables *>(data); }));
        const QHash<hb_tag_t, QByteArray> &bytes = tables->bytes;
        if (bytes.value(HB_TAG('c', 'm', 'a', 'p')).isEmpty()
            || bytes.value(HB_TAG('m', 'a', 'x', 'p')).isEmpty())
            return Reach::Any;
        // Tables of other shapers (Apple's, Graphite) that HarfBuzz and the toolkit may use.
        for (const char *other : {"morx", "mort", "kerx", "trak", "Silf"}) {
            if (!font.fontTable(other).isEmpty())
                return Reach::Any;
        }

        const QList<quint32> space_glyphs = font.glyphIndexesForString(QStringLiteral(" "));
        if (space_glyphs.size() != 1 || space_glyphs.first() == 0 || space_glyphs.first() > 0xFFFF)
            return Reach::Any;
        const auto space = static_cast<quint16>(space_glyphs.first());
        {
            hb_font_t *hb_font = hb_font_create(m_face.get());
            hb_codepoint_t mapped = 0;
            const bool same = hb_font_get_nominal_glyph(hb_font, u' ', &mapped) && mapped == space;
            hb_font_destroy(hb_font);
            if (!same)
                return Reach::Any;
        }
        if (kern_table_reaches(font.fontTable("kern"), space))
            return Reach::Any;

        quint16 space_props = 0;
        if (hb_ot_layout_has_glyph_classes(m_face.get())) {
            switch (hb_ot_layout_get_glyph_class(m_face.get(), space)) {
            case HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED:
                break;
            case HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH:
                space_props = kIgnoreBaseGlyphs;
                break;
            default:
                return Reach::Any;
            }
        } else {
            // Without glyph classes the shaper takes a space for a base glyph.
            space_props = kIgnoreBaseGlyphs;
        }

        Set gpos_lookups = new_set();
        if (!collect_lookups(script, kerning, m_gsub_lookups.get(), gpos_lookups.get()))
            return Reach::Any;

        // Nothing may turn the space into another glyph.
        Set closure = new_set();
        hb_set_add(closure.get(), space);
        hb_ot_layout_lookups_substitute_closure(m_face.get(), m_gsub_lookups.get(), closure.get());
        if (hb_set_get_population(closure.get()) != 1)
            return Reach::Any;

        for (const bool gpos : {false, true}) {
            if (!lookups_allow_words(gpos ? bytes.value(kGpos) : bytes.value(kGsub), gpos, space,
                    space_props, gpos ? gpos_lookups.get() : m_gsub_lookups.get()))
                return Reach::Any;
        }
        return hb_set_is_empty(m_marked.get()) ? Reach::None : Reach::SomeWords;
    }

    // The lookups HarfBuzz applies to the script by default, as the toolkit shapes it (the kern
    // feature set, the others as the shaper chooses), in both directions and for the default
    // language and every language system the font has for the script.
    bool collect_lookups(QChar::Script script, bool kerning, hb_set_t *gsub, hb_set_t *gpos)
    {
        const hb_script_t hb_script = hb_script_of(script);
        QList<hb_language_t> languages {hb_language_get_default()};
        hb_tag_t script_tags[HB_OT_MAX_TAGS_PER_SCRIPT];
        unsigned script_count = HB_OT_MAX_TAGS_PER_SCRIPT;
        unsigned language_count = 0;
        hb_ot_tags_from_script_and_language(
            hb_script, HB_LANGUAGE_INVALID, &script_count, script_tags, &language_count, nullptr);
        for (const hb_tag_t table : {kGsub, kGpos}) {
            unsigned script_index = HB_OT_LAYOUT_NO_SCRIPT_INDEX;
            hb_ot_layout_table_select_script(
                m_face.get(), table, script_count, script_tags, &script_index, nullptr);
            if (script_index == HB_OT_LAYOUT_NO_SCRIPT_INDEX)
                continue;
            hb_tag_t tags[32];
            unsigned start = 0;
            unsigned count = 0;
            do {
                count = std::size(tags);
                hb_ot_layout_script_get_language_tags(
                    m_face.get(), table, script_index, start, &count, tags);
                for (unsigned i = 0; i < count; ++i) {
                    const hb_language_t language = hb_ot_tag_to_language(tags[i]);
                    if (!languages.contains(language))
                        languages.append(language);
                }
                start += count;
            } while (count == std::size(tags));
        }

        const hb_feature_t kern = {HB_TAG('k', 'e', 'r', 'n'), kerning ? 1u : 0u,
            HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
        const char *const shapers[] = {"ot", nullptr};
        for (const hb_direction_t direction : {HB_DIRECTION_LTR, HB_DIRECTION_RTL}) {
            for (const hb_language_t language : std::as_const(languages)) {
                hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
                props.direction = direction;
                props.script = hb_script;
                props.language = language;
                hb_shape_plan_t *plan =
                    hb_shape_plan_create_cached(m_face.get(), &props, &kern, 1, shapers);
                const bool ot = qstrcmp(hb_shape_plan_get_shaper(plan), "ot") == 0;
                if (ot) {
                    hb_ot_shape_plan_collect_lookups(plan, kGsub, gsub);
                    hb_ot_shape_plan_collect_lookups(plan, kGpos, gpos);
                }
                hb_shape_plan_destroy(plan);
                if (!ot)
                    return false;
            }
        }
        return true;
    }

    // Walks `lookups` and every lookup they call. False when one may reach across the space;
    // the glyphs of those that merely hold it go to m_marked.
    bool lookups_allow_words(
        const QByteArray &table, bool gpos, quint16 space, quint16 space_props, hb_set_t *lookups)
    {
        const hb_tag_t tag = gpos ? kGpos : kGsub;
        if (hb_set_is_empty(lookups))
            return true;
        if (table.isEmpty())
            return false;
        const LookupReader reader(table, gpos, space, space_props);
        QList<quint16> pending;
        for (hb_codepoint_t index = HB_SET_VALUE_INVALID; hb_set_next(lookups, &index);)
            pending.append(static_cast<quint16>(index));
        Set seen = new_set();
        Set before = new_set();
        Set input = new_set();
        Set after = new_set();
        Set output = new_set();
        while (!pending.isEmpty()) {
            const quint16 index = pending.takeLast();
            if (hb_set_has(seen.get(), index))
                continue;
            hb_set_add(seen.get(), index);
            const LookupWalk walk = reader.walk(index);
            if (!walk.understood || walk.skips_space)
                return false;
            pending.append(walk.nested);
            // Called lookups are applied too, and may pair a glyph with the space.
            if (!gpos)
                hb_set_add(lookups, index);
            for (hb_set_t *set : {before.get(), input.get(), after.get(), output.get()})
                hb_set_clear(set);
            hb_ot_layout_lookup_collect_glyphs(
                m_face.get(), tag, index, before.get(), input.get(), after.get(), output.get());
            if (hb_set_has(before.get(), space) || hb_set_has(after.get(), space)
                || hb_set_has(output.get(), space))
                return false;
            if (!hb_set_has(input.get(), space))
                continue;
            // A lookup that holds the space among its own glyphs reaches only words holding
            // others of them; unless it skips glyphs, which could bring the space next to
            // another space, or it holds nothing but the space.
            if (walk.flag & (kIgnoreFlags | kUseMarkFilteringSet | kMarkAttachmentType))
                return false;
            if (walk.partners_exact) {
                hb_set_clear(input.get());
                for (const quint16 glyph : walk.partners)
                    hb_set_add(input.get(), glyph);
            } else {
                hb_set_union(input.get(), before.get());
                hb_set_union(input.get(), after.get());
            }
            hb_set_del(input.get(), space);
            if (hb_set_is_empty(input.get()))
                return false;
            hb_set_union(m_marked.get(), input.get());
            m_positions_at_space = m_positions_at_space || gpos;
        }
        return true;
    }

    bool glyphs_take_part(const QRawFont &font, QStringView word) const
    {
        // Besides the word's own glyphs, those of its mirrored characters and of its canonical
        // forms, which the shaper may use in their place. What it composes beyond those makes
        // glyphs no substitution shows, and after substitution it hides default-ignorable
        // characters behind the space's glyph: such words count as taking part.
        QString chars = word.toString();
        for (const char32_t c : word.toUcs4()) {
            if (is_mark(c) || (m_positions_at_space && is_hidden(c)))
                return true;
            const char32_t mirrored = QChar::mirroredChar(c);
            if (mirrored != c)
                chars += QString::fromUcs4(&mirrored, 1);
        }
        const QString whole = word.toString();
        chars += whole.normalized(QString::NormalizationForm_D);
        chars += whole.normalized(QString::NormalizationForm_C);
        Set glyphs = new_set();
        for (const quint32 glyph : font.glyphIndexesForString(chars)) {
            if (glyph == 0)
                return true;
            hb_set_add(glyphs.get(), glyph);
        }
        if (hb_set_is_subset(glyphs.get(), m_safe.get()))
            return false;
        // The safe glyphs grow: a set whose substitutes miss the marked glyphs shows that any
        // word of its glyphs shapes alone.
        Set grown = new_set();
        hb_set_union(grown.get(), m_safe.get());
        hb_set_union(grown.get(), glyphs.get());
        if (!reaches_marked(grown.get())) {
            hb_set_set(m_safe.get(), grown.get());
            return false;
        }
        return reaches_marked(glyphs.get());
    }

    // Whether the glyphs, or any the script's substitutions can make of them, are marked.
    bool reaches_marked(const hb_set_t *glyphs) const
    {
        Set reach = new_set();
        hb_set_set(reach.get(), glyphs);
        hb_ot_layout_lookups_substitute_closure(m_face.get(), m_gsub_lookups.get(), reach.get());
        hb_set_intersect(reach.get(), m_marked.get());
        return !hb_set_is_empty(reach.get());
    }

    static bool is_mark(char32_t c)
    {
        const auto category = QChar::category(c);
        return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
    }

    // Format characters and the default-ignorable letters.
    static bool is_hidden(char32_t c)
    {
        return QChar::category(c) == QChar::Other_Format || c == 0x115F || c == 0x1160
            || c == 0x3164 || c == 0xFFA0;
    }

    std::unique_ptr<hb_face_t, FaceDeleter> m_face;
    Set m_gsub_lookups;
    Set m_marked;
    // Whether a positioning lookup holds the space, which then also sees hidden characters.
    bool m_positions_at_space = false;
    Reach m_reach = Reach::Any;
    mutable Set m_safe;
    mutable QHash<QString, bool> m_words;
};

} // namespace

QString identity(const QRawFont &font)
{
    return font.familyName() + u'\n' + font.styleName() + u'\n' + QString::number(font.weight())
        + u'\n' + QString::number(font.style()) + u'\n'
        + QString::fromLatin1(font.fontTable("head").toHex());
}

namespace {

std::unordered_map<std::string, std::unique_ptr<TableFacts>> &kept_facts()
{
    static std::unordered_map<std::string, std::unique_ptr<TableFacts>> kept;
    return kept;
}

} // namespace

const Facts &facts(const QRawFont &font, QChar::Script script, bool kerning)
{
    auto &kept = kept_facts();
    const std::string key =
        (identity(font) + u'\n' + QString::number(script) + u'\n' + QString::number(kerning))
            .toStdString();
    auto found = kept.find(key);
    if (found == kept.end())
        found = kept.emplace(key, std::make_unique<TableFacts>(font, script, kerning)).first;
    return *found->second;
}

void forget_facts()
{
    kept_facts().clear();
}

} // namespace space_shaping
