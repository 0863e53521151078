/*
 * Loads typed variables from JSON text into an asset database and checks the two values each one
 * holds: InitialValue, which is authored, and RuntimeValue, which starts as a copy of it and may
 * change during play. Types are registered before anything is loaded or created. The tests cover a
 * valid value of every type, a reload that discards runtime changes, values of the wrong type, and
 * variables created in code. A recording log sink lets them check the messages as well as the
 * values.
 */
#include "blackboard/ValueVariables.h"

#include "blackboard/BlackboardAssets.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace {

class ValueVariablesTest : public testing::Test {
protected:
    void SetUp() override { RegisterBlackboardAssetTypes(db); }

    // Checks both values of a variable against one expected value. The trace adds the variable's
    // name to a failure, which would otherwise show just the lines in this helper. The ASSERT
    // leaves this helper alone, so the calling test goes on to its next variable.
    template <class V, class T>
    void ExpectBoth(std::string_view name, const T& expected) {
        SCOPED_TRACE(std::string(name));
        const V* variable = db.Find<V>(name);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->InitialValue, expected);
        EXPECT_EQ(variable->RuntimeValue, expected);
    }

    // Declared before db and therefore destroyed after it, so the sink is still there while the
    // database is torn down.
    eng::RecordingLogSink log;
    eng::AssetDatabase db;
};

TEST_F(ValueVariablesTest, LoadingSetsInitialAndRuntimeValueOfEveryType) {
    // LoadText returns the number of errors, so 0 means that every entry was accepted, including
    // the three at the end that give no InitialValue.
    EXPECT_EQ(db.LoadText(R"({"assets": [
        {"type": "BoolVariable", "name": "muted", "InitialValue": true},
        {"type": "FloatVariable", "name": "lineWidth", "InitialValue": 0.015},
        {"type": "IntVariable", "name": "completed", "InitialValue": -2147483648},
        {"type": "StringVariable", "name": "pack", "InitialValue": "Animals"},
        {"type": "Vector2Variable", "name": "stick", "InitialValue": [0.5, -1]},
        {"type": "Vector3Variable", "name": "head", "InitialValue": [0, 1.7, -0.25]},
        {"type": "QuaternionVariable", "name": "turn", "InitialValue": [0, 0.7071068, 0, 0.7071068]},
        {"type": "FloatVariable", "name": "unsetFloat"},
        {"type": "QuaternionVariable", "name": "unsetTurn"},
        {"type": "StringVariable", "name": "unsetText"}
    ]})",
                          "values.json"),
              0);
    EXPECT_TRUE(log.Entries().empty());
    ExpectBoth<BoolVariable>("muted", true);
    ExpectBoth<FloatVariable>("lineWidth", 0.015f);
    // The literal 2147483648 does not fit a 32-bit int, so the smallest value is written as
    // -2147483647 - 1.
    ExpectBoth<IntVariable>("completed", std::int32_t{-2147483647 - 1});
    ExpectBoth<StringVariable>("pack", std::string("Animals"));
    ExpectBoth<Vector2Variable>("stick", glm::vec2(0.5f, -1.0f));
    ExpectBoth<Vector3Variable>("head", glm::vec3(0.0f, 1.7f, -0.25f));
    // JSON lists a quaternion as x, y, z, w, while this constructor takes w first: [0, 0.7071068,
    // 0, 0.7071068] becomes w 0.7071068, x 0, y 0.7071068, z 0.
    ExpectBoth<QuaternionVariable>("turn", glm::quat(0.7071068f, 0.0f, 0.7071068f, 0.0f));
    ExpectBoth<FloatVariable>("unsetFloat", 0.0f);
    // A rotation left unset is the identity, with w = 1, and not four zeros.
    ExpectBoth<QuaternionVariable>("unsetTurn", glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ExpectBoth<StringVariable>("unsetText", std::string());
}

