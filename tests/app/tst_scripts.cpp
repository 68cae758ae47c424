/*
 * Drives the main window through opening, writing, choosing and saving scripts, using the dialogs
 * a user would see. Each operation blocks while its dialog is open, so a test first creates a
 * ModalSteps object with one step per expected dialog, then calls the operation, and checks the
 * results once it returns. The steps fill in and close the dialogs and copy what they showed into
 * small records. The checks then compare the window's script entries, its list rows and the
 * prompt's text and scroll offset, which have to change together or not at all. Several tests also
 * alter process limits or the chosen file between the choice and the read or write, to force
 * failures.
 */
#include "app/main_window.h"
#include "app/script_file.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include "support/modal_watcher.h"
#include "test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Handles the modal dialogs that an operation opens, one step per dialog, in the order they
// appear. A dialog that no step expects is closed and counted, so that a wrong dialog fails the
// test instead of hanging it.
class ModalSteps : public ModalWatcher
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalSteps(QList<Step> steps)
        : m_steps(std::move(steps))
    { }

    // Counts steps that were started: the index moves on when the dialog appears, before its
    // queued step has run.
    qsizetype handled() const { return m_next; }
    int unexpected() const { return m_unexpected; }

protected:
    void on_modal(QWidget *w) override
    {
        if (m_next < m_steps.size()) {
            // Queued: a step that opens the next dialog blocks, and a timer does not fire
            // again inside its own handler.
            Step step = m_steps[m_next++];
            // The dialog is the context object, so the call is dropped if the dialog is destroyed
            // first. The step is captured by value because m_steps is not what keeps it alive.
            QMetaObject::invokeMethod(
                w, [step, w] { step(w); }, Qt::QueuedConnection);
        } else {
            ++m_unexpected;
            w->close();
        }
    }

private:
    QList<Step> m_steps;
    qsizetype m_next = 0;
    int m_unexpected = 0;
};

// What a file dialog showed before the step touched it. parented needs both the main window as
// parent and the dialog being modal.
struct FileDialogSeen
{
    QString title;
    QStringList filters;
    QString proposed_name;
    bool parented = false;
};

// Types a path into a file dialog and accepts it, or cancels the dialog when the path is empty.
ModalSteps::Step file_dialog(const Main &w, const QString &path, FileDialogSeen *seen = nullptr,
    std::function<void(QFileDialog *)> on_accept = {})
{
    // The window is held by reference and seen by pointer, so both must outlive the ModalSteps
    // object that runs this step.
    return [&w, path, seen, on_accept](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Qt's own widget dialog names its line edit fileNameEdit. If the modal is something else
        // or has no such field, it is closed and seen keeps its defaults, so the later checks fail
        // rather than hang.
        auto *name =
            dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            modal->close();
            return;
        }
        // Copied before the path is typed, so that proposed_name is the name the program suggested
        // and not the test's.
        if (seen) {
            *seen = {dialog->windowTitle(), dialog->nameFilters(), name->text(),
                dialog->parentWidget() == &w && dialog->isModal()};
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Connected before the Return key below accepts the dialog. The hook runs once the choice
        // is made, which lets a test change the file or the process before the program uses the
        // path.
        if (on_accept)
            QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                [dialog, on_accept] { on_accept(dialog); });
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// Answers the file dialog's question whether to replace an existing file.
ModalSteps::Step confirm_replace()
{
    // Any other modal in this place is closed without agreeing to anything.
    return [](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
        else
            modal->close();
    };
}

struct BoxSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool parented = false;
};

// Records a message box and closes it. For a modal of another kind seen stays at its defaults,
// with an empty title and NoIcon, which the callers' checks reject.
ModalSteps::Step message_box(const Main &w, BoxSeen *seen)
{
    return [&w, seen](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            *seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                box->parentWidget() == &w};
        }
        modal->close();
    };
}

QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so writing to an existing path replaces its contents. The file is closed on
// return, and the program can read the full bytes from then on.
bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Row i of the list is meant to stand for entry i of w.files. Tests compare these captions and
// entry_paths with the same scripts to see that the two stay in step.
QStringList row_captions(const QListWidget *list)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->item(i)->text();
    return captions;
}

QStringList entry_paths(const Main &w)
{
    QStringList paths;
    for (const ScriptEntry &e : w.files)
        paths << e.path;
    return paths;
}

