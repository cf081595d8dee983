/*
 * Holds the catalogue of slash commands and ranks it against a query. filter() cuts the query into
 * lowercase characters once, scores it against each command's name, aliases and title, and keeps
 * the best score of each command that matches. The commands come back as copies, highest score
 * first, with catalogue order deciding between equals. The public score() applies the same rules
 * to a single pair of words.
 */
#include <scrivlet/slash_commands.h>

#include "text/unicode_text.h"

#include <algorithm>

namespace scrivlet {

// id must copy the parameter before it is moved into the member of the same name. Members are
// initialized in the order the class declares them, not in the order of this list, so id has to be
// declared first.
SlashCommand::SlashCommand(QString name, QString title, std::vector<QString> aliases, QString symbol,
                           bool firstLineOnly)
    : id(name), name(std::move(name)), aliases(std::move(aliases)), title(std::move(title)),
      symbol(std::move(symbol)), firstLineOnly(firstLineOnly)
{
}

namespace SlashCommandCatalog {
namespace {

// A text lowercased and cut into its grapheme clusters, which the views point into.
class Characters {
public:
    explicit Characters(QStringView s) : lower_(text::lowercased(s))
    {
        // Below U+0300 every code unit is a cluster of its own, except CR LF.
        const bool simple = std::none_of(lower_.begin(), lower_.end(), [](QChar c) { return c.unicode() >= 0x300; }) &&
                            !lower_.contains(u"\r\n");
        if (simple) {
            for (qsizetype i = 0; i < lower_.size(); ++i) characters_.push_back(QStringView(lower_).sliced(i, 1));
            return;
        }
        text::Graphemes clusters(lower_);
        while (const auto cluster = clusters.next())
            characters_.push_back(QStringView(lower_).sliced(cluster->location, cluster->length));
    }
    // A copy's views would still point into the string of the original object. Declaring these
    // also rules out implicit moves.
    Characters(const Characters&) = delete;
    Characters& operator=(const Characters&) = delete;

