// Times what the prompt costs per playback tick, per text size step and per script load, at
// script lengths from a paragraph to a long speech, and the loads and size steps of Arabic and
// Hebrew speeches, with the full-screen window open on a 1920 x 1080 offscreen screen. Prints one
// line per case and exits non-zero when a target is missed.

#include "app/main_window.h"
#include "display/full_prompt.h"
#include "display/paths.h"
#include "display/prompt_layout.h"
#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/stage_geometry.h"
#include "display/teleprompter_stage.h"
#include "display/word_wrap.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// Builds repeatable prose, drives a real main window and its full-screen copy through loads, ticks
// and text size steps, and times each operation together with the paint it causes. At each prose
// length the loads come first and leave their script in place for the ticks, the ticks with added
// wraps and the size steps that follow. Medians go into a table keyed by case name and word count,
// and the targets are checked against it after the last case. A paint counter on the three views
// turns an operation that drew too little into a failure, and such failures are counted while the
// run goes on.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kTicks = 300;
// Few, since each of these ticks wraps the whole script five times over; an odd count makes the
// median one measured value.
constexpr int kFreshTicks = 3;
// Gives the sizes 47 to 66, one above the usual 46 up to twenty above it.
constexpr int kSizeSteps = 20;
constexpr int kLoads = 7;
// Wraps that a tick computing every layout afresh makes: the prompt's scroll range in scroll()
// and in the scrub sync, the prompt's paint, the reflection's paint, the full-screen paint.
constexpr int kPromptWrapsPerTick = 3;

// Targets.
constexpr double kFlatTickRatio = 1.3;
// A lower bound, unlike the other targets: the tick with fresh wraps must take at least this many
// times as long as the ordinary one at 100000 words.
constexpr double kMinFreshRatio = 50;
// 16 ms, about one frame at 60 Hz, checked at 10000 words.
constexpr double kMaxSizeStepUs = 16000;
// Half a second, checked at 100000 words.
constexpr double kMaxLoadUs = 500000;
// Relative to the tick at 100 words, not to a fixed time, so the target holds on slow and fast
// machines alike.
constexpr double kLongLineTickRatio = 3;
// Relative to the English figure for the same operation at the same word count.
constexpr double kMaxOtherScriptRatio = 3;

// One line of a million characters without a space, as from a file opened by mistake.
constexpr int kLongLineLength = 1000000;

// Words are picked by index, so adding, removing or reordering entries changes every generated
// script and makes the figures incomparable with earlier runs. No entry may be empty, since a
// sentence's first word has its first character replaced.
const char *const kWords[] = {"the", "people", "of", "this", "country", "have", "always", "known",
    "that", "hard", "work", "and", "family", "matter", "more", "than", "anything", "else", "we",
    "will", "build", "a", "better", "future", "together", "for", "our", "children", "today",
    "tomorrow", "every", "day", "is", "new", "chance", "to", "make", "difference", "in", "town",
    "where", "I", "grew", "up", "my", "mother", "taught", "me", "never", "give", "when", "things",
    "get", "difficult", "you", "believe", "can", "change", "world", "one", "step", "at", "time",
    "friends", "neighbours", "teachers", "nurses", "workers", "all", "deserve", "respect", "listen",
    "each", "other", "speak", "with", "honesty", "courage", "hope", "story", "about", "how",
    "small", "acts", "kindness", "grow", "into", "something", "much", "larger", "ourselves",
    "thank", "coming", "here", "tonight", "let", "us", "remember", "those", "who", "came", "before",
    "them", "keep", "promise", "alive", "long", "after", "lights", "go", "out", "morning", "comes",
    "again", "brighter"};

