// The tool's ini editing: it reads what the game's grammar reads and changes
// nothing but the values it sets.
#include <QTest>

#include <map>

#include "IniFile.h"
#include "TestList.h"
#include "core/TextProperty.h"

using config::IniFile;

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Collects what parseIniText reports, keyed by section and key. A key reported twice keeps its
// later value, because the callback overwrites the map entry.
Values gameValues(const std::string& text) {
    Values v;
    parseIniText(text.data(), text.size(), true, [&](const std::string& s, const std::string& k, std::string&& value) {
        v[{s, k}] = value;
    });
    return v;
}

// Brings the scan's entries into the same map shape as gameValues(), so that the two compare with
// ==. Entries marked empty are left out, because the game's side is expected to report no value
// for them.
Values scannedValues(const std::string& text) {
    Values v;
    for (const IniFile::Entry& e : IniFile::scan(text).entries) {
        std::string value = e.value;
        if (e.empty) continue;
        // The scan's value still holds a backslash and an "n" where the game has a line break, so
        // "a\nb" shrinks from four characters to three here. The ++at continues the search behind
        // the inserted break.
        for (std::size_t at = 0; (at = value.find("\\n", at)) != std::string::npos; ++at) value.replace(at, 2, "\n");
        v[{e.section, e.key}] = value;
    }
    return v;
}

// Texts the game's grammar reads in different ways, malformed ones included.
const char* const kTexts[] = {
    "[window]\nwidth=1280\nheight=720\n",
    "[a]\n# comment\nx = 1\n  y=  \"quoted, with comma\"\n[b]\nx=2",
    "[a]\nempty=\nnext=1\n",
    "[a]\nx=1\n=broken\ny=2\n",
    "[a]\nx=1\n[unclosed\ny=2\n",
    "[a]\nk[ey=1\nz=3\n",
    "[a]\nmulti=\"line one\nline two\"\nafter=1\n",
    "[a]\nesc=a\\nb\nlast=unterminated",
    "[a]\nx=1\ny",
};

}  // namespace

class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void scanSeesWhatTheGameReads() {
        for (const char* t : kTexts) {
            const std::string text(t);
            QVERIFY2(scannedValues(text) == gameValues(text), t);
            IniFile file;
            file.setText(text);
            for (const auto& [key, value] : gameValues(text)) {
                QCOMPARE(file.value(key.first, key.second).value_or("<none>"), value);
            }
        }
    }

    // Every key set is read back by the game, and every other key keeps its
    // value, also behind a line the game cannot read.
    void setKeepsEverythingElse() {
        for (const char* t : kTexts) {
            IniFile file;
            file.setText(t);
            const Values before = gameValues(t);
            // Some texts have no "x" in [a], and the first has no [a] at all, so this call covers
            // replacing a value, adding a key and adding a section.
            file.setInt("a", "x", 42);
            file.setText("new", "name", "ＭＳ ゴシック");
            file.setRaw("a", "list", "\"0x1,0x2\"");
            Values after = gameValues(file.text());
            auto at = [&](const char* section, const char* key) { return after[std::make_pair(section, key)]; };
            QCOMPARE(at("a", "x"), std::string("42"));
            QCOMPARE(at("new", "name"), std::string("ＭＳ ゴシック"));
            QCOMPARE(at("a", "list"), std::string("0x1,0x2"));
            for (const auto& [key, value] : before) {
                // Only the "x" of [a] was set. The "x" of [b] in the second text must still read
                // 2.
                if (key == std::pair<std::string, std::string>("a", "x")) continue;
                QVERIFY2(after[key] == value, t);
            }
        }
    }

    void changesOnlyTheValueBytes() {
        IniFile file;
        // The spaces in "width = 800" must survive, the quoted value of "x" goes together with its
        // quotes, and "fitMode" must land before the blank line that ends [window].
        file.setText("# settings\r\n[window]\r\nwidth = 800\r\nx=\"  padded\"\r\n\r\n[text]\r\nfont=ipag.ttf\r\n");
        file.setInt("window", "x", 5);
        file.setInt("window", "fitMode", 1);
        file.setText("text", "readColor", "0xff112233");
        QCOMPARE(file.text(), std::string("# settings\r\n[window]\r\nwidth = 800\r\nx=5\r\nfitMode=1\r\n\r\n[text]\r\n"
                                          "font=ipag.ttf\r\nreadColor=0xff112233\r\n"));
    }

    void emptyValuesAreSeen() {
        IniFile file;
        file.setText("[keyboard]\nA=\nB=\"\"\nC=0x2e\n");
        QVERIFY(file.hasEmptyValue("keyboard", "A"));
        QVERIFY(file.hasEmptyValue("keyboard", "B"));
        QVERIFY(!file.hasEmptyValue("keyboard", "C"));
        // A key that is not there does not count as empty.
        QVERIFY(!file.hasEmptyValue("keyboard", "D"));
        file.setRaw("keyboard", "A", "\"0x2c\"");
        QCOMPARE(file.value("keyboard", "A").value_or(""), std::string("0x2c"));
    }

    void aNewFileUsesTheGamesLineEnds() {
        IniFile file;
        // A failed load leaves the object usable: the sets below build the text from nothing, in
        // the order of the calls.
        QCOMPARE(file.load(QStringLiteral("/nonexistent/config.ini")), IniFile::ReadState::Missing);
        file.setInt("log", "main", 1);
        file.setInt("window", "vsync", 0);
        QCOMPARE(file.text(), std::string("[log]\r\nmain=1\r\n[window]\r\nvsync=0\r\n"));
    }
};

static config_test::RegisterTest<IniFileTest> registerIniFileTest;

#include "ini_file_test.moc"
