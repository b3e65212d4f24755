/*
 * Lets tests of a Qt configuration tool write and read its files, answer its message boxes and
 * find texts that do not fit. A test queues an answer before the action that opens a box; a shared
 * timer then finds the open box, records what it showed and clicks the chosen button. The check
 * for cut texts compares the width a text needs with the width its widget has, and is also run on
 * each recorded box. Saved settings are read back through TextProperty.
 */
#include "ConfigFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStyleOptionComboBox>
#include <QTest>
#include <deque>

#include "core/TextProperty.h"

namespace config_test {

// Makes the missing folders first and writes the bytes as given, with no change of line ends. A
// file that cannot be opened ends the whole run, since later checks would mislead.
void ToolMachine::writeFile(const QString& path, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ToolMachine::readFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

// The record to fill may be null. It is not owned, so it must live until its box has been
// answered.
struct Answer {
    QMessageBox::StandardButton button;
    SeenBox* seen;
};

// Boxes are answered in the order they open; a box once answered is marked,
// since the next one may be made at the same address.
std::deque<Answer>& answers() {
    static std::deque<Answer> queue;
    return queue;
}

void answerOpenBox() {
    // The cast gives null when no modal widget is open or when it is another kind of dialog; the
    // answer then waits for a later tick.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || answers().empty() || box->property("answered").toBool()) return;
    // Copied before the pop, which destroys the entry in the queue.
    const Answer a = answers().front();
    answers().pop_front();
    // Read while the box is still open, because the click below closes it and cutTexts passes over
    // hidden widgets.
    if (a.seen) {
        a.seen->shown = true;
        a.seen->title = box->windowTitle();
        a.seen->text = box->text();
        a.seen->icon = box->icon();
        for (QAbstractButton* b : box->buttons()) a.seen->buttons << b->text();
        if (box->defaultButton() != nullptr) a.seen->defaultButton = box->defaultButton()->text();
        a.seen->cut = cutTexts(box);
    }
    box->setProperty("answered", true);
    // If the box lacks the wanted button it is rejected, so that the test goes on instead of
    // waiting for ever.
    if (QAbstractButton* b = box->button(a.button)) b->click();
    else box->reject();
}

}  // namespace

// Answers left unused would otherwise go to the next test's boxes, with pointers to records that
// may be gone.
void forgetAnswers() { answers().clear(); }

namespace {

int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The width the widget's text needs and the width it has; {0, 0} for widgets
// without a text of their own.
std::pair<int, int> textNeed(QWidget* w, QString* text) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        *text = label->text();
        // A wrapping label breaks its lines to fit, so its width says nothing about cut text.
        if (label->wordWrap() || text->isEmpty()) return {0, 0};
        return {widestLine(fm, *text), label->contentsRect().width() - 2 * label->margin()};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        *text = button->text();
        if (text->isEmpty()) return {0, 0};
        // The size hint includes the frame and any icon, so it is compared with the full width.
        return {button->sizeHint().width(), button->width()};
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        *text = group->title();
        return {fm.horizontalAdvance(*text), group->width()};
    }
    // Measures the widest of all entries and not just the current one, since any of them may be
    // chosen.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QString widest;
        for (int i = 0; i < combo->count(); ++i) {
            if (fm.horizontalAdvance(combo->itemText(i)) > fm.horizontalAdvance(widest)) widest = combo->itemText(i);
        }
        *text = widest;
        if (widest.isEmpty()) return {0, 0};
        // The style is asked for the part that shows the text, which leaves out the arrow.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        return {fm.horizontalAdvance(widest), field.width()};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        *text = edit->text();
        if (edit->inputMask().isEmpty()) return {0, 0};  // a path may scroll; a size may not
        return {fm.horizontalAdvance(*text), edit->contentsRect().width() - 4};
    }
    return {0, 0};
}

}  // namespace

QStringList cutTexts(QWidget* root) {
    QStringList cut;
    auto check = [&](QWidget* w) {
        if (!w->isVisible()) return;
        QString text;
        const auto [need, has] = textNeed(w, &text);
        // A text that fits exactly is not cut, and {0, 0} is not reported.
        if (need > has)
            cut << QStringLiteral("%1: %2 (needs %3, has %4)").arg(w->objectName(), text).arg(need).arg(has);
    };
    // findChildren leaves out the root itself, so it is checked on its own.
    check(root);
    for (QWidget* w : root->findChildren<QWidget*>()) check(w);
    // Tabs are painted by their bar and are not widgets, so the loop above cannot see their texts.
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) continue;
        for (int i = 0; i < bar->count(); ++i) {
            const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
            if (need > bar->tabRect(i).width()) cut << QStringLiteral("tab %1").arg(bar->tabText(i));
        }
    }
    return cut;
}

// Call it before the action that opens the box: a modal box holds up its caller, and the answer
// comes from the timer, which ticks inside the box's own event loop. One timer, made on the first
// call, serves all later ones.
void answerNextBox(QMessageBox::StandardButton button, SeenBox* seen) {
    static QTimer* poll = [] {
        auto* t = new QTimer();
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, &answerOpenBox);
        t->start();
        return t;
    }();
    (void)poll;
    answers().push_back({button, seen});
}

void settle() {
    // Handling events can post new ones, so a single round may not be enough.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

std::string gameValue(const QByteArray& text, const char* section, const char* key, const char* fallback) {
    std::string plain;
    for (int i = 0; i < text.size(); ++i) {
        // Drops a carriage return just before a line feed: "a\r\nb" becomes "a\nb", while a lone
        // one is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain.push_back(text[i]);
    }
    TextProperty p(plain.data(), plain.size());
    return p.getString(section, key, fallback);
}

}  // namespace config_test
