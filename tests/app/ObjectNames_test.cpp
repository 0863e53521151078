// --object takes an object's short name or its asset name, and a wrong one
// is answered with the names there are.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectNames, ShortAndFullNamesInAnyCaseFindTheObjectAndWrongOnesListTheNames) {
    const std::vector<std::string> known = {"object_house", "object_lighthouse", "object_gem", "SceneStarter",
                                            "object_mouse"};
    struct Case {
        const char* given;
        const char* found;   // empty: refused
        const char* inError; // for refusals: part of the message
    };
    const Case cases[] = {
        {"house", "object_house", ""},
        {"object_house", "object_house", ""},
        {"House", "object_house", ""},
        {"OBJECT_GEM", "object_gem", ""},
        {"hose", "", "Did you mean house?"},
        {"housse", "", "Did you mean house, mouse?"},
        {"SceneStarter", "", "No object named 'SceneStarter'"}, // an asset, but not an object
        {"zebra", "", "The objects are: gem, house, lighthouse, mouse"},
        {"", "", "The objects are: gem, house"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string error;
        EXPECT_EQ(app::ResolveObjectName(c.given, known, error), c.found);
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
        if (*c.found) {
            EXPECT_TRUE(error.empty());
        } else if (std::string(c.inError).starts_with("The objects")) {
            // Nothing near: no guesses, only the list.
            EXPECT_EQ(error.find("Did you mean"), std::string::npos) << error;
        }
    }
    std::string error;
    EXPECT_EQ(app::ResolveObjectName("house", {}, error), "");
    EXPECT_NE(error.find("no objects"), std::string::npos);
}

} // namespace
