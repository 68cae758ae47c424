#pragma once

#include <QChar>
#include <QStringView>

class QRawFont;

// What a font's layout tables let the shaper do next to a space, read once per font file and
// script: whether the glyphs on one side of a space can change the glyphs or advances on the
// other, as kerning against the space or a ligature through it would.
namespace space_shaping {

enum class Reach {
    // Nothing the shaper applies to the script touches the space: words shape as they do alone.
    None,
    // Only lookups that hold the space among the glyphs they change do, so a word shapes as it
    // does alone unless it can take part in one of them (`Facts::takes_part`).
    SomeWords,
    // Shaping may reach across a space, or the tables could not be read for sure.
    Any,
};

class Facts
{
public:
    virtual ~Facts() = default;
    virtual Reach reach() const = 0;
    // Whether `word`, in `font` (the font these facts were read from), could take part in one
    // of the lookups that hold the space. Meaningful when reach() is SomeWords.
    virtual bool takes_part(const QRawFont &font, QStringView word) const = 0;
};

// The facts of `font` for text of `script`, shaped with kerning on or off. Kept for the life of
// the process, per font file (family, style and header) and script, for the GUI thread only.
const Facts &facts(const QRawFont &font, QChar::Script script, bool kerning);

// Drops every kept fact, which leaves the references facts() gave dangling. For the fuzzer, whose
// every input is another font file.
void forget_facts();

// What tells one font file from another: family, style and the font header.
QString identity(const QRawFont &font);

} // namespace space_shaping