// Prose in the right-to-left scripts people prompt in, of real words and the same shape as the
// English: their loads and text size steps must cost about what English costs.
const char *const kArabicWords[] = {"في", "من", "على", "إلى", "أن", "هذا", "هذه", "التي", "الذي",
    "كان", "مع", "عن", "كل", "بين", "قد", "لا", "ما", "هو", "هي", "نحن", "أنا", "الناس", "البلد",
    "العمل", "الأسرة", "المستقبل", "معا", "أطفالنا", "اليوم", "غدا", "يوم", "جديد", "فرصة", "نصنع",
    "الفرق", "المدينة", "حيث", "نشأت", "أمي", "علمتني", "ألا", "أستسلم", "عندما", "تصبح", "الأمور",
    "صعبة", "نؤمن", "يمكننا", "نغير", "العالم", "خطوة", "واحدة", "وقت", "الأصدقاء", "الجيران",
    "المعلمون", "الممرضات", "العمال", "جميعا", "يستحقون", "الاحترام", "نستمع", "بعضنا", "نتكلم",
    "بصدق", "شجاعة", "أمل", "قصة", "كيف", "الأعمال", "الصغيرة", "اللطف", "تنمو", "شيء", "أكبر",
    "أنفسنا", "شكرا", "لحضوركم", "الليلة", "لنتذكر", "أولئك", "الذين", "جاؤوا", "قبلنا", "نحافظ",
    "الوعد", "حيا", "طويلا", "بعد", "انطفاء", "الأضواء", "الصباح", "يأتي", "مرة", "أخرى", "أكثر",
    "إشراقا", "الشعب", "دائما", "يعرف"};
const char *const kHebrewWords[] = {"העם", "של", "המדינה", "הזאת", "תמיד", "ידע", "כי", "עבודה",
    "קשה", "ומשפחה", "חשובות", "יותר", "מכל", "דבר", "אחר", "אנחנו", "נבנה", "עתיד", "טוב", "ביחד",
    "בשביל", "ילדינו", "היום", "מחר", "כל", "יום", "הוא", "הזדמנות", "חדשה", "לעשות", "הבדל",
    "בעיר", "שבה", "גדלתי", "אמי", "לימדה", "אותי", "לעולם", "לא", "לוותר", "כאשר", "הדברים",
    "נעשים", "קשים", "אתם", "מאמינים", "שאפשר", "לשנות", "את", "העולם", "צעד", "אחד", "בכל", "פעם",
    "חברים", "שכנים", "מורים", "אחיות", "עובדים", "כולם", "ראויים", "לכבוד", "להקשיב", "זה", "לזה",
    "לדבר", "ביושר", "אומץ", "ותקווה", "סיפור", "על", "איך", "מעשים", "קטנים", "חסד", "צומחים",
    "למשהו", "גדול", "מאיתנו", "תודה", "שבאתם", "הערב", "בואו", "נזכור", "אלה", "שבאו", "לפנינו",
    "נשמור", "ההבטחה", "בחיים", "הרבה", "אחרי", "שהאורות", "כבים", "והבוקר", "מגיע", "שוב", "בהיר"};

// What prose_in needs to write in one language. The suffix ends the case names, as in load_ar, and
// the final checks rebuild those names from it. The word list must not be empty, because its size
// is the divisor when a word is picked.
struct Language
{
    const char *suffix;
    QStringList words;
    QString comma;
};

// Takes the array by reference, so its length is part of the type and the loop can range over it;
// a plain pointer would not compile here.
template <typename Words> QStringList word_list(const Words &words)
{
    QStringList l;
    for (const char *word : words)
        l.append(QString::fromUtf8(word));
    return l;
}

QList<Language> other_languages()
{
    return {{"ar", word_list(kArabicWords), QStringLiteral("\u060C")},
        {"he", word_list(kHebrewWords), QStringLiteral(",")}};
}

