/*
 * Checks a settings store kept as one JSON object in a file: typed setters write it, typed getters
 * answer from the loaded values, and a getter whose type does not fit answers as if the key were
 * absent. The tests look at both sides, the store's answers and the file's own text, because the
 * store promises not to rewrite, lose or overwrite what is on disk without need. Loading problems
 * are read from loadProblem() and failed writes arrive as a signal.
 */
#include "model_fixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(DefaultsStore, ValuesKeepTheirJsonTypeAcrossAReload)
{
    DefaultsFile file;
    {
        // The store is gone before the file is read, so the second one can take its values from
        // the file alone.
        auto store = file.open();
        store->setBool("flag", false);
        store->setInt("count", 4);
        store->setDouble("size", 14.0);
        store->setString("name", "SF Mono");
        store->setStringList("roots", {"/a", "/b"});
        // The nested braces make an array that holds one object, [{"root": "/a"}].
        store->setJson("sessions", nlohmann::json::array({{{"root", "/a"}}}));
    }
    const nlohmann::json stored = file.read();
    EXPECT_TRUE(stored["flag"].is_boolean());
    EXPECT_TRUE(stored["count"].is_number_integer());
    EXPECT_TRUE(stored["size"].is_number_float()) << "14.0 must not come back as the integer 14";
    EXPECT_TRUE(stored["roots"].is_array());

    auto store = file.open();
    EXPECT_EQ(store->boolValue("flag"), false);
    EXPECT_EQ(store->intValue("count"), 4);
    EXPECT_EQ(store->doubleValue("size"), 14.0);
    EXPECT_EQ(store->stringValue("name"), "SF Mono");
    EXPECT_EQ(store->stringListValue("roots"), (QStringList{"/a", "/b"}));
    ASSERT_NE(store->jsonValue("sessions"), nullptr);
    EXPECT_EQ(*store->jsonValue("sessions"), stored["sessions"]);
    EXPECT_TRUE(store->loadProblem().isEmpty());
}

