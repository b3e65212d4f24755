/*
 * Pins down how the engine stores assignments and judges conditions. The first character of a name
 * picks the store it goes to or comes from, and ScriptWorld supplies those stores and records the
 * calls made on them. Single conditions are tried directly, then in comma lists, where evaluation
 * ends as soon as the result is settled. Malformed input to a condition ends the process, so those
 * cases are death tests.
 */
#include <gtest/gtest.h>

#include "script_fixture.h"

using namespace testsupport;

TEST(ScriptSetValue, StoresByPrefix) {
    ScriptWorld world;
    auto engine = world.makeEngine();
    const struct {
        std::string joined;
        std::vector<std::string> calls;
    } cases[] = {
        {"name=value", {"setValue name=value"}}, {"#name=value", {"setValue name=value"}},
        {"!seen=1", {"setSystemValue seen=1"}},  {"@12=true", {"setFlag 12=1"}},
        {"@12=TRUE", {"setFlag 12=0"}},  // only "true" sets a flag
        {"@12=false", {"setFlag 12=0"}},         {" \"name\"\t=\" v \"", {"setValue name=v"}},
        {"name=", {"setValue name="}},
    };
    for (const auto& c : cases) {
        world.calls.clear();
        EXPECT_TRUE(engine->setValue(c.joined)) << c.joined;
        EXPECT_EQ(world.calls, c.calls) << c.joined;
    }
    // Refused are a second equals sign, a name that is empty or becomes empty once its quotes are
    // gone, and text without an equals sign. An empty value is fine, as "name=" above shows.
    for (const char* bad : {"a=b=c", "=v", "\"\"=v", "novalue", ""}) EXPECT_FALSE(engine->setValue(bad)) << bad;
}

TEST(ScriptSetValue, TheCommandJoinsItsArguments) {
    ScriptWorld world;
    auto engine = world.start("[setValue rank = 3]\n[setValue !clear=1]\n");
    // Neither command waits, so one step runs both.
    engine->run();
    EXPECT_EQ(world.value.values["rank"], "3");
    EXPECT_EQ(world.value.system["clear"], "1");
}

TEST(ScriptSetValueDeathTest, AnAssignmentWithoutNameEndsTheProgram) {
    ScriptWorld world;
    auto engine = world.start("[setValue = 3]\n");
    EXPECT_DEATH(engine->run(), "setValue error:setValue = 3");
}

TEST(ScriptCondition, TriesTheOperatorsInOrderAndResolvesSides) {
    ScriptWorld world;
    auto engine = world.makeEngine();
    // Equality compares text, so "10" differs from "010", while the ordering operators compare
    // numbers, so 10 >= 3 holds. Text that is no number counts as 0: an unset value is below 1,
    // and a set flag, which reads as "true", is not >= 1.
    world.value.values["rank"] = "10";
    world.value.values["name"] = "ann";
    world.value.system["x"] = "1";
    world.value.flags[5] = true;
    const struct {
        const char* condition;
        bool holds;
    } cases[] = {
        {"#rank>=3", true},   {"#rank==10", true},    {"#rank==010", false}, {"#rank>10", false},  {"#rank<11", true},
        {"#rank<=10", true},  {"#rank=<10", true},    {"#rank=>11", false},  {"#rank!=10", false}, {"#name==ann", true},
        {"#name!=bob", true}, {"#missing==0", false}, {"#missing<1", true},  {"@5==true", true},   {"@6==false", true},
        {"@5>=1", false},     {"!x==1", true},        {"!y==1", false},      {"abc<1", true},      {"\"a\"==a", true},
        {"1=>1", true},       {"2=<1", false},        {"a>b", false},        {"-2<-1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(engine->evalCondition(c.condition), c.holds) << c.condition;
}

TEST(ScriptCondition, ListsStopAtTheFirstDecidingItem) {
    ScriptWorld world;
    auto engine = world.makeEngine();
    EXPECT_TRUE(engine->evalAndList("1==1, 2==2"));
    EXPECT_FALSE(engine->evalAndList("1==1,1==2,broken"));  // the third item is never evaluated
    EXPECT_TRUE(engine->evalOrList("1==2,\t1==1,broken"));
    EXPECT_FALSE(engine->evalOrList("1==2,2==3"));
}

TEST(ScriptConditionDeathTest, MalformedConditionsEndTheProgram) {
    ScriptWorld world;
    auto engine = world.makeEngine();
    EXPECT_DEATH(engine->evalCondition("abc"), "if error :abc");
    EXPECT_DEATH(engine->evalCondition("a==b==c"), "if error :a==b==c");
    EXPECT_DEATH(engine->evalCondition("==b"), "if parameter error :==b");
    // A side that is empty as written is an error, quotes included, whereas an unset value such as
    // #missing merely resolves to nothing.
    EXPECT_DEATH(engine->evalCondition("a>\"\""), "if parameter error :a>\"\"");
    EXPECT_DEATH(engine->evalAndList(""), "if error :");
    EXPECT_DEATH(engine->evalAndList("1==1,bad"), "if error :bad");
}
