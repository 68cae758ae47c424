/*
 * Moves script text between disk, clipboard, an editor dialog and the prompt. Each script that is
 * opened or typed is added both to `files` and to the list widget in the same order, so the row
 * number is the only link between a list item and its text. The prompt gets its text separately
 * through set_text(), and saving reads back from the prompt, not from `files`.
 */
#include "app/main_window.h"

#include "app/script_file.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"
#include "platform/system.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

#include <new>
#include <optional>

namespace {
const QString kUntitled = QStringLiteral("Untitled.txt");
constexpr int kEditorWidth = 760;
constexpr int kEditorHeight = 560;

// Strict UTF-8 first; any failure of that read, opening included, earns one more read in the
// ANSI code page. Empty only when the file cannot be read at all: what is not a regular file of
// at most kMaxScriptBytes counts as such.
std::optional<QString> read_script(const QString &path)
{
    if (const std::optional<QByteArray> bytes = read_regular_file(path, kMaxScriptBytes)) {
        if (std::optional<QString> text = decode_script_utf8(*bytes))
            return text;
    }
    // The first buffer is already released here, so at most one raw copy of the file is held. A
    // lone 0xE9 byte before a space, for instance, is malformed UTF-8, so such a file is decoded
    // by this branch.
    if (const std::optional<QByteArray> bytes = read_regular_file(path, kMaxScriptBytes))
        return decode_script_ansi(*bytes);
    return std::nullopt;
}

} // namespace

void Main::open_script()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Script"),
        QString(), QStringLiteral("Text files (*.txt *.md);;All files (*.*)"));
    if (path.isEmpty())
        return;
    std::optional<QString> text;
    try {
        text = read_script(path);
    } catch (const std::bad_alloc &) {
        // The memory that is left keeps the scripts already open, which live nowhere else.
        return;
    }
    if (!text)
        return;
    files.append({path, *text});
    list->addItem(QFileInfo(path).fileName());
    list->setCurrentRow(list->count() - 1);
    stage->prompt->set_text(*text);
}

void Main::load_item(QListWidgetItem *item)
{
    const int row = list->row(item);
    // row() gives -1 for an item that is not in the list; the upper bound keeps at() inside
    // `files`.
    if (row < 0 || row >= files.size())
        return;
    stage->prompt->set_text(files.at(row).text);
}

void Main::new_script()
{
    edit_dialog(QString(), QStringLiteral("New Script"));
}

void Main::paste_text()
{
    edit_dialog(QApplication::clipboard()->text(), QStringLiteral("Add Text"));
}

void Main::edit_dialog(const QString &t, const QString &title)
{
    // On the stack, and the layouts make the editor and the buttons its children, so the editor is
    // still alive after exec() returns and goes away with the dialog.
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.resize(kEditorWidth, kEditorHeight);
    auto *layout = new QVBoxLayout(&dialog);
    auto *editor = new QPlainTextEdit(t);
    layout->addWidget(editor);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QString text = editor->toPlainText();
    stage->prompt->set_text(text);
    // Each accepted dialog makes a new entry, even for empty text; entries that share this name
    // are told apart by row alone.
    files.append({kUntitled, text});
    list->addItem(kUntitled);
    list->setCurrentRow(list->count() - 1);
}

void Main::save_script()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Script"),
        QStringLiteral("script.txt"), QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    // An empty result means success. Neither `files` nor the list takes on the new path.
    const std::optional<QString> reason =
        save_script_file(path, encode_script(stage->prompt->text));
    if (!reason)
        return;
    // Saying nothing here would let the user close the program believing the script is safe.
    QMessageBox::warning(this, QStringLiteral("Save Script"),
        QStringLiteral("The script could not be saved to %1.\n\n%2")
            .arg(QDir::toNativeSeparators(path), *reason));
}

void Main::settings()
{
    const QStringList lines = {
        QStringLiteral("Space: Play/Pause"),
        QStringLiteral("F11: Enter/Exit Fullscreen"),
        QStringLiteral("Esc: Exit Fullscreen"),
        QStringLiteral("Left/Right: jump script"),
    };
    QMessageBox::information(
        this, QStringLiteral("Teleprompter Settings"), lines.join(QLatin1Char('\n')));
}