// A stored value answers only the types it converts to exactly.
TEST(DefaultsStore, WrongTypesCountAsAbsent)
{
    // An empty optional means that the getter of that type must answer as if the key were absent.
    struct Case {
        const char* json;
        std::optional<bool> boolean;
        std::optional<int> integer;
        std::optional<double> real;
        std::optional<QString> string;
        std::optional<QStringList> list;
    };
    // 4.0 answers as the integer 4 because nothing is lost. 3000000000 is beyond a 32-bit int,
    // whose largest value is 2147483647, but fits a double. 9007199254740993 is 2^53 + 1, which no
    // double holds, so even the double is absent. An empty array is a list, while one element that
    // is no string spoils the whole list.
    const Case cases[] = {
        {"true", true, {}, {}, {}, {}},
        {"1", {}, 1, 1.0, {}, {}},
        {"-7", {}, -7, -7.0, {}, {}},
        {"4.0", {}, 4, 4.0, {}, {}},
        {"1.35", {}, {}, 1.35, {}, {}},
        {"\"1.35\"", {}, {}, {}, "1.35", {}},
        {"\"true\"", {}, {}, {}, "true", {}},
        {"3000000000", {}, {}, 3e9, {}, {}},
        {"-3000000000", {}, {}, -3e9, {}, {}},
        {"9007199254740993", {}, {}, {}, {}, {}},
        {"[\"a\", \"b\"]", {}, {}, {}, {}, QStringList{"a", "b"}},
        {"[]", {}, {}, {}, {}, QStringList{}},
        {"[\"a\", 1]", {}, {}, {}, {}, {}},
        {"null", {}, {}, {}, {}, {}},
        {"{\"a\": 1}", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        DefaultsFile file;
        file.write(std::string("{\"key\": ") + c.json + "}");
        auto store = file.open();
        // The raw value is there in every case, null included, so the empty answers below come
        // from the conversion and not from a missing key.
        EXPECT_NE(store->jsonValue("key"), nullptr);
        EXPECT_EQ(store->boolValue("key"), c.boolean) << c.json;
        EXPECT_EQ(store->intValue("key"), c.integer) << c.json;
        EXPECT_EQ(store->doubleValue("key"), c.real) << c.json;
        EXPECT_EQ(store->stringValue("key"), c.string) << c.json;
        EXPECT_EQ(store->stringListValue("key"), c.list) << c.json;
    }
}

TEST(DefaultsStore, AnAbsentFileIsAnEmptyStoreCreatedOnlyByTheFirstChange)
{
    DefaultsFile file;
    auto store = file.open();
    EXPECT_EQ(store->jsonValue("key"), nullptr);
    // Opening and asking for a value leave the folder as it was.
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(store->loadProblem().isEmpty());
    store->setInt("key", 1);
    EXPECT_EQ(file.read(), nlohmann::json({{"key", 1}}));
}

// A damaged file is never replaced by the defaults: it is renamed aside, a
// second damaged one beside the first, and the user is told where it went.
TEST(DefaultsStore, ADamagedFileIsKeptAside)
{
    DefaultsFile file;
    // The first text is cut off in the middle of a value; the second is valid JSON but an array,
    // and the store needs an object. Both count as damaged.
    for (const std::string damaged : {"{\"restoreSession\": fal", "[1, 2]"}) {
        file.write(damaged);
        auto store = file.open();
        EXPECT_EQ(store->jsonValue("restoreSession"), nullptr);
        EXPECT_TRUE(store->loadProblem().contains(qPath(file.path()))) << store->loadProblem().toStdString();
        // The file is already moved away on opening, before any change, so the write below starts
        // a new one, which the next round damages in turn.
        EXPECT_FALSE(file.exists());
        store->setBool("restoreSession", true);
    }
    EXPECT_EQ(file.folder().names(), (std::vector<std::string>{"defaults.json", "defaults.json.damaged",
                                                               "defaults.json.damaged-2"}));
    EXPECT_EQ(agendo::test::slurp(file.folder().path() / "defaults.json.damaged"), "{\"restoreSession\": fal");
    EXPECT_EQ(agendo::test::slurp(file.folder().path() / "defaults.json.damaged-2"), "[1, 2]");
    EXPECT_EQ(file.read(), nlohmann::json({{"restoreSession", true}}));
}

TEST(DefaultsStore, AFailedWriteIsReportedAndTheValueStillApplies)
{
    TempFolder folder;
    // The folder "missing" does not exist, so the write has nowhere to go; the names checked at
    // the end show that the store did not create it.
    DefaultsStore store(qPath(folder.path() / "missing" / "defaults.json"));
    QSignalSpy failures(&store, &DefaultsStore::writeFailed);
    store.setString("fontName", "Hack");
    ASSERT_EQ(failures.count(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().contains("missing/defaults.json"));
    EXPECT_EQ(store.stringValue("fontName"), "Hack");
    EXPECT_TRUE(folder.names().empty());
}

// Only a change rewrites the file (a hard link to it shows whether it was replaced); a file
// changed or removed from outside, or a write that failed, is written again.
TEST(DefaultsStore, TheFileIsWrittenWhenItsTextWouldChange)
{
    DefaultsFile file;
    // A write replaces the file, so it shows as a new inode.
    auto inode = [&] { return readFileStamp(file.path())->inode; };
    auto store = file.open();
    store->setJson("sessions", nlohmann::json::array({{{"root", "/a"}, {"mode", "split"}}}));
    store->setDouble("size", 14.0);
    const auto written = inode();
    auto rewritten = [&] { return inode() != written; };
    // The same object with its keys in another order: nlohmann::json sorts an object's keys, so
    // its text stays the same and no write is due.
    store->setJson("sessions", nlohmann::json::array({{{"mode", "split"}, {"root", "/a"}}}));
    store->setDouble("size", 14.0);
    EXPECT_FALSE(rewritten());
    store->setInt("size", 14);
    EXPECT_TRUE(rewritten());
    EXPECT_TRUE(file.read()["size"].is_number_integer()) << "14 and 14.0 are the same number but not the same text";

    // The store still holds 14, so comparing with its own value alone would skip this write and
    // leave the outside "{}" in place.
    file.write("{}");
    store->setInt("size", 14);
    EXPECT_EQ(file.read()["size"], 14);
    std::filesystem::remove(file.path());
    store->setInt("size", 14);
    EXPECT_EQ(file.read()["size"], 14);

    TempFolder folder;
    DefaultsStore failing(qPath(folder.path() / "later" / "defaults.json"));
    failing.setBool("restoreSession", false);
    std::filesystem::create_directory(folder.path() / "later");
    // The same value again: had the failed write counted as done, this call would change nothing
    // and the file would stay absent.
    failing.setBool("restoreSession", false);
    EXPECT_EQ(nlohmann::json::parse(agendo::test::slurp(folder.path() / "later" / "defaults.json")),
              nlohmann::json({{"restoreSession", false}}));
}

}  // namespace
}  // namespace agendo::ui::test
