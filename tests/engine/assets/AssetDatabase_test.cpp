/*
 * Checks how AssetDatabase turns JSON text and directories into typed assets, resolves references
 * between them and reports mistakes. Two asset types serve as probes: Counter notes in a shared
 * journal when it is read and loaded, and Settings reads fields of many kinds. A load first reads
 * its assets, then resolves what they refer to and calls OnLoaded, so types have to be registered
 * beforehand but the order of assets in the files does not matter. Results are judged by the
 * returned error count, the recorded log and the assets found by name.
 */
#include "engine/assets/AssetDatabase.h"

#include "engine/base/Log.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Shared by all Counter assets, whichever database they belong to; SetUp clears it so that entries
// do not carry over from one test to the next.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A value-asset-like counter that records when it is read and loaded.
struct Counter : eng::DataAsset {
    // initial is the authored value and runtime the working copy, so a test can change runtime and
    // see whether a reload restores it.
    int initial = 0;
    int runtime = 0;
    Counter* next = nullptr;
    void Read(const eng::AssetReader& r) override {
        // The fallback -1 differs from the member's 0, so a Counter read without "start" can be
        // told from one that was never read.
        initial = r.Int("start", -1);
        // The named asset may come later in the same load, so next must not be followed inside
        // Read; by the end of the load it points to the target or is null.
        next = r.Asset<Counter>("next");
        Journal().push_back("read " + Name());
    }
    void OnLoaded() override {
        runtime = initial;
        Journal().push_back("loaded " + Name());
    }
};

// color starts at zero while the reader's default is opaque white, so a white result can only have
// come from the reader.
struct Item {
    std::string id;
    glm::vec4 color{0.0f};
};

// Uses every getter of the reader.
struct Settings : eng::DataAsset {
    bool enabled = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 tint{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<float> weights;
    std::vector<int> ids;
    std::vector<std::string> tags;
    float nestedDepth = 0.0f;
    std::vector<Item> items;
    Counter* counter = nullptr;
    std::vector<Counter*> counters;

    void Read(const eng::AssetReader& r) override {
        enabled = r.Bool("enabled");
        // The fallbacks 7, 1.5 and "none" differ from the members' initial values, which shows
        // that a default came through the reader.
        count = r.Int("count", 7);
        speed = r.Float("speed", 1.5f);
        label = r.String("label", "none");
        size = r.Vec2("size");
        offset = r.Vec3("offset");
        tint = r.Color("tint");
        rotation = r.Quat("rotation");
        weights = r.FloatArray("weights");
        ids = r.IntArray("ids");
        tags = r.StringArray("tags");
        // Object gives a reader even when "nested" is missing or not an object; its getters then
        // return their defaults, so no check is needed here.
        nestedDepth = r.Object("nested").Float("depth");
        // ArraySize is 0 for a missing or mistyped "items". An element that is not an object still
        // yields a reader, so it becomes an Item with default values and later elements keep their
        // index.
        for (std::size_t i = 0; i < r.ArraySize("items"); ++i) {
            const eng::AssetReader item = r.ObjectAt("items", i);
            items.push_back({item.String("id"), item.Color("color")});
        }
        counter = r.Asset<Counter>("counter");
        counters = r.AssetArray<Counter>("counters");
    }
};

class AssetDatabaseTest : public testing::Test {
protected:
    // Tests that build a database of their own must repeat the registration, because types are
    // registered per database.
    void SetUp() override {
        Journal().clear();
        db.RegisterType<Counter>("Counter");
        db.RegisterType<Settings>("Settings");
    }
    void TearDown() override {
        // m_dir stays empty unless the test called Dir(), so tests that only load text never touch
        // the disk.
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    // A fresh directory on disk for this test.
    const fs::path& Dir() {
        // Created on first use and then reused, so that every Write in a test lands in the same
        // directory.
        if (m_dir.empty()) {
            // Process id and test name together keep tests that run at the same time apart.
            m_dir = fs::temp_directory_path() / ("pelmora_assets_" + std::to_string(::getpid()) + "_" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
        }
        return m_dir;
    }
    void Write(const fs::path& relative, const std::string& text) {
        const fs::path path = Dir() / relative;
        // Lets relative contain folders, such as "c/d/e.json".
        fs::create_directories(path.parent_path());
        // Opening for output replaces old content, which the reload test uses to edit a file. The
        // temporary stream closes at the end of the statement, so a load that follows sees the
        // whole text.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Declared before db, so it is there to record from the moment db is built until after db is
    // gone.
    eng::RecordingLogSink log;
    eng::AssetDatabase db;

private:
    fs::path m_dir;
};

TEST_F(AssetDatabaseTest, ReaderReadsEveryKindOfField) {
    // The values also probe conversions: "speed" is an integer read as a float, 4.0 in "ids" is a
    // whole number and so accepted as an int, and "tint" has no alpha.
    const int errors = db.LoadText(R"({"assets": [
        {"type": "Counter", "name": "c1", "start": 1},
        {"type": "Counter", "name": "c2", "start": 2},
        {"type": "Settings", "name": "s", "enabled": true, "count": -12, "speed": 2, "label": "hi",
         "size": [1, 2], "offset": [1.5, -2, 3], "tint": [0.1, 0.2, 0.3], "rotation": [0, 0.6, 0, 0.8],
         "weights": [0.5, 1], "ids": [3, 4.0, -5], "tags": ["a", "b"], "nested": {"depth": 9.5},
         "items": [{"id": "x", "color": [1, 0, 0, 0.5]}, {"id": "y"}],
         "counter": "c2", "counters": ["c2", "c1"]}
    ]})",
                                   "settings.json");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(log.ErrorCount(), 0);
    // No entries at all, so the load must not have produced warnings either.
    EXPECT_EQ(log.Entries().size(), 0u);