// Enough lines that the prompt can scroll far at any window size.
QString long_text(const QString &word)
{
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("%1 line %2").arg(word).arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Plays a writer that opens the pipe and goes at once, but only after a reader has waited on it
// longer than `patience`: a read that waits for a writer then ends, and the test fails instead of
// hanging.
class PipeRescue
{
public:
    PipeRescue(const QString &path, std::chrono::milliseconds patience)
        : m_name(QFile::encodeName(path))
        , m_thread([this, patience] { run(patience); })
    { }
    ~PipeRescue()
    {
        {
            // The flag is set under the mutex so that the thread cannot check it, miss the
            // notification and then go to sleep.
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    PipeRescue(const PipeRescue &) = delete;
    PipeRescue &operator=(const PipeRescue &) = delete;

    bool came() const { return m_came; }

private:
    void run(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(m_mutex);
        // True means the owner was done within the patience, the usual case, and the pipe is never
        // opened. False means time ran out, and the loop below starts looking for a waiting
        // reader.
        if (m_wake.wait_for(lock, patience, [this] { return m_done; }))
            return;
        while (!m_done) {
            // Opens only while some reader has the pipe open or is waiting to.
            const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // Without a reader, a non-blocking open for writing fails at once, so success proves
            // that somebody is at the other end.
            if (fd >= 0) {
                // Set before the close that releases the reader, so that came() is already true
                // when the blocked read returns.
                m_came = true;
                ::close(fd);
                return;
            }
            // No reader yet: look again in 10 ms, or stop as soon as the owner is done.
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; });
        }
    }

    const QByteArray m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    // Atomic because came() reads it without taking the mutex.
    std::atomic<bool> m_came = false;
    std::thread m_thread; // last, so that it starts with everything it uses in place
};

// A file of lines of text, exactly `size` bytes long.
bool write_text_file(const QString &path, qint64 size)
{
    // The line is plain ASCII and ends in LF alone, so the decoded text has as many characters as
    // the file has bytes. Tests compare the text size with the file size on that ground.
    const QByteArray line("A line of an hour-long speech, read slowly and clearly.\n");
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() + line.size() <= size)
        bytes += line;
    // Pads the rest: for 1000 bytes, 17 lines of 56 bytes make 952, and 48 letters follow.
    bytes += QByteArray(size - bytes.size(), 'x');
    return write_file(path, bytes);
}

// One heap for all threads, and large blocks straight from the system, set before any thread
// starts: a limit on the address space then stops every large allocation. Otherwise the C library
// would serve one from another thread's heap, whose room it holds already.
const bool kPlainAllocator =
    mallopt(M_ARENA_MAX, 1) == 1 && mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;

// The address space the process holds now.
qint64 address_space_in_use()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    // A system without this file gives -1, which the caller's check for a positive value turns
    // into a failure.
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The first field of statm is the total size in pages, so it is multiplied by the page size to
    // get bytes.
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

enum class EditorAction { Save, Cancel, Escape, CloseWindow };
enum class Opener { NewScript, AddText };
enum class Unreadable {
    Cancelled,
    GoneAfterChoice,
    PipeWithoutWriter,
    EndlessDevice,
    OneByteOverTheBound,
    FolderInItsPlace,
};

} // namespace

// Qt Test keeps table values in QVariant-like storage, which needs these types registered. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(EditorAction)
Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Unreadable)

class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // First: memory that later tests free could serve the read that must fail here.
    void openSurvivesRunningOutOfMemory();
    void openThenSaveKeepsBytes_data();
    void openThenSaveKeepsBytes();
    void openAnyFile_data();
    void openAnyFile();
    void openCancelledOrUnreadableChangesNothing_data();
    void openCancelledOrUnreadableChangesNothing();
    void openReadsUpToTheBound_data();
    void openReadsUpToTheBound();
    void listAndFilesGrowTogether();

    void editorDialog_data();
    void editorDialog();

    void clickShowsRowFromStart();
    void keyboardRowMovesLoadNothing();

    void saveWelcomeTextWithCrLf();
    void saveEditorScriptKeepsList();
    void saveCancelledWritesNothing();
    void failedSaveKeepsOldFileAndWarns_data();
    void failedSaveKeepsOldFileAndWarns();

    void settingsBox();

private:
    // Not a slot, so Qt Test does not run it as a test.
    void show(Main &w);
    std::unique_ptr<QTemporaryDir> m_dir; // fresh for each test
};

// Qt Test calls init before and cleanup after each test, and for each row of a table, so no row
// sees another's files.
void TestScripts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestScripts::cleanup()
{
    m_dir.reset();
    // No dialog may outlive its operation.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The windows of a test are local to it and already destroyed here; anything still visible was
    // left behind by an operation.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->metaObject()->className()));
}

