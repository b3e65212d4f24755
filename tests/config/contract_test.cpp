// The tool against the game's own readers: what the tool showed is what the
// game reads from the files it wrote, and a "config.ini" the game wrote keeps
// every key the tool does not own.
#include <QTest>

#include <set>

#include "ConfigFixture.h"
#include "TestList.h"
#include "core/ConfigKeys.h"
#include "core/TextProperty.h"
#include "input/KeyBinding.h"
#include "platform/Encoding.h"

using namespace config_test;

namespace {

// The keys of "config.ini" the tool writes.
const std::set<std::pair<std::string, std::string>> kOwned = {
    {"log", "main"},
    {"window", "adapter"},
    {"window", "vsync"},
    {"window", "disableScreenSaver"},
    {"text", "readColorChange"},
    {"window", "drawtexture"},
    {"window", "width"},
    {"window", "height"},
    {"window", "windowMode"},
    {"window", "size"},
    {"text", "readColor"},
    {"window", "fullWidth"},
    {"window", "fullHeight"},
    {"window", "fullRefresh"},
    {"window", "fitMode"},
    {"text", "font"},
};

// A text the conversion refuses comes back empty instead of stopping the run, so a literal added
// below has to be one that Shift_JIS can hold.
std::string sjis(const char* utf8) { return platform::utf8ToSjis(utf8).value_or(""); }

}  // namespace

// Two directions are checked. The first test sets widgets, saves, and reads the files with a fresh
// TextProperty; the second starts from a file TextProperty wrote, passes it through open and save,
// and compares the result with the bytes from before.
class ContractTest : public QObject {
    Q_OBJECT

private slots:
    void gameReadsWhatTheToolShowed() {
        ToolMachine m;
        auto d = m.open();
        config::DialogUi& u = d->ui();
        u.windowFullRadioButton->setChecked(true);
        u.adapterComboBox->setCurrentIndex(1);
        // The display has to be chosen first, since the mode list follows it: entry 1 is 1280x1024
        // on the second display but 1280x720 on the first.
        u.fullscreenSizeComboBox->setCurrentIndex(1);
        u.vsyncCheckBox->setChecked(false);
        u.disableScreenSaverCheckBox->setChecked(true);
        u.readColorCheckBox->setChecked(false);
        u.lowMemoryCheckBox->setChecked(true);
        u.logCheckBox->setChecked(true);
        u.changeWindowCheckBox->setChecked(true);
        u.windowSizeComboBox->setCurrentIndex(0);
        u.winWidthEdit->setText("1000");
        u.winHeightEdit->setText("750");
        u.fullScreenFitcomboBox->setCurrentIndex(2);
        if (u.fontComboBox->count() > 0) u.fontComboBox->setCurrentIndex(u.fontComboBox->count() - 1);
        // The combo and fontFiles() are taken to be in the same order, so the last entry of one
        // names the file of the other. Without fonts the name is empty and the font check below is
        // skipped.
        const std::string font = d->fontFiles().empty() ? std::string() : d->fontFiles().back();
        u.saveButton->click();

        TextProperty game(m.savePath("config.ini").toStdString());
        QCOMPARE(game.getInt(cfg::windowMode), 0);
        QCOMPARE(game.getInt(cfg::windowAdapter), 1);
        QCOMPARE(game.getInt(cfg::windowFullWidth), 1280);
        QCOMPARE(game.getInt(cfg::windowFullHeight), 1024);
        QCOMPARE(game.getInt(cfg::windowVsync), 0);
        QCOMPARE(game.getInt(cfg::windowDrawTexture), 1);
        QCOMPARE(game.getInt(cfg::windowWidth), 1000);
        QCOMPARE(game.getInt(cfg::windowHeight), 750);
        QCOMPARE(game.getInt(cfg::windowSize), 1);
        QCOMPARE(game.getInt(cfg::windowFitMode), 2);
        QCOMPARE(game.getInt(cfg::textReadColorChange), 0);
        QCOMPARE(game.getInt(cfg::logMain), 1);
        // The value does not fit a signed 32-bit integer, so it is compared as unsigned. The
        // fallback of 0 makes an unwritten key fail here.
        QCOMPARE(static_cast<unsigned>(game.getInt(cfg::textReadColor.section, cfg::textReadColor.key, 0)),
                 0xffaaaaaau);
        if (!font.empty()) QCOMPARE(std::string(game.getString(cfg::textFontFile)), font);

        TextProperty keys(m.savePath("key.cfg").toStdString());
        for (const auto& [action, list] : d->keyBindings()) {
            const std::string name = action.toStdString();
            // The stored text is parsed before the compare, so its notation is free as long as it
            // gives the same list of keys.
            QCOMPARE(parseKeyList(keys.getString("keyboard", name, "")), list);
        }
        QCOMPARE(keys.getInt("joypad", "xy", 0), 1000);
    }

    void gameWrittenConfigSurvives() {
        ToolMachine m;
        TextProperty game;
        game.set("window", "x", "50");
        game.set("window", "y", "64");
        game.set("window", "fps", "30");
        game.set("window", "width", "1600");
        game.set("window", "height", "900");
        // Zero written in hexadecimal: the check box has to come up unchecked, and the key has to
        // read as 0 after the save too.
        game.set("window", "vsync", "0x0");
        game.set("game", "difficulty", "3");
        game.set("game", "minimap", "1");
        game.set("text", "speed", "2");
        game.set("text", "memo", "line one\nline two");
        game.set("text", "padded", "  spaced  ");
        game.set("text", "font", "ipag.ttf");
        // In Shift_JIS the second byte of ソ and of 表 is 0x5C, the backslash, and this text also
        // ends in a real one. Escape handling that goes byte by byte would damage it.
        game.set("music", "title", sjis("ソース表示\\"));
        game.set("save", "name", sjis("表"));
        QDir().mkpath(m.saveDir());
        QCOMPARE(game.save(m.savePath("config.ini").toStdString()), 0);
        const QByteArray before = m.readFile(m.savePath("config.ini"));

        auto d = m.open();
        QCOMPARE(d->ui().winWidthEdit->text(), QStringLiteral("1600"));
        QVERIFY(!d->ui().vsyncCheckBox->isChecked());
        d->ui().saveButton->click();
        const QByteArray after = m.readFile(m.savePath("config.ini"));

        TextProperty reread(m.savePath("config.ini").toStdString());
        TextProperty original;
        original.parseBuffer(before.constData(), std::size_t(before.size()));
        for (const char* section : {"window", "game", "text", "music", "save"}) {
            for (const std::string& key : original.getKeys(section)) {
                // Owned keys may change, as the font does when the stored one is not in the tool's
                // list. For the others the fallback "<lost>" tells a dropped key from one whose
                // value is empty.
                if (kOwned.count({section, key}) != 0) continue;
                QCOMPARE(std::string(reread.getString(section, key, "<lost>")),
                         std::string(original.getString(section, key, "")));
            }
        }
        // Line by line: only the tool's own keys changed.
        for (const QByteArray& line : before.split('\n')) {
            // A line without '=', such as a section header, matches no owned key and therefore has
            // to survive unchanged as well.
            const QByteArray key = line.left(line.indexOf('='));
            bool owned = false;
            for (const auto& k : kOwned) owned = owned || key == QByteArray::fromStdString(k.second);
            if (!owned) QVERIFY2(after.contains(line), line.constData());
        }
        QCOMPARE(reread.getInt(cfg::windowVsync), 0);
    }
};

static config_test::RegisterTest<ContractTest> registerContractTest;

#include "contract_test.moc"