    const Settings* s = db.Find<Settings>("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Name(), "s");
    EXPECT_EQ(s->TypeName(), "Settings");
    EXPECT_TRUE(s->enabled);
    EXPECT_EQ(s->count, -12);
    EXPECT_EQ(s->speed, 2.0f);
    EXPECT_EQ(s->label, "hi");
    EXPECT_EQ(s->size, glm::vec2(1, 2));
    EXPECT_EQ(s->offset, glm::vec3(1.5f, -2, 3));
    // Three components give an alpha of 1.
    EXPECT_EQ(s->tint, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(s->rotation, glm::quat(0.8f, 0.0f, 0.6f, 0.0f)); // glm takes w first
    EXPECT_EQ(s->weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(s->ids, (std::vector<int>{3, 4, -5}));
    EXPECT_EQ(s->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s->nestedDepth, 9.5f);
    ASSERT_EQ(s->items.size(), 2u);
    EXPECT_EQ(s->items[0].id, "x");
    EXPECT_EQ(s->items[0].color, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(s->items[1].color, glm::vec4(1.0f)); // missing nested key: default
    EXPECT_EQ(s->counter, db.Find<Counter>("c2"));
    EXPECT_EQ(s->counters, (std::vector<Counter*>{db.Find<Counter>("c2"), db.Find<Counter>("c1")}));
}

TEST_F(AssetDatabaseTest, MissingAndNullFieldsGiveDefaultsSilently) {
    // An explicit null counts as a missing field, so it gives the fallback without an error.
    EXPECT_EQ(
        db.LoadText(R"({"type": "Settings", "name": "s", "count": null, "counter": null, "label": null})", "s.json"),
        0);
    const Settings* s = db.Find<Settings>("s");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->enabled);
    EXPECT_EQ(s->count, 7);
    EXPECT_EQ(s->speed, 1.5f);
    EXPECT_EQ(s->label, "none");
    EXPECT_EQ(s->tint, glm::vec4(1.0f));
    EXPECT_EQ(s->rotation, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(s->weights.empty() && s->items.empty() && s->counters.empty());
    EXPECT_EQ(s->counter, nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

// A field of the wrong type: one error naming file, asset and key; the field
// keeps its default; the asset and the rest of the load are unaffected.
TEST_F(AssetDatabaseTest, WrongFieldTypeIsReportedAndDefaulted) {
    // Each row is one bad field, the key path the message must quote, and a check that the field
    // fell back.
    struct Case {
        const char* field;
        const char* key; // as named in the message
        std::function<bool(const Settings&)> isDefault;
    };
    // 3000000000 is above the int limit of 2147483647, and 2.5 is not whole, so both are refused
    // rather than cut. One bad element empties a plain number array, but an asset array drops just
    // the bad reference: "c" stays, hence size 1. "other" exists but is a Settings, so a Counter
    // reference to it is an error.
    const Case cases[] = {
        {R"("enabled": 1)", "enabled", [](const Settings& s) { return !s.enabled; }},
        {R"("count": 2.5)", "count", [](const Settings& s) { return s.count == 7; }},
        {R"("count": 3000000000)", "count", [](const Settings& s) { return s.count == 7; }},
        {R"("count": "3")", "count", [](const Settings& s) { return s.count == 7; }},
        {R"("speed": "fast")", "speed", [](const Settings& s) { return s.speed == 1.5f; }},
        {R"("label": 3)", "label", [](const Settings& s) { return s.label == "none"; }},
        {R"("size": [1])", "size", [](const Settings& s) { return s.size == glm::vec2(0); }},
        {R"("offset": [1, 2, "3"])", "offset", [](const Settings& s) { return s.offset == glm::vec3(0); }},
        {R"("offset": {"x": 1})", "offset", [](const Settings& s) { return s.offset == glm::vec3(0); }},
        {R"("tint": [1, 1])", "tint", [](const Settings& s) { return s.tint == glm::vec4(1); }},
        {R"("rotation": [0, 0, 1])", "rotation", [](const Settings& s) { return s.rotation == glm::quat(1, 0, 0, 0); }},
        {R"("weights": [1, "a"])", "weights", [](const Settings& s) { return s.weights.empty(); }},
        {R"("ids": [1, 1.5])", "ids", [](const Settings& s) { return s.ids.empty(); }},
        {R"("tags": "a")", "tags", [](const Settings& s) { return s.tags.empty(); }},
        {R"("nested": 3)", "nested", [](const Settings& s) { return s.nestedDepth == 0; }},
        {R"("nested": {"depth": true})", "nested.depth", [](const Settings& s) { return s.nestedDepth == 0; }},
        {R"("items": {"id": "x"})", "items", [](const Settings& s) { return s.items.empty(); }},
        {R"("items": [{"id": "x"}, 5])", "items[1]", [](const Settings& s) { return s.items.at(1).id.empty(); }},
        {R"("items": [{"id": 4}])", "items[0].id", [](const Settings& s) { return s.items.at(0).id.empty(); }},
        {R"("counter": 5)", "counter", [](const Settings& s) { return !s.counter; }},
        {R"("counter": "nobody")", "counter", [](const Settings& s) { return !s.counter; }},
        {R"("counter": "other")", "counter", [](const Settings& s) { return !s.counter; }},
        {R"("counters": ["c", "nobody"])", "counters[1]", [](const Settings& s) { return s.counters.size() == 1; }},
        {R"("counters": ["c", "other"])", "counters", [](const Settings& s) { return s.counters.size() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A new database for each row, since the same asset names are used again and would
        // otherwise be reported as duplicates.
        eng::AssetDatabase local;
        local.RegisterType<Counter>("Counter");
        local.RegisterType<Settings>("Settings");
        log.Clear();
        // The faulty asset comes first, so finding "c" loaded shows that the load went on after
        // the error.
        const std::string text = std::string(R"({"assets": [{"type": "Settings", "name": "s", )") + c.field +
                                 R"(}, {"type": "Counter", "name": "c", "start": 4},
                                        {"type": "Settings", "name": "other"}]})";
        EXPECT_EQ(local.LoadText(text, "bad_field.json"), 1);
        ASSERT_EQ(log.ErrorCount(), 1);
        const std::string& message = log.Entries().front().text;
        EXPECT_NE(message.find("bad_field.json"), std::string::npos) << message;
        EXPECT_NE(message.find("'s'"), std::string::npos) << message;
        // Searched with its quotes, so that a message about 'counter' cannot pass for one about
        // 'count'.
        EXPECT_NE(message.find("'" + std::string(c.key) + "'"), std::string::npos) << message;
        const Settings* s = local.Find<Settings>("s");
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(c.isDefault(*s));
        ASSERT_NE(local.Find<Counter>("c"), nullptr);
        // runtime is set in OnLoaded, so 4 shows that the second stage ran for the good asset too.
        EXPECT_EQ(local.Find<Counter>("c")->runtime, 4);
    }
}

// Broken files among good ones: each logs an error naming the bad file, and
// every good asset, before or after it, still loads and resolves.
TEST_F(AssetDatabaseTest, BadFileIsReportedAndTheRestLoads) {
    struct Case {
        const char* text;
        const char* expected; // part of the error message
        int goodInBadFile;    // good assets inside the bad file that still load
    };
    const Case cases[] = {
        {"{\"type\": \"Counter\",\n \"name\": \"x\" \"start\": 1}", "line 2", 0},
        {R"([{"type": "Counter", "name": "x"}])", "expected an asset object", 0},
        {R"({"assets": {"type": "Counter", "name": "x"}})", "\"assets\"", 0},
        {R"({"assets": [3, {"type": "Counter", "name": "x"}]})", "assets[0]", 1},
        {R"({"assets": [{"name": "y"}, {"type": "Counter", "name": "x"}]})", "missing \"type\"", 1},
        {R"({"assets": [{"type": "Countr", "name": "y"}, {"type": "Counter", "name": "x"}]})", "unknown type 'Countr'",
         1},
        {R"({"assets": [{"type": "Counter"}, {"type": "Counter", "name": "x"}]})", "missing \"name\"", 1},
        {R"({"assets": [{"type": "Counter", "name": ""}, {"type": "Counter", "name": "x"}]})", "missing \"name\"", 1},
        {R"({"assets": [{"type": "Counter", "name": 4}, {"type": "Counter", "name": "x"}]})", "missing \"name\"", 1},
        {R"({"assets": [{"type": "Counter", "name": "a"}, {"type": "Counter", "name": "x"}]})",
         "duplicate asset name 'a'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        eng::AssetDatabase local;
        local.RegisterType<Counter>("Counter");
        log.Clear();
        // The row's index in the table names its directory, so files from other rows are not
        // loaded with it.
        const fs::path dir = Dir() / std::to_string(&c - cases);
        fs::create_directories(dir);
        // a.json and c.json sort before and after the bad b.json and refer to each other, so both
        // directions have to resolve across it.
        std::ofstream(dir / "a.json") << R"({"type": "Counter", "name": "a", "start": 1, "next": "c"})";
        std::ofstream(dir / "b.json") << c.text;
        std::ofstream(dir / "c.json") << R"({"type": "Counter", "name": "c", "start": 3, "next": "a"})";

        EXPECT_EQ(local.LoadDirectory(dir), 1);
        ASSERT_EQ(log.ErrorCount(), 1);
        const std::string& message = log.Entries().front().text;
        EXPECT_NE(message.find("b.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;

        // The two good files give 2, plus the good entries inside b.json.
        EXPECT_EQ(local.Count(), 2u + c.goodInBadFile);
        Counter* a = local.Find<Counter>("a");
        Counter* cc = local.Find<Counter>("c");
        ASSERT_TRUE(a && cc);
        // In the duplicate row b.json also defines an "a", without "start", which would give -1. A
        // value of 1 shows that the first definition was kept.
        EXPECT_EQ(a->runtime, 1);
        EXPECT_EQ(a->next, cc);
        EXPECT_EQ(cc->next, a);
    }
}

TEST_F(AssetDatabaseTest, DirectoryLoadsRecursivelyInSortedPathOrderReadingAllBeforeLoadingAny) {
    // Each references the next in load order and the last references the first,
    // so every reference but one points forward.
    Write("b.json", R"({"type": "Counter", "name": "b", "start": 2, "next": "c"})");
    Write("a/z.json", R"({"assets": [{"type": "Counter", "name": "az1", "next": "az2"},
                                     {"type": "Counter", "name": "az2", "next": "b"}]})");
    Write("c/d/e.json", "// comments are allowed\n{\"type\": \"Counter\", \"name\": \"c\", \"next\": \"az1\"}");
    // Only names ending in .json are loaded. The .bak file holds a lone brace, which would raise
    // an error if it were parsed.
    Write("notes.txt", "not an asset");
    Write("b.json.bak", "{");

    EXPECT_EQ(db.LoadDirectory(Dir()), 0);
    EXPECT_EQ(log.ErrorCount(), 0);
    // Paths sort as a/z.json, b.json, c/d/e.json, and assets within one file keep their order.
    // Every "read" precedes the first "loaded", so OnLoaded may use other assets' fields.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"read az1", "read az2", "read b", "read c", "loaded az1",
                                                   "loaded az2", "loaded b", "loaded c"}));
    EXPECT_EQ(db.Count(), 4u);
    const Counter* c = db.Find<Counter>("c");
    ASSERT_NE(c, nullptr);
    // Four steps lead round the ring: c, az1, az2, b and back to c.
    EXPECT_EQ(c->next->next->next->next, c);
    EXPECT_EQ(db.Find<Counter>("b")->runtime, 2);
}

TEST_F(AssetDatabaseTest, LaterLoadsResolveEarlierAssets) {
    EXPECT_EQ(db.LoadText(R"({"type": "Counter", "name": "first"})", "first.json"), 0);
    EXPECT_EQ(db.LoadText(R"({"type": "Counter", "name": "second", "next": "first"})", "second.json"), 0);
    EXPECT_EQ(db.Find<Counter>("second")->next, db.Find<Counter>("first"));
    // Each load calls OnLoaded only on its own assets.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"read first", "loaded first", "read second", "loaded second"}));
}

TEST_F(AssetDatabaseTest, ReloadStartsANewRunFromTheAuthoredValues) {
    Write("counter.json", R"({"type": "Counter", "name": "c", "start": 5})");
    EXPECT_EQ(db.LoadDirectory(Dir()), 0);
    EXPECT_EQ(db.LoadText(R"({"type": "Counter", "name": "t", "start": 6})", "text"), 0);
    // Stands for changes made during play, which a reload must discard.
    db.Find<Counter>("c")->runtime = 99;
    db.Find<Counter>("t")->runtime = 98;
    // Made in code, with no file or text to read it from again, so the reload drops it; loaded
    // text, by contrast, is remembered and loaded again.
    db.Create<Counter>("made");

    EXPECT_EQ(db.Reload(), 0);
    EXPECT_EQ(db.Count(), 2u);
    // Looked up anew instead of through a kept pointer, because the reload starts over with the
    // assets.
    EXPECT_EQ(db.Find<Counter>("c")->runtime, 5);
    EXPECT_EQ(db.Find<Counter>("t")->runtime, 6);
    // Checked before the next lookup, since Find on a missing name logs an error itself.
    EXPECT_EQ(log.ErrorCount(), 0);
    EXPECT_EQ(db.Find<Counter>("made"), nullptr);

    // Files are read again, so an edited file is picked up.
    Write("counter.json", R"({"type": "Counter", "name": "c", "start": 8})");
    EXPECT_EQ(db.Reload(), 0);
    EXPECT_EQ(db.Find<Counter>("c")->runtime, 8);
}

TEST_F(AssetDatabaseTest, FindReportsMissingAndWrongType) {
    db.Create<Settings>("s");
    EXPECT_EQ(db.Find<Counter>("nobody"), nullptr);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Asset not found: nobody"), 1);
    EXPECT_EQ(db.Find<Counter>("s"), nullptr);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Asset s is a Settings, not a Counter"), 1);
    // Asking for the base type finds an asset of any type, so a caller can test for a name without
    // knowing its type.
    EXPECT_NE(db.Find<eng::DataAsset>("s"), nullptr);
}

TEST_F(AssetDatabaseTest, CreatedAssetsAreFindableAndLoaded) {
    // The setup function fills in the authored values before OnLoaded runs, taking the place of
    // Read for an asset made in code.
    Counter& c = db.Create<Counter>("c", [](Counter& counter) { counter.initial = 3; });
    EXPECT_EQ(c.runtime, 3); // setup ran before OnLoaded
    EXPECT_EQ(db.Find<Counter>("c"), &c);
    EXPECT_EQ(c.TypeName(), "Counter");
    EXPECT_EQ(db.LoadText(R"({"type": "Counter", "name": "d", "next": "c"})", "d.json"), 0);
    EXPECT_EQ(db.Find<Counter>("d")->next, &c);

    // A taken name: reported, the new asset is usable but not findable.
    Settings& dup = db.Create<Settings>("c");
    // Writes through the returned reference to show that the rejected asset is still alive.
    dup.count = 1;
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "duplicate asset name 'c'"), 1);
    EXPECT_EQ(db.Find<Counter>("c"), &c);
    // "c" and "d"; the asset with the taken name is not counted.
    EXPECT_EQ(db.Count(), 2u);
}

TEST_F(AssetDatabaseTest, UnknownKeysAreWarnedNotCounted) {
    // Misspelt keys at three depths: in the asset, in an array element and in a nested object. The
    // return value stays 0 because warnings are not errors.
    EXPECT_EQ(db.LoadText(R"({"type": "Settings", "name": "s", "sped": 3, "items": [{"id": "a", "colour": [1, 1, 1]}],
                              "nested": {"depht": 1}})",
                          "typo.json"),
              0);
    EXPECT_EQ(log.ErrorCount(), 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "typo.json: asset 's': unknown key 'sped'"), 1);
    // The key is given with its full path, so the right element of the array can be found.
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "typo.json: asset 's': unknown key 'items[0].colour'"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "typo.json: asset 's': unknown key 'nested.depht'"), 1);
    // Exactly three, so "type", "name" and the keys that were read must not be reported as
    // unknown.
    EXPECT_EQ(log.Entries().size(), 3u);
}

TEST_F(AssetDatabaseTest, MissingDirectoryIsOneError) {
    // Dir() itself exists, so the missing subdirectory is the only possible error, and it must be
    // reported once rather than pass for an empty directory.
    EXPECT_EQ(db.LoadDirectory(Dir() / "absent"), 1);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "absent"), 1);
    EXPECT_EQ(db.Count(), 0u);
}

} // namespace