void TestScripts::show(Main &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

void TestScripts::openSurvivesRunningOutOfMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer needs more address space than the limit leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    QSKIP("the address sanitizer needs more address space than the limit leaves");
#endif
#endif
    QVERIFY(kPlainAllocator);
    QVERIFY(address_space_in_use() > 0);

    Main w;
    show(w);
    const QString path = m_dir->filePath(QStringLiteral("speech.txt"));
    // The file is exactly as large as the program accepts, so the size check lets it through and
    // only the lack of memory can stop the read.
    QVERIFY(write_text_file(path, kMaxScriptBytes));
    // Scrolled away from the start, so that a prompt wrongly reloaded would show in the offset
    // even if the text were the same.
    w.stage->prompt->scroll(40);
    const QString before = w.stage->prompt->text;
    const double offset = w.stage->prompt->offset;

    // Once the dialog is gone, the process may grow by a few megabytes only: too little to read
    // the file.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
    const auto restore = [&] { setrlimit(RLIMIT_AS, &saved); };
    // Lifts the limit also when a failed check returns early; otherwise the tests that follow
    // would run short of memory.
    auto restore_at_exit = qScopeGuard(restore);
    bool limited = false;
    bool starved = false;
    const auto limit_when_closed = [&](QFileDialog *dialog) {
        // Waits for the dialog's destruction rather than its acceptance, since the dialog needs
        // memory of its own while it closes.
        QObject::connect(dialog, &QObject::destroyed, &w, [&] {
            rlimit small = saved;
            // Only the soft limit is lowered. The hard limit stays as it was, so the process may
            // raise the soft one again without special rights.
            small.rlim_cur = static_cast<rlim_t>(address_space_in_use() + 8 * 1024 * 1024);
            limited = setrlimit(RLIMIT_AS, &small) == 0;
            // Memory freed before could still serve a block as large as the file.
            void *probe = std::malloc(static_cast<std::size_t>(kMaxScriptBytes));
            // If a block of the file's size can still be had, the limit would not make the read
            // fail. The limit is then lifted and the test is skipped further down.
            starved = probe == nullptr;
            std::free(probe);
            if (!starved)
                restore();
        });
    };
    {
        ModalSteps steps({file_dialog(w, path, nullptr, limit_when_closed)});
        w.open_script();
        // Lifted before the first check, because the checks allocate memory too.
        restore();
        QCOMPARE(steps.handled(), 1);
        QCOMPARE(steps.unexpected(), 0);
    }
    // Shows that the hook ran and the limit was accepted; without it, an unchanged window would
    // prove nothing.
    QVERIFY(limited);
    if (!starved)
        QSKIP("freed memory would have served the read");
    QVERIFY(w.files.isEmpty());
    QCOMPARE(w.list->count(), 0);
    QCOMPARE(w.stage->prompt->text, before);
    QCOMPARE(w.stage->prompt->offset, offset);

    // The program goes on: with memory back, the same file opens.
    ModalSteps steps({file_dialog(w, path)});
    w.open_script();
    QCOMPARE(entry_paths(w), QStringList(path));
    // One character per byte, since the file is ASCII with LF line ends.
    QCOMPARE(w.stage->prompt->text.size(), kMaxScriptBytes);
}

void TestScripts::openThenSaveKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Rows must use CR LF throughout and be UTF-8, because saving writes every line break as CR LF
    // and the text as UTF-8. A file with bare LFs would not come back byte for byte.
    QTest::newRow("utf-8 with CR LF")
        << QByteArray("Good evening.\r\n\r\nZweite Zeile \xE2\x80\x94 \xC3\xBC\r\n");
    QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBFHello\r\nthere");
    QTest::newRow("empty file") << QByteArray();
}

void TestScripts::openThenSaveKeepsBytes()
{
    QFETCH(QByteArray, bytes);

    Main w;
    show(w);
    const QString in = m_dir->filePath(QStringLiteral("talk.txt"));
    const QString out = m_dir->filePath(QStringLiteral("copy.txt"));
    QVERIFY(write_file(in, bytes));

    FileDialogSeen open_seen, save_seen;
    {
        // The braces end this ModalSteps before the next one is created, so only one set of steps
        // is watching at a time.
        ModalSteps steps({file_dialog(w, in, &open_seen)});
        w.open_script();
        QCOMPARE(steps.handled(), 1);
    }
    QCOMPARE(open_seen.title, QStringLiteral("Open Script"));
    QCOMPARE(open_seen.filters,
        QStringList(
            {QStringLiteral("Text files (*.txt *.md)"), QStringLiteral("All files (*.*)")}));
    QVERIFY(open_seen.parented);
    QCOMPARE(entry_paths(w), QStringList(in));
    QCOMPARE(row_captions(w.list), QStringList(QStringLiteral("talk.txt")));
    QCOMPARE(w.list->currentRow(), 0);
    QCOMPARE(w.stage->prompt->text, w.files.at(0).text);
    QVERIFY(!w.stage->prompt->text.contains(u'\r'));

    {
        ModalSteps steps({file_dialog(w, out, &save_seen)});
        w.save_script();
        QCOMPARE(steps.handled(), 1);
        QCOMPARE(steps.unexpected(), 0);
    }
    QCOMPARE(save_seen.title, QStringLiteral("Save Script"));
    QCOMPARE(save_seen.filters, QStringList(QStringLiteral("Text files (*.txt)")));
    // The proposal does not follow the opened file, which is talk.txt.
    QCOMPARE(save_seen.proposed_name, QStringLiteral("script.txt"));
    QVERIFY(save_seen.parented);
    QCOMPARE(read_file(out), bytes);
    // Saving under another name adds no entry and does not rename the one that was opened.
    QCOMPARE(entry_paths(w), QStringList(in));
}

