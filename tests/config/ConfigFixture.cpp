#include "ConfigFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <deque>

#include "core/TextProperty.h"

namespace config_test {

void ToolMachine::writeFile(const QString& path, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QByteArray ToolMachine::readFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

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
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || answers().empty() || box->property("answered").toBool()) return;
    const Answer a = answers().front();
    answers().pop_front();
    if (a.seen) {
        a.seen->shown = true;
        a.seen->title = box->windowTitle();
        a.seen->text = box->text();
        a.seen->icon = box->icon();
    }
    box->setProperty("answered", true);
    if (QAbstractButton* b = box->button(a.button)) b->click();
    else box->reject();
}

}  // namespace

void forgetAnswers() { answers().clear(); }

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
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

std::string gameValue(const QByteArray& text, const char* section, const char* key, const char* fallback) {
    std::string plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain.push_back(text[i]);
    }
    TextProperty p(plain.data(), plain.size());
    return p.getString(section, key, fallback);
}

}  // namespace config_test
