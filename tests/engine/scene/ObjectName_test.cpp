/*
 * Checks that eng::ObjectName gives back the exact bytes it was built from: after construction,
 * after copying, after assignment over each name of the table, and after assignment to itself.
 */
#include "engine/scene/ObjectName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Around the 15 characters kept in place, and names with bytes a count could
// be mistaken for.
TEST(ObjectName, KeepsEveryNameExactlyThroughCopiesAndAssignment) {
    // The explicit length 8 keeps the embedded NUL and the three characters after it; built from
    // the bare literal, the string would end at "with".
    const std::string cases[] = {"",
                                 "line",
                                 "vertex 12345",
                                 std::string(14, 'a'),
                                 std::string(15, 'b'),
                                 std::string(16, 'c'),
                                 std::string("with\0nul", 8),
                                 std::string(15, char(0x80)),
                                 std::string(300, 'x') + "end"};
    for (const std::string& s : cases) {
        const eng::ObjectName name(s);
        EXPECT_EQ(name.String(), s);
        eng::ObjectName copy(name);
        EXPECT_EQ(copy.String(), s);
        // Pairs each name with all nine, so a short name replaces a long one, a long one a short
        // one, and each name also replaces its equal.
        for (const std::string& other : cases) {
            eng::ObjectName assigned(other);
            assigned = name;
            EXPECT_EQ(assigned.String(), s) << "was " << other.size() << " long";
        }
        const eng::ObjectName& same = copy;
        copy = same; // onto itself
        EXPECT_TRUE(copy == s);
    }
}

} // namespace