void TestScripts::openAnyFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");

    // 64 KiB of random bytes from a constant seed, so the row is the same in each run.
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &c : binary)
        c = static_cast<char>(rng.bounded(256));
    binary[0] = '\0';
    // Random bytes are not well-formed UTF-8 and are read as Windows-1252, one character per byte.
    // Only a CR LF pair shrinks, from two bytes to one character, so the pairs are subtracted.
    QTest::newRow("binary with NUL bytes") << binary << int(binary.size() - binary.count("\r\n"));
    // FF cannot start a UTF-8 sequence, so the six bytes are read singly as six characters, NULs
    // included.
    QTest::newRow("utf-16 with byte-order mark") << QByteArray("\xFF\xFEH\0i\0", 6) << 6;
    QByteArray big;
    const QByteArray line("A line of an hour-long speech, read slowly and clearly.\r\n");
    // Whole lines are added until 5 MiB is reached, so the size runs over by less than one line.
    while (big.size() < 5 * 1024 * 1024)
        big += line;
    QTest::newRow("5 MB of text") << big << int(big.size() - big.count("\r\n"));
    QTest::newRow("one word of 100,000 characters") << QByteArray(100000, 'w') << 100000;
}

void TestScripts::openAnyFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);

    Main w;
    show(w);
    const QString path = m_dir->filePath(QStringLiteral("input.txt"));
    QVERIFY(write_file(path, bytes));
    ModalSteps steps({file_dialog(w, path)});
    w.open_script();

    QCOMPARE(w.files.size(), 1);
    QCOMPARE(w.files.at(0).text.size(), length);
    QCOMPARE(w.stage->prompt->text, w.files.at(0).text);
    // A newly opened script starts at its beginning.
    QCOMPARE(w.stage->prompt->offset, 0.0);
    // The stage paints whatever came in.
    QVERIFY(!w.stage->grab().isNull());
}

void TestScripts::openCancelledOrUnreadableChangesNothing_data()
{
    QTest::addColumn<Unreadable>("kind");

    QTest::newRow("dialog cancelled") << Unreadable::Cancelled;
    QTest::newRow("file gone after it was chosen") << Unreadable::GoneAfterChoice;
    QTest::newRow("pipe with no writer") << Unreadable::PipeWithoutWriter;
    QTest::newRow("device without end") << Unreadable::EndlessDevice;
    QTest::newRow("sparse file one byte over the bound") << Unreadable::OneByteOverTheBound;
    QTest::newRow("folder put in the file's place") << Unreadable::FolderInItsPlace;
}

void TestScripts::openCancelledOrUnreadableChangesNothing()
{
    QFETCH(Unreadable, kind);

    Main w;
    show(w);
    QString path = m_dir->filePath(QStringLiteral("brief.txt"));
    // Runs after the path has been accepted in the dialog. Rows that need no change at that moment
    // leave it empty.
    std::function<void()> on_accept;
    bool swapped = false;
    // Holds a running thread, and so is filled only in the pipe row. Being declared before the
    // steps, it outlives them.
    std::optional<PipeRescue> rescue;
    switch (kind) {
    case Unreadable::Cancelled:
        QVERIFY(write_file(path, "never read"));
        break;
    case Unreadable::GoneAfterChoice:
        QVERIFY(write_file(path, "soon gone"));
        on_accept = [&] { swapped = QFile::remove(path); };
        break;
    case Unreadable::PipeWithoutWriter:
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Started on acceptance and not earlier, so that the five seconds cover the program's read
        // and not the time spent in the dialog.
        on_accept = [&] { rescue.emplace(path, std::chrono::seconds(5)); };
        break;
    case Unreadable::EndlessDevice:
        // Reading zeros here never reaches an end, so a read that went on until end of file would
        // not return.
        path = QStringLiteral("/dev/zero");
        if (!QFileInfo(path).exists())
            QSKIP("this system has no /dev/zero");
        break;
    case Unreadable::OneByteOverTheBound: {
        QFile big(path);
        // resize sets the length without writing data, so the large file takes next to no disk
        // space. It is one byte longer than the size that openReadsUpToTheBound expects to
        // succeed.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kMaxScriptBytes + 1));
        break;
    }
    case Unreadable::FolderInItsPlace:
        QVERIFY(write_file(path, "soon a folder"));
        // The dialog saw an ordinary file, and the read then meets a folder of the same name.
        // swapped is true only if both the removal and the creation worked.
        on_accept = [&] { swapped = QFile::remove(path) && QDir().mkdir(path); };
        break;
    }
    w.stage->prompt->scroll(40);
    const QString before = w.stage->prompt->text;
    const double offset = w.stage->prompt->offset;
    // With an offset of 0, a prompt that was wrongly reset could not be told from one left alone.
    QVERIFY(offset > 0);

    QString chosen;
    // An empty path makes the step reject the dialog before it connects the hook, so chosen stays
    // empty in the cancelled row.
    ModalSteps steps({file_dialog(
        w, kind == Unreadable::Cancelled ? QString() : path, nullptr, [&](QFileDialog *dialog) {
            chosen = dialog->selectedFiles().value(0);
            if (on_accept)
                on_accept();
        })});
    w.open_script();

    QCOMPARE(steps.handled(), 1);
    // Confirms that the dialog returned this very path. Otherwise the unchanged window below might
    // only mean that nothing had been chosen.
    QCOMPARE(chosen, kind == Unreadable::Cancelled ? QString() : path);
    QCOMPARE(swapped, kind == Unreadable::GoneAfterChoice || kind == Unreadable::FolderInItsPlace);
    QCOMPARE(rescue.has_value(), kind == Unreadable::PipeWithoutWriter);
    // The helper comes only when a reader is still at the pipe after five seconds. Not having come
    // means the read gave up by itself.
    if (rescue)
        QVERIFY2(!rescue->came(), "the read waited for a writer to come to the pipe");
    QCOMPARE(steps.unexpected(), 0); // no message
    QVERIFY(w.files.isEmpty());
    QCOMPARE(w.list->count(), 0);
    QCOMPARE(w.stage->prompt->text, before);
    QCOMPARE(w.stage->prompt->offset, offset);
}