// Prose of exactly `words` of `language`'s words, the same every run: sentences of common words,
// paragraphs of a few sentences split by blank lines.
QString prose_in(const Language &language, int words)
{
    // A fixed seed and a private generator keep the text the same on every run and platform, which
    // a library generator seeded elsewhere would not promise.
    quint32 state = 12345;
    // A linear congruential step whose unsigned arithmetic wraps at 32 bits by definition. The low
    // eight bits are dropped because they repeat in short cycles. The result lies in 0 to bound -
    // 1, so bound must not be 0. The first call turns 12345 into 87628868, which shifts to 342300;
    // 342300 % 4 is 0, so the first paragraph has three sentences.
    const auto next = [&state](quint32 bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    QString s;
    int n = 0;
    while (n < words) {
        // Three to six sentences a paragraph, and below six to eighteen words a sentence. Both
        // inner loops also stop at the word total, so the last paragraph may be cut short but the
        // count is exact.
        const int sentences = 3 + int(next(4));
        for (int k = 0; k < sentences && n < words; ++k) {
            const int length = 6 + int(next(13));
            for (int i = 0; i < length && n < words; ++i, ++n) {
                QString word = language.words.at(int(next(quint32(language.words.size()))));
                // Changes nothing in Arabic and Hebrew, whose letters have no case.
                if (i == 0)
                    word[0] = word[0].toUpper();
                s += word;
                // n still counts the words before this one, so n == words - 1 marks the last word
                // of the text. It gets a full stop even when its sentence was planned longer.
                const bool last = i == length - 1 || n == words - 1;
                if (last)
                    s += u'.';
                else if (next(9) == 0)
                    s += language.comma;
                // No space follows the last word of a paragraph or of the text, so none stands
                // before a blank line or at the end.
                if (!(last && (k == sentences - 1 || n == words - 1)))
                    s += u' ';
            }
        }
        // Only between paragraphs: the text ends on its full stop, and time_loads can append to
        // its last line.
        if (n < words)
            s += QStringLiteral("\n\n");
    }
    return s;
}

// English prose.
QString prose(int words)
{
    // Static, so the word list is converted once, on the first call.
    static const Language english {"en", word_list(kWords), QStringLiteral(",")};
    return prose_in(english, words);
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the mean of
// the two middle values: 1, 2, 3, 4 gives 2.5. A few slow outliers hardly move it, unlike a mean.
// The vector must not be empty, or the index mid - 1 would wrap around.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Wall-clock time of one call in microseconds, with the fraction kept, since short ticks would
// lose precision in whole units.
double elapsed_us(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1000.0;
}

// Counts the paints a widget really receives, so that a case which paints nothing is caught.
class PaintCounter : public QObject
{
public:
    std::map<QObject *, int> paints;
    // A widget must be watched before it is passed to all_painted(), whose lookup throws for one
    // that is not in the map.
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        paints[w] = 0;
    }
    void reset()
    {
        for (auto &entry : paints)
            entry.second = 0;
    }
    // True when each listed widget has had at least one paint since the last reset(); how many it
    // had does not matter.
    bool all_painted(std::initializer_list<QWidget *> widgets) const
    {
        return std::all_of(
            widgets.begin(), widgets.end(), [this](QWidget *w) { return paints.at(w) > 0; });
    }

protected:
    // Counts the event and lets it go on: the base class returns false, so the widget still paints
    // itself. Returning true would swallow the paint and leave nothing to time.
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto it = paints.find(obj);
            if (it != paints.end())
                ++it->second;
        }
        return QObject::eventFilter(obj, event);
    }
};

// Handles the repaint requests the operation posted, which paints the widgets there and then.
void paint_now()
{
    // Each timed operation calls this within its timing. A repaint request only queues the paint,
    // so without this call the cost of drawing would fall outside the figure.
    QCoreApplication::processEvents();
}

// Waits up to five seconds in slices of about 20 ms. The window handle is null until the native
// window exists, so it is tested first. The state is read once more after the loop, so an exposure
// that comes with the last slice still counts.
bool wait_exposed(QWidget &w)
{
    QElapsedTimer t;
    t.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.windowHandle() && w.windowHandle()->isExposed();
}

// Collects failures instead of stopping at the first, so that one run shows every target missed;
// main() turns the count into the exit status.
struct Failures
{
    int count = 0;
    void fail(const QString &message)
    {
        std::printf("FAIL %s\n", qPrintable(message));
        std::fflush(stdout);
        ++count;
    }
};

