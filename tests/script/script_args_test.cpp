#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptEngine.h"
#include "script/ScriptText.h"

using Strings = std::vector<std::string>;

TEST(ScriptTokenize, SplitsAtSpacesAndStripsQuotesFromTokenEnds) {
    const struct {
        std::string command;
        Strings tokens;
    } cases[] = {
        {"bg file=a type=fade", {"bg", "file=a", "type=fade"}},
        {"im a  b", {"im", "a", "", "b"}},                   // two spaces: an empty token
        {"alert \"two words\"", {"alert", "two", "words"}},  // no quoting
        {"x 'a' \"b\"\t", {"x", "a", "b"}},
        {"x\ty", {"x\ty"}},   // TAB does not separate
        {"x ", {"x"}},        // nothing after the last space
        {"x \"", {"x", ""}},  // a quote alone trims to empty
        {" x", {"", "x"}},
        {"", {}},
        {"msg=\"a=b\"", {"msg=\"a=b"}},  // inner quotes stay
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptEngine::tokenize(c.command), c.tokens) << c.command;
}

TEST(ScriptGetArg, FindsKeysBareValuesAndDefaults) {
    const struct {
        Strings args;
        const char* key;
        bool required;
        std::string value;
    } cases[] = {
        {{"file=a", "type=b"}, "type", false, "b"},
        {{"file=a", "type=b"}, "speed", false, ""},
        {{"a", "file=b"}, "default", false, "a"},
        {{"file=b", "a"}, "default", false, "a"},
        {{"a"}, "file", true, "a"},  // a required key falls back to the bare argument
        {{"b", "file=c"}, "file", true, "c"},
        {{"text=a=b"}, "text", false, "a"},          // a further "=" is lost
        {{"file= \"x y\" "}, "file", false, "x y"},  // quotes and blanks around the value go
        {{"", "a"}, "default", false, ""},           // the first empty argument answers default
        {{"File=a"}, "file", false, ""},             // keys are exact
        {{"file=", "x"}, "file", true, "x"},         // empty value, then the bare one
        {{"=v"}, "", false, "v"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptEngine::getArg(c.args, c.key, c.required), c.value) << c.key;
}

TEST(ScriptGetArgDeathTest, ARequiredKeyWithoutValueEndsTheProgram) {
    EXPECT_DEATH(ScriptEngine::getArg({"type=a"}, "file", true), "ScriptEngine error:file");
    // An empty first argument answers "default" with nothing, so the bare one behind it is not reached.
    EXPECT_DEATH(ScriptEngine::getArg({"", "a"}, "chara", true), "ScriptEngine error:chara");
}

TEST(ScriptSplit, SplitsAtStringsSeparatorsAndShiftJisCharacters) {
    EXPECT_EQ(splitAtString("a==b", "=="), (Strings{"a", "b"}));
    EXPECT_EQ(splitAtString("==a==", "=="), (Strings{"", "a", ""}));
    EXPECT_EQ(splitAtString("a===b", "=="), (Strings{"a", "=b"}));
    EXPECT_EQ(splitAtString("ab", "=="), (Strings{"ab"}));
    EXPECT_EQ(splitAtString("", "=="), (Strings{""}));

    EXPECT_EQ(splitAtAnyOf("a,b;;c,", ",;"), (Strings{"a", "b", "", "c", ""}));
    EXPECT_EQ(splitAtAnyOf("", ","), (Strings{""}));
    EXPECT_EQ(splitAtAnyOf("a, b", ","), (Strings{"a", " b"}));

    const struct {
        std::string text;
        char separator;
        Strings fields;
    } sjis[] = {
        {"name@face@x", '@', {"name", "face", "x"}},
        {"@face", '@', {"", "face"}},
        {"a@@b@", '@', {"a", "", "b"}},  // the last field only when not empty
        {"", '@', {}},
        {"表_ソ", '_', {"表", "ソ"}},
        {"\x81_x_y", '_', {"\x81_x", "y"}},  // a lead byte takes the byte after it untested
        {"ab\x81", '_', {"ab\x81"}},         // a lone lead byte at the end
        {"a\x82@", '@', {"a\x82@"}},
    };
    for (const auto& c : sjis) {
        Strings out{"kept"};
        splitSjisAtChar(c.text.c_str(), c.separator, out);
        Strings expected{"kept"};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}