void TestScripts::openReadsUpToTheBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("through_link");

    // The largest size that still opens; the test for unreadable files covers one byte more.
    QTest::newRow("file exactly at the bound") << kMaxScriptBytes << false;
    QTest::newRow("link to a script followed") << qint64 {1000} << true;
}

void TestScripts::openReadsUpToTheBound()
{
    QFETCH(qint64, size);
    QFETCH(bool, through_link);

    Main w;
    show(w);
    const QString file = m_dir->filePath(QStringLiteral("speech.txt"));
    QVERIFY(write_text_file(file, size));
    const QString chosen = through_link ? m_dir->filePath(QStringLiteral("link.txt")) : file;
    if (through_link)
        QVERIFY(QFile::link(file, chosen));
    ModalSteps steps({file_dialog(w, chosen)});
    w.open_script();

    // The entry keeps the link's own path, not that of the file it points to.
    QCOMPARE(entry_paths(w), QStringList(chosen));
    QCOMPARE(w.files.at(0).text.size(), size);
    QCOMPARE(w.stage->prompt->text, w.files.at(0).text);
}

void TestScripts::listAndFilesGrowTogether()
{
    Main w;
    show(w);
    const QString path = m_dir->filePath(QStringLiteral("notes.md"));
    QVERIFY(write_file(path, "first version"));
    {
        ModalSteps steps({file_dialog(w, path)});
        w.open_script();
    }
    {
        // Stands in for the user at the editor: the text is replaced and the Save button clicked,
        // which ends the dialog and lets new_script return.
        ModalSteps steps({[](QWidget *m) {
            m->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("typed"));
            m->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        }});
        w.new_script();
    }
    // The file changes on disk between the two openings, so its first and third rows can be told
    // apart by their text.
    QVERIFY(write_file(path, "second version"));
    {
        ModalSteps steps({file_dialog(w, path)});
        w.open_script();
    }

    // Opening a path a second time adds another entry; the first is neither reused nor updated.
    QCOMPARE(entry_paths(w), QStringList({path, QStringLiteral("Untitled.txt"), path}));
    QCOMPARE(row_captions(w.list),
        QStringList({QStringLiteral("notes.md"), QStringLiteral("Untitled.txt"),
            QStringLiteral("notes.md")}));
    QCOMPARE(w.list->currentRow(), 2);
    QCOMPARE(w.stage->prompt->text, QStringLiteral("second version"));

    // Each row keeps the text it was read with; the file is not read again.
    QListWidgetItem *first = w.list->item(0);
    // The click goes to the viewport because that is the widget an item view receives mouse events
    // on, and visualItemRect is given in its coordinates.
    QTest::mouseClick(
        w.list->viewport(), Qt::LeftButton, {}, w.list->visualItemRect(first).center());
    QCOMPARE(w.stage->prompt->text, QStringLiteral("first version"));
    QCOMPARE(w.files.at(0).text, QStringLiteral("first version"));
    QCOMPARE(w.files.at(1).text, QStringLiteral("typed"));
}

