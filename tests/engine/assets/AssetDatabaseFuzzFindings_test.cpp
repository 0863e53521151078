// Inputs the fuzzer found that once crashed a load; each must now be one
// error naming the file, with the rest of the load untouched.
#include "engine/assets/AssetDatabase.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetDatabaseFuzzFindings, EachIsOneErrorNamingTheFile) {
    const struct {
        const char* label;
        const char* text;
    } cases[] = {
        // A number too large for a double was an uncaught out_of_range.
        {"number overflow", "9e99994v9999y9name9"},
        {"number overflow in an asset", R"({"type": "X", "name": "n", "value": 1e999})"},
    };
    for (const auto& c : cases) {
        eng::RecordingLogSink log;
        eng::AssetDatabase database;
        EXPECT_EQ(database.LoadText(c.text, "found.json"), 1) << c.label;
        ASSERT_EQ(log.ErrorCount(), 1) << c.label;
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "found.json: "), 1) << c.label;
    }
}

} // namespace