// Prints whole microseconds, while the targets are compared with the unrounded values. The flush
// keeps the lines already earned if a later case crashes.
void report(const char *name, int words, double us)
{
    std::printf("%s words=%d median_us=%.0f\n", name, words, us);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform with one screen of the size a full-screen prompt usually gets.
    QTemporaryDir config_dir;
    // The folder is declared before the application object and so outlives it; it is removed with
    // its file when main() returns.
    const QString config = config_dir.filePath(QStringLiteral("screens.json"));
    {
        QFile f(config);
        // Status 2 sets a failed preparation apart from a missed target, which gives 1.
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        // A device pixel ratio of 1 makes logical and device pixels the same, so the views paint
        // exactly the stated number of pixels. The enclosing block closes the file, which writes
        // it out before the platform plug-in reads it.
        f.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, "
                               "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                               "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                    .arg(kScreenWidth)
                    .arg(kScreenHeight)
                    .toUtf8());
    }
    // Must come before the QApplication is made, since its constructor picks and loads the
    // platform plug-in. It replaces any platform set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    // Needs the application object for its folder, and comes before the main window is made, the
    // order that the program's own start-up keeps between asset root and window.
    set_asset_root(QCoreApplication::applicationDirPath());

    Failures failures;
    Main w;
    w.show();
    // A window that is not exposed gets no paints, so every figure after this would be
    // meaningless; the run ends here.
    if (!wait_exposed(w)) {
        failures.fail(QStringLiteral("the main window was never exposed"));
        return 1;
    }
    w.fullscreen();
    if (!w.full || !wait_exposed(*w.full)) {
        failures.fail(QStringLiteral("no full-screen window"));
        return 1;
    }
    // Lets pending resizes and first paints finish, so that the size check below sees the final
    // layout and the first load does not pay for them.
    paint_now();
    // A wrong size changes the wrap width and the painted area, so the figures could not be held
    // against the targets. The failure is recorded and the cases still run.
    if (w.full->v->size() != QSize(kScreenWidth, kScreenHeight)) {
        failures.fail(QStringLiteral("full-screen view is %1 x %2, not %3 x %4")
                          .arg(w.full->v->width())
                          .arg(w.full->v->height())
                          .arg(kScreenWidth)
                          .arg(kScreenHeight));
    }

    // These three pointers are used to the end of main(). The full-screen window destroys itself
    // when it closes, so no case may close it.
    PromptView *prompt = w.stage->prompt;
    ReflectionView *reflection = w.stage->reflection;
    PromptView *full = w.full->v;
    PaintCounter counter;
    counter.watch(prompt);
    counter.watch(reflection);
    counter.watch(full);

    // Called after each timed operation, outside the timing. It clears the counts, so each
    // operation is judged by its own paints and cannot pass on those of the one before.
    const auto check_painted = [&](const char *name, int words,
                                   std::initializer_list<QWidget *> widgets) {
        if (!counter.all_painted(widgets))
            failures.fail(QStringLiteral("%1 words=%2 did not paint every view")
                              .arg(QLatin1String(name))
                              .arg(words));
        counter.reset();
    };

    // Case name, then word count, then median in microseconds. The subscript makes a 0 for a key
    // that was never stored, and a 0 would pass every upper limit, so the names used in the checks
    // must match the stored ones exactly.
    std::map<QString, std::map<int, double>> results;

    // Loads of a script the views have never seen, each with the paint it causes; the script
    // stays loaded.
    const auto time_loads = [&](const char *name, int words, const QString &script) {
        std::vector<double> loads;
        for (int i = 0; i < kLoads; ++i) {
            // The endings 0. to 6. make each text differ from the last, so no layout kept from an
            // earlier load can serve this one. The text is built before the clock starts.
            const QString text = script + QStringLiteral(" %1.").arg(i);
            counter.reset();
            loads.push_back(elapsed_us([&] {
                prompt->set_text(text);
                paint_now();
            }));
            // The full-screen view is not required here, because it gets the text only when its
            // owner next copies the main view's state to it.
            check_painted(name, words, {prompt, reflection});
        }
        // Untimed: the cases that follow work on the plain script, without a number at its end.
        prompt->set_text(script);
        paint_now();
        return median(loads);
    };
    // Text size steps, each to a size not laid out before, then back to the usual size.
    const auto time_size_steps = [&](const char *name, int words) {
        std::vector<double> steps;
        for (int i = 1; i <= kSizeSteps; ++i) {
            const int size = 46 + i;
            steps.push_back(elapsed_us([&] {
                // Goes through the slider, as a user's change does. A slider signals only a
                // changed value, so each step must differ from the one before.
                w.size->setValue(size);
                paint_now();
            }));
            check_painted(name, words, {prompt, reflection, full});
        }
        // Leaves the next case, whatever its script, to start from the same size; otherwise it
        // would be timed with larger text and other line breaks.
        w.size->setValue(46);
        paint_now();
        return median(steps);
    };
    for (const int words : {100, 1000, 10000, 100000}) {
        const QString script = prose(words);

        const double load = time_loads("load", words, script);

        // Ticks from the middle of the script, after the full-screen view has the text.
        prompt->offset = prompt->max_offset() / 2;
        // Ten untimed ticks bring the new script to the full-screen view and fill whatever layouts
        // are kept between ticks, so the timed ones show the steady cost.
        for (int i = 0; i < 10; ++i) {
            w.advance();
            paint_now();
        }
        counter.reset();
        std::vector<double> ticks;
        for (int i = 0; i < kTicks; ++i) {
            ticks.push_back(elapsed_us([&] {
                w.advance();
                paint_now();
            }));
            check_painted("tick", words, {prompt, reflection, full});
        }

        // The same ticks with every layout they ask for computed afresh, by the wrap's definition.
        const int margin = prompt_layout::text_margin(prompt->width());
        // The wrap width is the view's width less a margin on both sides, here and for the two
        // prompt views, so that these wraps match the widths the views lay out for.
        const int reflection_width =
            reflection->width() - 2 * stage_geometry::reflection_margin(reflection->width());
        const int full_margin = prompt_layout::text_margin(full->width());
        std::vector<double> fresh_ticks;
        for (int i = 0; i < kFreshTicks; ++i) {
            // Adds five wraps to an ordinary tick: three for the prompt, one for the reflection at
            // 0.48 of the font scale and one for the full-screen view. Their results are dropped,
            // since only their time is wanted.
            fresh_ticks.push_back(elapsed_us([&] {
                const QFont font = prompt_layout::prompt_font(prompt->font_size, 1.0);
                for (int k = 0; k < kPromptWrapsPerTick; ++k)
                    prompt_layout::wrap_measured(prompt->text, font, prompt->width() - 2 * margin);
                prompt_layout::wrap_measured(prompt->text,
                    prompt_layout::prompt_font(prompt->font_size, 0.48), reflection_width);
                prompt_layout::wrap_measured(full->text,
                    prompt_layout::prompt_font(full->font_size, 1.0),
                    full->width() - 2 * full_margin);
                // The ordinary tick is part of the figure, so a ratio of 50 asks the five wraps
                // together to cost about 49 ticks.
                w.advance();
                paint_now();
            }));
            check_painted("tick_fresh", words, {prompt, reflection, full});
        }

        // Comes after the ticks, because it changes the text size they are measured at.
        const double size_step = time_size_steps("size_step", words);

        results[QStringLiteral("load")][words] = load;
        results[QStringLiteral("tick")][words] = median(ticks);
        results[QStringLiteral("tick_fresh")][words] = median(fresh_ticks);
        results[QStringLiteral("size_step")][words] = size_step;
        report("tick", words, results[QStringLiteral("tick")][words]);
        report("tick_fresh", words, results[QStringLiteral("tick_fresh")][words]);
        report("size_step", words, results[QStringLiteral("size_step")][words]);
        report("load", words, results[QStringLiteral("load")][words]);
    }

    // Ticks with the long line held in the middle of the band: only the part of it that shows is
    // drawn, so a tick costs about what a short script's does.
    {
        // Far past the 1024 characters above which the line painter shapes a line once and draws
        // only the pieces near the clip.
        prompt->set_text(QString(kLongLineLength, u'x'));
        paint_now();
        const double middle = prompt->max_offset() / 2;
        // Puts the offset back before each advance, so that over 310 ticks the line cannot scroll
        // out of view and leave cheap empty paints to be timed.
        const auto tick = [&] {
            prompt->offset = middle;
            w.advance();
            paint_now();
        };
        // Takes the one-time shaping of the line out of the timed ticks.
        for (int i = 0; i < 10; ++i)
            tick();
        counter.reset();
        std::vector<double> ticks;
        for (int i = 0; i < kTicks; ++i) {
            ticks.push_back(elapsed_us(tick));
            // Counted as one word, as it has no space; the same 1 is the key in the results.
            check_painted("tick_long_line", 1, {prompt, reflection, full});
        }
        results[QStringLiteral("tick_long_line")][1] = median(ticks);
        report("tick_long_line", 1, results[QStringLiteral("tick_long_line")][1]);
    }

    // Loads and text size steps in the right-to-left scripts, at the length of a long speech.
    constexpr int kOtherScriptWords = 10000;
    // Kept for the checks at the end, which go through the same languages.
    const QList<Language> languages = other_languages();
    for (const Language &language : languages) {
        const QString script = prose_in(language, kOtherScriptWords);
        // Named arrays rather than temporaries, because the calls below take pointers into them.
        const QByteArray load_name = QByteArray("load_") + language.suffix;
        const QByteArray step_name = QByteArray("size_step_") + language.suffix;
        // The loads must come first: the size steps act on whatever script is loaded, and
        // time_loads leaves this one in place.
        const double load = time_loads(load_name.constData(), kOtherScriptWords, script);
        const double size_step = time_size_steps(step_name.constData(), kOtherScriptWords);
        results[QString::fromLatin1(load_name)][kOtherScriptWords] = load;
        results[QString::fromLatin1(step_name)][kOtherScriptWords] = size_step;
        report(step_name.constData(), kOtherScriptWords,
            results[QString::fromLatin1(step_name)][kOtherScriptWords]);
        report(load_name.constData(), kOtherScriptWords,
            results[QString::fromLatin1(load_name)][kOtherScriptWords]);
    }

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives the peak in units of 1024 bytes, so 204800 prints as 200.0. It is the highest
    // point of the whole run, over all cases, and is held to no target.
    std::printf("peak_rss_mb=%.1f\n", usage.ru_maxrss / 1024.0);

    const double tick_short = results[QStringLiteral("tick")][100];
    const double tick_long = results[QStringLiteral("tick")][100000];
    // With 200 us at 100 words, up to 260 us passes at 100000, a script a thousand times as long.
    if (tick_long > kFlatTickRatio * tick_short)
        failures.fail(QStringLiteral("tick words=100000 median_us=%1 is over %2 x tick words=100")
                          .arg(tick_long, 0, 'f', 0)
                          .arg(kFlatTickRatio));
    const double fresh_long = results[QStringLiteral("tick_fresh")][100000];
    // With a tick of 200 us the fresh one must take at least 10000 us. A smaller ratio means that
    // the ordinary tick does work that grows with the script.
    if (fresh_long < kMinFreshRatio * tick_long)
        failures.fail(QStringLiteral("tick words=100000 is not %1 x faster than tick_fresh (%2)")
                          .arg(kMinFreshRatio)
                          .arg(fresh_long, 0, 'f', 0));
    const double step = results[QStringLiteral("size_step")][10000];
    if (step >= kMaxSizeStepUs)
        failures.fail(QStringLiteral("size_step words=10000 median_us=%1 is not under %2")
                          .arg(step, 0, 'f', 0)
                          .arg(kMaxSizeStepUs, 0, 'f', 0));
    const double load = results[QStringLiteral("load")][100000];
    if (load >= kMaxLoadUs)
        failures.fail(QStringLiteral("load words=100000 median_us=%1 is not under %2")
                          .arg(load, 0, 'f', 0)
                          .arg(kMaxLoadUs, 0, 'f', 0));
    const double long_line = results[QStringLiteral("tick_long_line")][1];
    if (long_line > kLongLineTickRatio * tick_short)
        failures.fail(
            QStringLiteral("tick_long_line words=1 median_us=%1 is over %2 x tick words=100")
                .arg(long_line, 0, 'f', 0)
                .arg(kLongLineTickRatio));
    for (const Language &language : languages) {
        for (const char *name : {"load", "size_step"}) {
            const QString own = QStringLiteral("%1_%2").arg(QLatin1String(name), language.suffix);
            const double english = results[QLatin1String(name)][kOtherScriptWords];
            const double figure = results[own][kOtherScriptWords];
            // If an English load takes 4000 us, one in another language may take up to 12000.
            if (figure > kMaxOtherScriptRatio * english)
                failures.fail(QStringLiteral("%1 words=%2 median_us=%3 is over %4 x %5 words=%2")
                                  .arg(own)
                                  .arg(kOtherScriptWords)
                                  .arg(figure, 0, 'f', 0)
                                  .arg(kMaxOtherScriptRatio)
                                  .arg(QLatin1String(name)));
        }
    }
    // Not the count itself, since an exit status keeps only its low eight bits and 256 failures
    // would read as success.
    return failures.count ? 1 : 0;
}