void TestScripts::editorDialog_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed"); // null: leave the editor as it opened
    QTest::addColumn<EditorAction>("action");

    // A null string, unlike the "" used for initial: isNull tells "do not touch the editor" from
    // "type an empty text".
    const QString none;
    QTest::newRow("new script saved") << Opener::NewScript << none << "New Script"
                                      << ""
                                      << "Hello\n\nworld" << EditorAction::Save;
    QTest::newRow("new script saved empty") << Opener::NewScript << none << "New Script"
                                            << "" << none << EditorAction::Save;
    QTest::newRow("new script cancelled") << Opener::NewScript << none << "New Script"
                                          << ""
                                          << "lost" << EditorAction::Cancel;
    QTest::newRow("new script closed by Esc") << Opener::NewScript << none << "New Script"
                                              << ""
                                              << "lost" << EditorAction::Escape;
    QTest::newRow("new script closed by its window") << Opener::NewScript << none << "New Script"
                                                     << ""
                                                     << "lost" << EditorAction::CloseWindow;
    // Nothing is typed here, so the saved text can only have come from the clipboard.
    QTest::newRow("add text from the clipboard")
        << Opener::AddText << "From the clipboard\nline two"
        << "Add Text"
        << "From the clipboard\nline two" << none << EditorAction::Save;
    QTest::newRow("add text with an empty clipboard") << Opener::AddText << ""
                                                      << "Add Text"
                                                      << "" << none << EditorAction::Save;
    QTest::newRow("add text cancelled") << Opener::AddText << "pasted"
                                        << "Add Text"
                                        << "pasted" << none << EditorAction::Cancel;
}

void TestScripts::editorDialog()
{
    QFETCH(Opener, opener);
    QFETCH(QString, clipboard);
    QFETCH(QString, title);
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(EditorAction, action);

    // The clipboard is shared by the whole process, so every row sets or clears it and does not
    // inherit the last row's text.
    if (clipboard.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(clipboard);

    Main w;
    show(w);
    // Away from the start, so the save rows can show the return to 0 and the cancel rows the
    // untouched offset.
    w.stage->prompt->scroll(60);
    const QString before = w.stage->prompt->text;
    const double offset = w.stage->prompt->offset;
    QVERIFY(offset > 0);

    struct
    {
        QString title;
        QSize size;
        bool parented = false;
        QString text;
        QDialogButtonBox::StandardButtons buttons;
    } seen;
    ModalSteps steps({[&](QWidget *m) {
        auto *editor = m->findChild<QPlainTextEdit *>();
        auto *box = m->findChild<QDialogButtonBox *>();
        // A dialog of the wrong kind is closed and seen stays empty, so the title check fails
        // after the operation returns.
        if (!qobject_cast<QDialog *>(m) || !editor || !box) {
            m->close();
            return;
        }
        // Taken before anything is typed, so seen.text is what the dialog offered by itself.
        seen = {m->windowTitle(), m->size(), m->parentWidget() == &w && m->isModal(),
            editor->toPlainText(), box->standardButtons()};
        if (!typed.isNull())
            editor->setPlainText(typed);
        switch (action) {
        case EditorAction::Save:
            box->button(QDialogButtonBox::Save)->click();
            break;
        case EditorAction::Cancel:
            box->button(QDialogButtonBox::Cancel)->click();
            break;
        case EditorAction::Escape:
            // Sent to the editor, where the keyboard focus would be. The dialog closes only if the
            // editor lets the key through.
            QTest::keyClick(editor, Qt::Key_Escape);
            break;
        case EditorAction::CloseWindow:
            m->close();
            break;
        }
    }});
    if (opener == Opener::NewScript)
        w.new_script();
    else
        w.paste_text();

    QCOMPARE(steps.handled(), 1);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.size, QSize(760, 560));
    QVERIFY(seen.parented);
    QCOMPARE(seen.text, initial);
    QCOMPARE(seen.buttons, QDialogButtonBox::Save | QDialogButtonBox::Cancel);

    if (action == EditorAction::Save) {
        // With nothing typed, the text the editor opened with is what gets saved: the clipboard's
        // text, or an empty one.
        const QString text = typed.isNull() ? initial : typed;
        // An empty script counts as saved too and gets its entry.
        QCOMPARE(w.files.size(), 1);
        QCOMPARE(w.files.at(0).path, QStringLiteral("Untitled.txt"));
        QCOMPARE(w.files.at(0).text, text);
        QCOMPARE(row_captions(w.list), QStringList(QStringLiteral("Untitled.txt")));
        QCOMPARE(w.list->currentRow(), 0);
        QCOMPARE(w.stage->prompt->text, text);
        QCOMPARE(w.stage->prompt->offset, 0.0);
    } else {
        // The three ways to leave without saving must all keep the list and the prompt as they
        // were.
        QVERIFY(w.files.isEmpty());
        QCOMPARE(w.list->count(), 0);
        QCOMPARE(w.stage->prompt->text, before);
        QCOMPARE(w.stage->prompt->offset, offset);
    }
}

