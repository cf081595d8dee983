/*
 * Checks the catalogue of slash commands, the score of a query against one word, and the ranked
 * list that a query gives. The ranking tests call filter for the order and then work out each
 * command's best score again through score, so an expected row shows both the place and the reason
 * for it. Commands meant for the first line are tested with and without that condition.
 */
#include <scrivlet/slash_commands.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// GoogleTest looks for the printer in the namespace of the type, and these macros open the one Qt
// was built with, if it has one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(u", ").toStdString() << ']'; }
QT_END_NAMESPACE

namespace scrivlet {
namespace {

QStringList names(const std::vector<SlashCommand>& commands)
{
    QStringList out;
    for (const SlashCommand& c : commands) out << c.name;
    return out;
}

// Each ranked command with the score of its best word, as "name score".
QStringList ranking(const QString& query, bool onFirstLine = false)
{
    QStringList out;
    for (const SlashCommand& c : SlashCommandCatalog::filter(query, onFirstLine)) {
        // A word that does not match counts as INT_MIN, below any real score, because real scores
        // can be negative.
        int best = INT_MIN;
        QStringList words{c.name};
        for (const QString& alias : c.aliases) words << alias;
        // The title takes part without its spaces, so a query typed as one word can run across
        // them.
        words << QString(c.title).remove(u' ');
        for (const QString& word : words) best = std::max(best, SlashCommandCatalog::score(query, word).value_or(INT_MIN));
        out << c.name + u' ' + QString::number(best);
    }
    return out;
}

TEST(SlashCommands, Catalogue)
{
    const auto& all = SlashCommandCatalog::all();
    // Stops the test on a wrong size, as the fixed indices below would otherwise read past the
    // end.
    ASSERT_EQ(all.size(), 33u);
    EXPECT_EQ(all.front(), SlashCommand(u"h1"_qs, u"Heading 1"_qs, {u"heading"_qs}, u"textformat.size.larger"_qs));
    EXPECT_EQ(all[17], SlashCommand(u"attach"_qs, u"Attach image"_qs, {u"upload"_qs, u"picture"_qs, u"photo"_qs},
                                    u"paperclip"_qs));
    EXPECT_EQ(all[28], SlashCommand(u"frontmatter"_qs, u"Front matter"_qs, {}, u"doc.text"_qs, true));
    EXPECT_EQ(all.back().name, u"details"_qs);
    for (const SlashCommand& c : all) EXPECT_EQ(c.id, c.name);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const SlashCommand& c) { return c.firstLineOnly; }), 1);
}

TEST(SlashCommands, Scores)
{
    // An equal word scores 1000 and a word that starts with the query 800 less its length: 798 for
    // "h1", 793 for "heading". In these rows a single character found further in scores 3 less its
    // position, so "h" at 3 in "math" gives 0 and at 7 in "strikethrough" gives -4. Letters out of
    // reach give nullopt, not a low number.
    const struct {
        QString query;
        QString word;
        std::optional<int> score;
    } cases[] = {
        {u""_qs, u"bold"_qs, 1},
        {u"bold"_qs, u"bold"_qs, 1000},
        {u"BOLD"_qs, u"bold"_qs, 1000},
        {u"h"_qs, u"h1"_qs, 798},
        {u"h"_qs, u"heading"_qs, 793},
        {u"ol"_qs, u"bold"_qs, 12},
        {u"bd"_qs, u"bold"_qs, 6},
        {u"xyz"_qs, u"bold"_qs, std::nullopt},
        {u"bolder"_qs, u"bold"_qs, std::nullopt},
        {u"h"_qs, u"strikethrough"_qs, -4},
        {u"h"_qs, u"math"_qs, 0},
        {u"É"_qs, u"école"_qs, 795},
        {u"e"_qs, u"e\u0301cole"_qs, -1},  // "é" is one character: the query matches the last "e"
        {u"🙂"_qs, u"a🙂"_qs, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlashCommandCatalog::score(c.query, c.word), c.score)
            << c.query.toStdString() << " against " << c.word.toStdString();
}

TEST(SlashCommands, EmptyQueryListsTheCatalogue)
{
    const QStringList everything = names(SlashCommandCatalog::all());
    // An empty query keeps the catalogue's own order, and off the first line just "frontmatter"
    // drops out.
    EXPECT_EQ(names(SlashCommandCatalog::filter(u"", true)), everything);
    QStringList offFirstLine = everything;
    offFirstLine.removeAll(u"frontmatter"_qs);
    EXPECT_EQ(names(SlashCommandCatalog::filter(u"", false)), offFirstLine);
}

TEST(SlashCommands, RanksTheWorkedQueries)
{
    // A negative score is still a match, so "strike" is listed, at the end; a command is left out
    // when none of its words match.
    EXPECT_EQ(ranking(u"h"_qs), QStringList({u"h1 798"_qs, u"h2 798"_qs, u"h3 798"_qs, u"h4 798"_qs, u"h5 798"_qs,
                                              u"h6 798"_qs, u"hr 798"_qs, u"todo 2"_qs, u"attach 2"_qs, u"math 0"_qs,
                                              u"strike -4"_qs}));
    // The score can come from a word other than the name: "toc" does not begin with "ta", and its
    // 785 means a matching word of 15 letters.
    EXPECT_EQ(ranking(u"ta"_qs).mid(0, 3), QStringList({u"todo 796"_qs, u"table 795"_qs, u"toc 785"_qs}));
    EXPECT_EQ(ranking(u"al"_qs).mid(0, 5), QStringList({u"note 795"_qs, u"tip 795"_qs, u"important 795"_qs,
                                                        u"warning 795"_qs, u"caution 795"_qs}));
    EXPECT_EQ(ranking(u"ul"_qs).front(), u"bullet 1000"_qs);
    EXPECT_TRUE(ranking(u"front"_qs).isEmpty());
    EXPECT_EQ(ranking(u"front"_qs, true), QStringList{u"frontmatter 789"_qs});
    // The query runs past the space in the title: joined up it has 11 characters, and 800 - 11
    // gives 789.
    EXPECT_EQ(ranking(u"Today'sd"_qs).front(), u"date 789"_qs);
    EXPECT_TRUE(ranking(u"qqq"_qs).isEmpty());
}

}  // namespace
}  // namespace scrivlet
