/*
 * Parses text tables embedded as resources and checks the entries found in them. A helper finds a
 * resource by name and hands its bytes to a TextProperty, which the tests query by cfg key or by
 * section and key. The sound test does not fix file names; it compares them with one another to
 * see which entries share a file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ConfigKeys.h"
#include "core/TextProperty.h"
#include "platform/Resource.h"

namespace {

std::unique_ptr<TextProperty> loadResourceTable(const char* name) {
    platform::ResourceView res = platform::findResource(name);
    // EXPECT, because the fatal ASSERT form does not compile in a function that returns a value.
    EXPECT_TRUE(res) << name;
    return std::make_unique<TextProperty>(reinterpret_cast<const char*>(res.data), res.size);
}

}  // namespace

TEST(Resources, WindowSettings) {
    auto info = loadResourceTable("INFOFILE");
    EXPECT_STREQ(info->getString(cfg::infoClassName), "mireva");
    EXPECT_STREQ(info->getString(cfg::infoTitle), "mireva");
}

TEST(Resources, SoundEffectTableSharesFilesAsThePlayersExpect) {
    auto table = loadResourceTable("SOUNDFILE");
    auto file = [&](const char* section, const char* key) {
        // A missing entry becomes "", and the std::string below makes comparisons go by content,
        // not by pointer.
        const char* f = table->getString(section, key, "");
        return std::string(f);
    };
    const std::string click = file("effect", "click");
    const std::string cancel = file("effect", "cancel");
    EXPECT_FALSE(click.empty());
    EXPECT_FALSE(cancel.empty());
    EXPECT_NE(click, cancel);
    // Only the first pair names its type; the braces after it take the same one.
    for (auto [section, key] :
         {std::pair{"select", "click"}, {"button", "click"}, {"save", "select"}, {"save", "change"}})
        EXPECT_EQ(file(section, key), click) << section << "/" << key;
    EXPECT_EQ(file("select", "cancel"), cancel);

    // Files of their own, all different and none of the two shared ones.
    std::vector<std::string> own;
    for (auto [section, key] : {std::pair{"menu", "open"},
                                {"save", "cancel"},
                                {"map", "door"},
                                {"map", "walk"},
                                {"map", "door_not_open"},
                                {"map", "wall"}}) {
        std::string f = file(section, key);
        EXPECT_FALSE(f.empty()) << section << "/" << key;
        EXPECT_NE(f, click);
        EXPECT_NE(f, cancel);
        for (const std::string& other : own) EXPECT_NE(f, other) << section << "/" << key;
        // Added after the comparisons, so a name is not compared with itself.
        own.push_back(f);
    }
    EXPECT_TRUE(file("menu", "click").empty());  // asked for, never held
    EXPECT_TRUE(table->getKeys("all").empty());
}