namespace {
// Two editor scripts, the second one shown.
void add_two_scripts(Main &w)
{
    // Each pass has its own ModalSteps for its one dialog. The scripts land in rows 0 and 1, and
    // saving beta last leaves it on the prompt with row 1 current.
    for (const QString &word : {QStringLiteral("alpha"), QStringLiteral("beta")}) {
        ModalSteps steps({[word](QWidget *m) {
            m->findChild<QPlainTextEdit *>()->setPlainText(long_text(word));
            m->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        }});
        w.new_script();
    }
}

void click_row(Main &w, int row)
{
    QTest::mouseClick(
        w.list->viewport(), Qt::LeftButton, {}, w.list->visualItemRect(w.list->item(row)).center());
}
} // namespace

void TestScripts::clickShowsRowFromStart()
{
    Main w;
    show(w);
    add_two_scripts(w);
    QCOMPARE(w.list->count(), 2);
    PromptView *prompt = w.stage->prompt;

    click_row(w, 0);
    QCOMPARE(prompt->text, long_text(QStringLiteral("alpha")));
    QCOMPARE(w.list->currentRow(), 0);

    // The row already shown, clicked again after scrolling, starts over.
    prompt->scroll(300);
    // Exactly 300 shows that the text is long enough to scroll that far without being held back at
    // its end.
    QCOMPARE(prompt->offset, 300.0);
    QCOMPARE_NE(w.scrub->value(), 0);
    // The current row does not change with this click, so the reload must come from the click
    // itself and not from a change of row.
    click_row(w, 0);
    QCOMPARE(prompt->text, long_text(QStringLiteral("alpha")));
    QCOMPARE(prompt->offset, 0.0);
    QCOMPARE(w.scrub->value(), 0);

    // Scrolled again first, so that an offset carried over from alpha to beta would be seen.
    prompt->scroll(300);
    click_row(w, 1);
    QCOMPARE(prompt->text, long_text(QStringLiteral("beta")));
    QCOMPARE(prompt->offset, 0.0);
    QCOMPARE(w.files.size(), 2);
}

void TestScripts::keyboardRowMovesLoadNothing()
{
    Main w;
    show(w);
    add_two_scripts(w);
    PromptView *prompt = w.stage->prompt;
    prompt->scroll(200);
    w.activateWindow();
    // Waits until the window is active, because focus given to the list takes effect for the
    // keyboard only then.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.list->setFocus();

    // The selection goes from row 1 to row 0 while beta stays on the prompt at 200. Only a click
    // loads a row, so moving through the list does not disturb a reading in progress.
    QTest::keyClick(w.list, Qt::Key_Up);
    QCOMPARE(w.list->currentRow(), 0);
    QCOMPARE(prompt->text, long_text(QStringLiteral("beta")));
    QCOMPARE(prompt->offset, 200.0);
    QTest::keyClick(w.list, Qt::Key_Down);
    QCOMPARE(w.list->currentRow(), 1);
    QCOMPARE(prompt->text, long_text(QStringLiteral("beta")));
    QCOMPARE(prompt->offset, 200.0);
}

void TestScripts::saveWelcomeTextWithCrLf()
{
    Main w;
    show(w);
    const QString welcome = w.stage->prompt->text;
    // Without a line break in the text, the counts below would compare 0 with 0 and prove nothing.
    QVERIFY(welcome.contains(u'\n'));
    const QString out = m_dir->filePath(QStringLiteral("welcome.txt"));
    ModalSteps steps({file_dialog(w, out)});
    w.save_script();

    const QByteArray bytes = read_file(out);
    QCOMPARE(bytes.count("\r\n"), welcome.count(u'\n'));
    // Together with the count above: there are as many LFs as CR LF pairs, so no LF stands without
    // its CR.
    QCOMPARE(bytes.count('\n'), welcome.count(u'\n'));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes).remove(u'\r'), welcome);
    // What is saved is the prompt's text, so it works with no script in the list, and saving does
    // not add one.
    QVERIFY(w.files.isEmpty());
    QCOMPARE(w.list->count(), 0);
}

void TestScripts::saveEditorScriptKeepsList()
{
    Main w;
    show(w);
    {
        ModalSteps steps({[](QWidget *m) {
            m->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Cue one\nCue two"));
            m->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        }});
        w.new_script();
    }
    const QString out = m_dir->filePath(QStringLiteral("cues.txt"));
    ModalSteps steps({file_dialog(w, out)});
    w.save_script();

    // The text has no final line break and none is added.
    QCOMPARE(read_file(out), QByteArray("Cue one\r\nCue two"));
    QCOMPARE(row_captions(w.list), QStringList(QStringLiteral("Untitled.txt")));
    // The entry keeps its placeholder name; it does not take over cues.txt.
    QCOMPARE(entry_paths(w), QStringList(QStringLiteral("Untitled.txt")));
}