TEST_F(ValueVariablesTest, RuntimeChangesLastOnlyUntilTheNextLoad) {
    EXPECT_EQ(db.LoadText(R"({"assets": [{"type": "FloatVariable", "name": "scale", "InitialValue": 1.25},
                                         {"type": "StringVariable", "name": "last", "InitialValue": "none"}]})",
                          "values.json"),
              0);
    // Changing RuntimeValue leaves InitialValue at 1.25, which is what the reload below goes back
    // to.
    db.Find<FloatVariable>("scale")->RuntimeValue = 3.0f;
    db.Find<StringVariable>("last")->RuntimeValue = "Birds";
    EXPECT_EQ(db.Find<FloatVariable>("scale")->InitialValue, 1.25f);

    EXPECT_EQ(db.Reload(), 0);
    // The variables are looked up again by name after the reload, so the test does not depend on
    // earlier pointers staying valid.
    ExpectBoth<FloatVariable>("scale", 1.25f);
    ExpectBoth<StringVariable>("last", std::string("none"));
}

// True when the variable "bad" holds the type's default in both values.
template <class V>
bool AtDefault(const eng::AssetDatabase& db) {
    const V fresh;
    const V* v = db.Find<V>("bad");
    // A missing variable gives false, so a faulty asset that was dropped instead of defaulted
    // fails the test.
    return v && v->InitialValue == fresh.InitialValue && v->RuntimeValue == fresh.InitialValue;
}

// An InitialValue of the wrong type: an error naming the file and asset, the
// type's default in both values, and the other variables still load.
TEST_F(ValueVariablesTest, WrongInitialValueIsReportedAndDefaulted) {
    struct Case {
        const char* type;
        const char* value;
        // A plain function pointer lets one table cover variables of different C++ types, each row
        // with its own instantiation of AtDefault.
        bool (*atDefault)(const eng::AssetDatabase&);
    };
    // Each value is JSON source pasted into the document, so "\"0.5\"" is a JSON string and not a
    // number. The rows show that nothing is converted: 1 is no bool, 1.5 is not cut to an int, and
    // an array with one element too many or too few is refused whole.
    const Case cases[] = {
        {"BoolVariable", "1", AtDefault<BoolVariable>},
        {"FloatVariable", "\"0.5\"", AtDefault<FloatVariable>},
        {"IntVariable", "1.5", AtDefault<IntVariable>},
        {"StringVariable", "[]", AtDefault<StringVariable>},
        {"Vector2Variable", "[1, 2, 3]", AtDefault<Vector2Variable>},
        {"Vector3Variable", "[1, 2]", AtDefault<Vector3Variable>},
        {"QuaternionVariable", "[0, 0, 1]", AtDefault<QuaternionVariable>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case has its own database because all of them use the names "bad" and "good".
        eng::AssetDatabase local;
        RegisterBlackboardAssetTypes(local);
        // Without this, messages from earlier cases would add to the count, which must be exactly
        // 1.
        log.Clear();
        const std::string text = std::string(R"({"assets": [{"type": ")") + c.type +
                                 R"(", "name": "bad", "InitialValue": )" + c.value +
                                 R"(}, {"type": "IntVariable", "name": "good", "InitialValue": 4}]})";
        EXPECT_EQ(local.LoadText(text, "broken.json"), 1);
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "broken.json: asset 'bad': key 'InitialValue'"), 1);
        EXPECT_TRUE(c.atDefault(local));
        ASSERT_NE(local.Find<IntVariable>("good"), nullptr);
        EXPECT_EQ(local.Find<IntVariable>("good")->RuntimeValue, 4);
    }
}

TEST_F(ValueVariablesTest, VariablesMadeInCodeStartAtTheirInitialValue) {
    // The callback sets InitialValue and RuntimeValue is taken from it afterwards; copying before
    // the callback ran would leave the type's default there.
    auto& speed = db.Create<FloatVariable>("speed", [](FloatVariable& v) { v.InitialValue = 2.0f; });
    EXPECT_EQ(speed.RuntimeValue, 2.0f);
    EXPECT_EQ(speed.TypeName(), "FloatVariable");
    EXPECT_EQ(db.Find<IntVariable>("speed"), nullptr); // names are unique across types
}

} // namespace
