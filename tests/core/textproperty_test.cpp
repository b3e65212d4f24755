/*
 * Checks the INI text format from parsing through typed reading to saving. The grammar test calls
 * parseIniText directly with both settings for unterminated values, while the others go through
 * TextProperty, which holds the values, asks its listeners before a change and, with auto save on,
 * writes the file after it. Expected files are compared as whole byte strings, so section order,
 * key order and CRLF line ends are part of what is tested.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PropertyListener.h"
#include "core/TextProperty.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

using namespace testsupport;

namespace {

// What a text defines, one "section/key=value" entry per value in text order.
std::vector<std::string> parse(const std::string& text, bool storeUnterminated) {
    std::vector<std::string> out;
    // The callback runs once for each value, so repeated keys show up as separate entries here,
    // where a store would keep one value for the key.
    parseIniText(text.data(), text.size(), storeUnterminated,
                 [&](const std::string& section, const std::string& key, std::string&& value) {
                     out.push_back(section + "/" + key + "=" + value);
                 });
    return out;
}

using Entries = std::vector<std::string>;

}  // namespace

// A line that breaks the grammar ends the parse, but entries found before it stay. In ";c" the key
// meets the line end without a '=', so the k=v after it is lost, while ";c=1" is an ordinary key.
TEST(IniGrammar, LinesAndWhatTheyDefine) {
    struct Case {
        std::string text;
        Entries stored;            // by TextProperty
        Entries storedByIni = {};  // by PropertyIni, when it differs
        // A flag of its own is needed because an empty list can be the expected result: "k=v"
        // without a line end defines nothing for PropertyIni.
        bool iniDiffers = false;
    } cases[] = {
        {"k=v", {"/k=v"}, {}, true},  // no line end
        {"k=v\n", {"/k=v"}},
        {"k =v\n", {"/k =v"}},  // blank belongs to the key
        {"k= v\r\n", {"/k=v"}},
        {"  k=v w  \n", {"/k=v w  "}},
        {"k=\nx=1\n", {"/x=1"}},      // empty value
        {"k=\"\"\n", {}},             // quoted empty value
        {"k=  \nx=1\n", {"/k=x=1"}},  // blanks continue onto the next line
        {"k=a\nk=b\n", {"/k=a", "/k=b"}},
        {"k=a\nk=\n", {"/k=a"}},
        {";c\nk=v\n", {}},  // only '#' starts a comment
        {";c=1\n", {"/;c=1"}},
        {"#k=v\nj=w\n", {"/j=w"}},
        {"k=v#x\n", {"/k=v#x"}},
        {"a=1\n=x\nb=2\n", {"/a=1"}},  // malformed line ends the parse
        {"a=1\nk[1]=2\nb=3\n", {"/a=1"}},
        {"[s\n]\nk=v\n", {}},
        {"k=\"line1\nline2\"\n", {"/k=line1\nline2"}},
        {"k=\"a=b # c\" j=w\n", {"/k=a=b # c", "/j=w"}},  // the line goes on after the quote
        {"k=a\\nb\n", {"/k=a\nb"}},
        {"k=\"a\\nb\"\n", {"/k=a\nb"}},
        {"top=1\n[ s 1 ]k=v\n[]e=2\n", {"/top=1", " s 1 /k=v", "/e=2"}},
        {"ボーナス=1\n[ー]\nセーブ=\"2\"\n", {"/ボーナス=1", "ー/セーブ=2"}},  // 0x81 0x5B in keys
        {"[\x81]x=1\n", {"\x81/x=1"}},                                         // ']' after 0x81 still ends a section
        {"k=\"open\nmore", {"/k=open\nmore"}, {}, true},                       // unterminated quote
        {"k=", {}},
        {"x", {}},
        {"xy", {}},
        {std::string("a=1\nb=2\0c=3\n", 12), {"/a=1", "/b=2"}, {"/a=1"}, true},  // NUL ends the text
        {"\n \t\r\n", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.text, true), c.stored) << c.text;
        // With false, a value cut off by the end of the text is dropped. In the row with a NUL,
        // b=2 is such a value, because the NUL ends the text before any line end.
        EXPECT_EQ(parse(c.text, false), c.iniDiffers ? c.storedByIni : c.stored) << c.text;
    }
}

// Text that is present but holds no number gives 0; the default is used only for an absent key or
// section. A decimal number too large is held at INT_MAX, while 0xffffffff keeps its 32 bits and
// gives -1.
TEST(TextProperty, TypedGetters) {
    const std::string text =
        "[n]\nhex=0x1f\nhexOnly=0x\nupper=0X1f\nneg=  -12abc\nword=abc\nall=0xffffffff\n"
        "huge=99999999999\nf=1.5\n";
    TextProperty store(text.data(), text.size());
    struct Case {
        const char* key;
        int expected;
    } ints[] = {
        {"hex", 31}, {"hexOnly", 0}, {"upper", 0},      {"neg", -12},
        {"word", 0}, {"all", -1},    {"huge", INT_MAX}, {"absent", 77},
    };
    for (const Case& c : ints) EXPECT_EQ(store.getInt("n", c.key, 77), c.expected) << c.key;
    EXPECT_EQ(store.getInt("nosection", "hex", 5), 5);
    EXPECT_FLOAT_EQ(store.getFloat("n", "f", 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(store.getFloat("n", "none", 2.5f), 2.5f);
    EXPECT_STREQ(store.getString("n", "word", "d"), "abc");
    EXPECT_EQ(store.getString("n", "none", nullptr), nullptr);
    // The text has no entry for these two keys, so the defaults carried by the cfg keys come back.
    EXPECT_EQ(store.getInt(cfg::windowFps), 30);
    EXPECT_STREQ(store.getString(cfg::textFontFace), "ＭＳ ゴシック");
}

// "config.ini" as a person may leave it: numbers the game computes with are
// read within their key's range; switches keep what they hold.
TEST(TextProperty, ExtremeConfigNumbersAreReadWithinTheKeysRange) {
    // Numbers outside a key's range move to the nearest bound: a width of 2147483647 gives 7680
    // and one of -2147483648 gives 0. The lower bound is not 0 for each key, as textCache ends at
    // 1 and windowY at -65536.
    struct Case {
        const cfg::IntKey& key;
        const char* stored;
        int expected;
    } cases[] = {
        {cfg::windowWidth, "2147483647", 7680},
        {cfg::windowWidth, "-2147483648", 0},
        {cfg::textAutoSpeed, "-2147483648", 0},
        {cfg::textAutoSpeed, "2147483647", 3},
        {cfg::windowX, "2147483647", 65536},
        {cfg::windowY, "-2147483648", -65536},
        {cfg::windowFps, "2147483647", 1000},
        {cfg::windowFullWidth, "2147483647", 16384},
        {cfg::windowFullHeight, "-1", 0},
        {cfg::textCache, "-2147483648", 1},
        {cfg::systemCacheSize, "2147483647", 1048576},
        {cfg::systemArchiveEntryLimit, "2147483647", 4096},
        {cfg::windowWidth, "1600", 1600},
        {cfg::windowBgStop, "7", 7},
    };
    for (const Case& c : cases) {
        // Section and key names come from the cfg key itself, so each case stores its number
        // exactly where getInt looks for it.
        const std::string text = std::string("[") + c.key.section + "]\n" + c.key.key + "=" + c.stored + "\n";
        TextProperty store(text.data(), text.size());
        EXPECT_EQ(store.getInt(c.key), c.expected) << c.key.key << "=" << c.stored;
    }
}

TEST(TextProperty, GetKeysListsInByteOrderAndCreatesTheSection) {
    const std::string text = "[s]\nb=1\na=2\nB=3\n";
    TextProperty store(text.data(), text.size());
    // Capital letters have lower byte values than small ones, so "B" comes before "a".
    EXPECT_EQ(store.getKeys("s"), (std::vector<std::string>{"B", "a", "b"}));
    // Asking for an unknown section adds it, and the saved file below shows it as an empty
    // "[new]".
    EXPECT_TRUE(store.getKeys("new").empty());
    ScratchDir dir;
    ASSERT_EQ(store.save(dir.file("k.ini")), 0);
    EXPECT_EQ(readWholeFile(dir.file("k.ini")), "[new]\r\n[s]\r\nB=3\r\na=2\r\nb=1\r\n");
}

namespace {

// Records each proposed change and then gives a fixed answer; false refuses the change. The entry
// is made before onAsk runs, so a test sees the question even if the callback removes this
// listener.
class RecordingListener : public PropertyListener {
public:
    explicit RecordingListener(bool accept) : m_accept(accept) {}
    bool onChangeInt(const std::string& section, const std::string& key, int value) override {
        asked.push_back(section + "/" + key + "=" + std::to_string(value));
        // Runs while the store is still going through its listeners, which lets a test change the
        // list in the middle of a round.
        if (onAsk) onAsk();
        return m_accept;
    }
    bool onChangeString(const std::string& section, const std::string& key, const char* value) override {
        asked.push_back(section + "/" + key + "=" + value);
        if (onAsk) onAsk();
        return m_accept;
    }
    std::vector<std::string> asked;
    std::function<void()> onAsk;

private:
    bool m_accept;
};

}  // namespace

// The first value is set before any listener exists, so it is stored and saved unasked. The
// refusing listener is added first to show that a refusal does not end the round: the accepting
// one is still asked.
TEST(TextProperty, RefusedChangeLeavesValueAndFileButAsksEveryListener) {
    ScratchDir dir;
    const std::string path = dir.file("config.ini");
    TextProperty store(path);
    store.setAutoSave(true);
    store.set("game", "difficulty", "1");
    const std::string saved = readWholeFile(path);
    ASSERT_EQ(saved, "[game]\r\ndifficulty=1\r\n");

    RecordingListener refuses(false), accepts(true);
    store.addListener(&refuses);
    store.addListener(&accepts);
    store.setInt("game", "difficulty", 3);
    store.setString("game", "difficulty", "4");
    const Entries both{"game/difficulty=3", "game/difficulty=4"};
    EXPECT_EQ(refuses.asked, both);
    EXPECT_EQ(accepts.asked, both);
    EXPECT_EQ(store.getInt("game", "difficulty", 0), 1);
    EXPECT_EQ(readWholeFile(path), saved);

    store.removeListener(&refuses);
    // With the refusing listener gone, the same change reaches both the value and the file.
    store.setInt("game", "difficulty", 3);
    EXPECT_EQ(store.getInt("game", "difficulty", 0), 3);
    EXPECT_EQ(refuses.asked.size(), 2u);
    EXPECT_EQ(readWholeFile(path), "[game]\r\ndifficulty=3\r\n");
}

TEST(TextProperty, ListenersRemovedWhileAskedAreNotAskedAgain) {
    TextProperty store;
    RecordingListener first(true), second(true), third(true);
    // The order of adding is the order of asking, which the removals below depend on.
    store.addListener(&first);
    store.addListener(&second);
    store.addListener(&third);
    // The first removes itself and the third; the second still gets asked.
    first.onAsk = [&] {
        store.removeListener(&first);
        store.removeListener(&third);
    };
    store.setInt("s", "k", 1);
    store.setInt("s", "k", 2);
    // Third was still listed when the first change began, yet it is not asked, so the round must
    // notice removals as it goes. Second is asked both times and accepts.
    EXPECT_EQ(first.asked, Entries{"s/k=1"});
    EXPECT_EQ(second.asked, (Entries{"s/k=1", "s/k=2"}));
    EXPECT_TRUE(third.asked.empty());
    EXPECT_EQ(store.getInt("s", "k", 0), 2);

    second.onAsk = [&] { store.removeAllListeners(); };
    // Third now stands behind second, which empties the list before third has its turn.
    store.addListener(&third);
    store.setInt("s", "k", 3);
    store.setInt("s", "k", 4);
    // The change to 3 is the last one second hears of. The change to 4 finds no listeners and is
    // stored without a question.
    EXPECT_EQ(second.asked.size(), 3u);
    EXPECT_TRUE(third.asked.empty());
    EXPECT_EQ(store.getInt("s", "k", 0), 4);
}

TEST(TextProperty, AutoSaveCreatesTheFileAtTheFirstChangeSortedByteWise) {
    ScratchDir dir;
    const std::string path = dir.file("config.ini");
    TextProperty store(path);
    EXPECT_EQ(store.getInt(cfg::windowFps), 30);  // missing file: defaults
    // Neither opening a missing file nor reading a default creates it.
    EXPECT_FALSE(std::filesystem::exists(path));
    store.setAutoSave(true);
    store.setInt("window", "fps", 60);
    store.setInt("battle", "mute_bgm", 1);
    // Key b is set before a, and window before battle; the file must come out sorted all the same.
    store.setString("text", "b", "x y");
    store.setString("text", "a", "0xff00ff00");
    EXPECT_EQ(readWholeFile(path),
              "[battle]\r\nmute_bgm=1\r\n[text]\r\na=0xff00ff00\r\nb=x y\r\n[window]\r\nfps=60\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}),
              1);  // no temporary file left behind
}

// Each value holds something the grammar treats in a special way. A leading blank, for example,
// would be skipped after the '=' unless the value is written in quotes, and a line end would cut
// it off.
TEST(TextProperty, SaveThenLoadReturnsAwkwardValues) {
    const std::vector<std::string> values = {
        " leading", "trailing ",    "\ttab",      "two\nlines", "cr\rin", " ",
        "a=b#c",    "ボーナス[ー]", "say \"hi\"", "last\n",     "\r\n",   "0x1f",
    };
    ScratchDir dir;
    const std::string path = dir.file("awkward.ini");
    TextProperty store;
    // The index makes the key, so the second loop can find each value again whatever order the
    // file has.
    for (std::size_t i = 0; i < values.size(); ++i) store.set("s", "k" + std::to_string(i), values[i]);
    ASSERT_EQ(store.save(path), 0);
    TextProperty loaded(path);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string key = "k" + std::to_string(i);
        // The default "(absent)" tells a lost entry from one that came back changed.
        EXPECT_STREQ(loaded.getString("s", key, "(absent)"), values[i].c_str()) << key;
    }
}

// A quoted value ends at the next quote, so one that holds quotes itself cannot be written that
// way. Here the leading blank and the opening quote are lost and the rest is kept; k3 and section
// b show that the lines after it are still read correctly.
TEST(TextProperty, ValuesThatCannotBeQuotedDoNotDisturbLaterLines) {
    ScratchDir dir;
    const std::string path = dir.file("odd.ini");
    TextProperty store;
    store.set("a", "k1", " \"both\" kinds");
    store.set("a", "k2", "\"quoted\"");
    store.set("a", "k3", "after");
    store.set("b", "k", "next");
    ASSERT_EQ(store.save(path), 0);
    TextProperty loaded(path);
    EXPECT_STREQ(loaded.getString("a", "k1", ""), "both\" kinds");
    EXPECT_STREQ(loaded.getString("a", "k2", ""), "quoted\"");
    EXPECT_STREQ(loaded.getString("a", "k3", ""), "after");
    EXPECT_STREQ(loaded.getString("b", "k", ""), "next");
}

TEST(TextProperty, UnreadableAndUnwritableFiles) {
    ScratchDir dir;
    TextProperty store;
    // After the failed load the store can still be used: it takes a value and is saved below.
    EXPECT_EQ(store.load(dir.file("missing.ini")), -1);
    store.set("s", "k", "v");
    const std::string nowhere = dir.file("no/such/folder/x.ini");
    // Saving does not create missing folders; it fails and leaves nothing behind.
    EXPECT_EQ(store.save(nowhere), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));

    // An existing file is replaced only by a complete new one.
    const std::string path = dir.file("keep.ini");
    ASSERT_EQ(store.save(path), 0);
    TextProperty reloaded(path);
    EXPECT_STREQ(reloaded.getString("s", "k", ""), "v");
}