    const std::vector<QStringView>& list() const { return characters_; }

private:
    QString lower_;
    std::vector<QStringView> characters_;
};

// Scores fall into tiers: 1000 for equality, just under 800 for a prefix, and much smaller values
// for characters found in order with gaps. No value means that the query does not match.
std::optional<int> score(const std::vector<QStringView>& q, const std::vector<QStringView>& w)
{
    // An empty query matches each word equally, so filter() then returns the commands in catalogue
    // order.
    if (q.empty()) return 1;
    if (w == q) return 1000;
    // Among prefix matches the shorter word wins: "co" scores 796 against "code" and 791 against
    // "codeblock".
    if (w.size() >= q.size() && std::equal(q.begin(), q.end(), w.begin())) return 800 - int(w.size());

    size_t k = 0;
    // With -2 a match at index 0 does not count as following another; -1 would give it 10 points
    // instead of 3.
    int previous = -2;
    int first = -1;
    int total = 0;
    // Takes the earliest place for each query character. "hd" in "heading" matches at 0 and 3 and
    // scores 3 + 3 - 0 = 6; "ding" matches at 3 to 6 and scores 3 + 10 + 10 + 10 - 3 = 30.
    for (int j = 0; j < int(w.size()) && k < q.size(); ++j) {
        if (w[size_t(j)] != q[k]) continue;
        total += j == previous + 1 ? 10 : 3;
        if (first < 0) first = j;
        ++k;
        previous = j;
    }
    if (k < q.size()) return std::nullopt;
    // A late start costs points and can make the score negative: "k" in "blockquote" gives 3 - 4 =
    // -1. That is still a match, so callers must test whether there is a value, not its sign.
    return total - first;
}

// The order of the entries is visible behaviour: it is the result for an empty query and settles
// ties in filter().
std::vector<SlashCommand> buildCatalogue()
{
    const std::vector<QString> heading{u"heading"_qs};
    // The shared aliases bring up the alerts as a group: "callout" scores 1000 for each of the
    // five, which then keep their order here.
    const std::vector<QString> alert{u"alert"_qs, u"callout"_qs};
    return {
        {u"h1"_qs, u"Heading 1"_qs, heading, u"textformat.size.larger"_qs},
        {u"h2"_qs, u"Heading 2"_qs, heading, u"textformat.size"_qs},
        {u"h3"_qs, u"Heading 3"_qs, heading, u"textformat.size"_qs},
        {u"h4"_qs, u"Heading 4"_qs, heading, u"textformat.size.smaller"_qs},
        {u"h5"_qs, u"Heading 5"_qs, heading, u"textformat.size.smaller"_qs},
        {u"h6"_qs, u"Heading 6"_qs, heading, u"textformat.size.smaller"_qs},
        {u"bold"_qs, u"Bold"_qs, {}, u"bold"_qs},
        {u"italic"_qs, u"Italic"_qs, {}, u"italic"_qs},
        {u"strike"_qs, u"Strikethrough"_qs, {u"strikethrough"_qs}, u"strikethrough"_qs},
        {u"code"_qs, u"Inline code"_qs, {}, u"chevron.left.forwardslash.chevron.right"_qs},
        {u"bullet"_qs, u"Bullet list"_qs, {u"ul"_qs, u"list"_qs}, u"list.bullet"_qs},
        {u"numbered"_qs, u"Numbered list"_qs, {u"ol"_qs}, u"list.number"_qs},
        {u"todo"_qs, u"Task list"_qs, {u"task"_qs, u"checkbox"_qs}, u"checklist"_qs},
        {u"quote"_qs, u"Blockquote"_qs, {u"blockquote"_qs}, u"text.quote"_qs},
        {u"codeblock"_qs, u"Code block"_qs, {u"fence"_qs}, u"curlybraces"_qs},
        {u"table"_qs, u"Table"_qs, {}, u"tablecells"_qs},
        {u"url"_qs, u"Link"_qs, {u"link"_qs}, u"link"_qs},
        {u"attach"_qs, u"Attach image"_qs, {u"upload"_qs, u"picture"_qs, u"photo"_qs}, u"paperclip"_qs},
        {u"image"_qs, u"Image link"_qs, {u"img"_qs}, u"photo"_qs},
        {u"hr"_qs, u"Horizontal rule"_qs, {u"divider"_qs}, u"minus"_qs},
        {u"note"_qs, u"Note alert"_qs, alert, u"info.circle"_qs},
        {u"tip"_qs, u"Tip alert"_qs, alert, u"lightbulb"_qs},
        {u"important"_qs, u"Important alert"_qs, alert, u"exclamationmark.bubble"_qs},
        {u"warning"_qs, u"Warning alert"_qs, alert, u"exclamationmark.triangle"_qs},
        {u"caution"_qs, u"Caution alert"_qs, alert, u"exclamationmark.octagon"_qs},
        {u"mermaid"_qs, u"Mermaid diagram"_qs, {}, u"flowchart"_qs},
        {u"math"_qs, u"Math block"_qs, {}, u"function"_qs},
        {u"footnote"_qs, u"Footnote"_qs, {}, u"textformat.superscript"_qs},
        {u"frontmatter"_qs, u"Front matter"_qs, {}, u"doc.text"_qs, true},
        {u"toc"_qs, u"Table of contents"_qs, {}, u"list.bullet.indent"_qs},
        {u"date"_qs, u"Today's date"_qs, {}, u"calendar"_qs},
        {u"time"_qs, u"Current time"_qs, {}, u"clock"_qs},
        {u"details"_qs, u"Details block"_qs, {}, u"chevron.right.square"_qs},
    };
}

}  // namespace

const std::vector<SlashCommand>& all()
{
    // Built on the first call and constant from then on, so references and pointers to its
    // elements stay valid until the program shuts down.
    static const std::vector<SlashCommand> catalogue = buildCatalogue();
    return catalogue;
}

std::optional<int> score(QStringView query, QStringView word)
{
    // Both temporaries live until the end of this full expression, so the views in their lists
    // stay valid throughout the scoring.
    return score(Characters(query).list(), Characters(word).list());
}

std::vector<SlashCommand> filter(QStringView query, bool onFirstLine)
{
    const Characters q(query);
    struct Ranked {
        // Points into the catalogue returned by all(), so sorting moves only small records;
        // commands are copied once their order is settled.
        const SlashCommand* command;
        int score;
    };
    std::vector<Ranked> ranked;
    for (const SlashCommand& command : all()) {
        if (command.firstLineOnly && !onFirstLine) continue;
        std::optional<int> best;
        auto consider = [&](QStringView word) {
            const std::optional<int> s = score(q.list(), Characters(word).list());
            if (s && (!best || *s > *best)) best = s;
        };
        consider(command.name);
        for (const QString& alias : command.aliases) consider(alias);
        // Spaces are removed so that a query typed without them can match: "tasklist" equals "Task
        // list" and scores 1000. The removal works on a copy because it edits in place.
        consider(QString(command.title).remove(u' '));
        if (best) ranked.push_back({&command, *best});
    }
    // The sort must be stable. For "h" the commands h1 to h6 and hr each score 798, and they keep
    // their catalogue order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.score > b.score; });

    std::vector<SlashCommand> out;
    out.reserve(ranked.size());
    for (const Ranked& r : ranked) out.push_back(*r.command);
    return out;
}

}  // namespace SlashCommandCatalog
}  // namespace scrivlet
