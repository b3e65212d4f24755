/*
 * Checks that a resource lookup finds INFOFILE and comes back empty for an unknown name.
 */
#include <gtest/gtest.h>

#include "platform/Resource.h"

TEST(Resource, CarriesTheWindowSettingsAndNothingUnknown) {
    auto info = platform::findResource("INFOFILE");
    ASSERT_TRUE(info);
    EXPECT_FALSE(platform::findResource("NOSUCHRESOURCE"));
}