void TestScripts::saveCancelledWritesNothing()
{
    Main w;
    show(w);
    // An empty path tells the step to reject the dialog.
    ModalSteps steps({file_dialog(w, QString())});
    w.save_script();

    QCOMPARE(steps.handled(), 1);
    QCOMPARE(steps.unexpected(), 0);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestScripts::failedSaveKeepsOldFileAndWarns_data()
{
    QTest::addColumn<bool>("over_old_file");

    // Root writes anywhere, so the failures are ones no permission can lift: the file-size limit
    // stops the write part-way, and a missing folder stops it before it starts.
    QTest::newRow("file-size limit hit over an existing file") << true;
    QTest::newRow("folder does not exist") << false;
}

void TestScripts::failedSaveKeepsOldFileAndWarns()
{
    QFETCH(bool, over_old_file);

    Main w;
    show(w);
    const QByteArray old("The old script, which must survive.\r\n");
    const QString target = over_old_file
        ? m_dir->filePath(QStringLiteral("keep.txt"))
        : m_dir->filePath(QStringLiteral("missing/folder/keep.txt"));
    if (over_old_file)
        QVERIFY(write_file(target, old));
    {
        ModalSteps steps({[](QWidget *m) {
            m->findChild<QPlainTextEdit *>()->setPlainText(long_text(QStringLiteral("new")));
            m->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        }});
        w.new_script();
    }
    constexpr rlim_t kLimit = 512;
    // The new text must be longer than the limit, or the write would fit and the save would
    // succeed.
    QVERIFY(w.stage->prompt->text.toUtf8().size() > qsizetype(kLimit));

    // The limit holds only from the moment the name is chosen until the warning comes up.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the program can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    bool limited = false;
    // Runs both in the warning step and from the guard at the end. The second run does no harm,
    // since it sets the same saved values again.
    const auto restore = [&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    };
    auto restore_at_exit = qScopeGuard(restore);
    const auto limit = [&](QFileDialog *) {
        rlimit small = saved;
        small.rlim_cur = kLimit;
        limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    };

    BoxSeen warning;
    // Over an existing file the order is file dialog, replace question, warning. For the folder
    // that does not exist there is no question, and no limit is set.
    QList<ModalSteps::Step> list = {
        over_old_file ? file_dialog(w, target, nullptr, limit) : file_dialog(w, target)};
    if (over_old_file)
        list << confirm_replace();
    const ModalSteps::Step read_warning = message_box(w, &warning);
    list << [&](QWidget *box) {
        // Lifted before the box is read, so that nothing the process writes from here on is cut
        // off.
        restore();
        read_warning(box);
    };
    ModalSteps steps(list);
    w.save_script();

    // Shows that the limit was in force in the row that needs it and was not touched in the other.
    QCOMPARE(limited, over_old_file);
    // Three dialogs over the old file and two otherwise. Fewer would mean that the question or the
    // warning did not appear.
    QCOMPARE(steps.handled(), list.size());
    QCOMPARE(steps.unexpected(), 0);
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QVERIFY(warning.parented);
    // The warning shows the path with the system's separators, so the target is converted before
    // the comparison.
    QVERIFY2(warning.text.contains(QDir::toNativeSeparators(target)), qPrintable(warning.text));
    const QString reason = QString::fromLocal8Bit(std::strerror(over_old_file ? EFBIG : ENOENT));
    QVERIFY2(warning.text.contains(reason), qPrintable(warning.text));

    if (over_old_file) {
        // The full old bytes must still be there, which rules out a save that truncates the file
        // and then writes in place.
        QCOMPARE(read_file(target), old);
        // No half-written copy is left beside it either.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList(QStringLiteral("keep.txt")));
    } else {
        QVERIFY(!QFile::exists(target));
    }
    // A failed save leaves the script in the list, so its text is not lost and can be saved
    // elsewhere.
    QCOMPARE(entry_paths(w), QStringList(QStringLiteral("Untitled.txt")));
    QCOMPARE(row_captions(w.list), QStringList(QStringLiteral("Untitled.txt")));
}

void TestScripts::settingsBox()
{
    Main w;
    show(w);
    BoxSeen seen;
    // The step closes the box as soon as it has copied it, which lets settings return and the
    // checks run on the copy.
    ModalSteps steps({message_box(w, &seen)});
    w.settings();

    QCOMPARE(steps.handled(), 1);
    QCOMPARE(seen.title, QStringLiteral("Teleprompter Settings"));
    QCOMPARE(seen.text,
        QStringLiteral("Space: Play/Pause\nF11: Enter/Exit Fullscreen\n"
                       "Esc: Exit Fullscreen\nLeft/Right: jump script"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(seen.parented);
}

TELEPROMPTER_TEST_MAIN(TestScripts)
#include "tst_scripts.moc"
