// A Markdown document as people write them, of about the size asked for:
// front matter, headings, paragraphs with inline marks and links, bullet,
// task and numbered lists, tables, quotes and fenced code in several
// languages, each section drawn anew from a fixed seed.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace agendo::ui::bench {

// Builds Markdown text by appending randomly chosen blocks until it holds at least the requested
// number of UTF-16 units. The length is tested only between sections, so the result can overshoot
// by most of a section, and a size of 0 yields just the front matter and title. The lambdas share
// one generator with a fixed seed, so a given build repeats the same text for the same size.
// Adding, removing or reordering a draw changes everything after it.
inline QString realisticDocument(qsizetype size)
{
    static const QStringList words = QStringLiteral(
        "plan release window editor preview render folder item status priority task feature bug review agent "
        "commit branch merge spec table column value layout scroll index cache memory thread worker queue timer "
        "session user repo file image diagram export print theme").split(u' ');
    QRandomGenerator random(7);
    const auto word = [&] { return words[random.bounded(int(words.size()))]; };
    const auto sentence = [&](int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i) {
            // Values 0, 1 and 2 of 20 give emphasis, code and a link, so about 15 in 100 words
            // carry a mark.
            const int mark = random.bounded(20);
            if (mark == 0) parts << u'*' + word() + u'*';
            else if (mark == 1) parts << u'`' + word() + QStringLiteral("()`");
            else if (mark == 2) parts << u'[' + word() + QStringLiteral("](notes/") + word() + QStringLiteral(".md)");
            else parts << word();
        }
        QString text = parts.join(u' ') + u'.';
        // A sentence that opens with a marked word starts with a sign such as '*', which toUpper
        // leaves alone.
        text[0] = text[0].toUpper();
        return text;
    };
    const auto paragraph = [&] {
        QStringList sentences;
        // The upper bounds are exclusive: 2 to 6 sentences of 6 to 17 words.
        for (int i = random.bounded(2, 7); i > 0; --i) sentences << sentence(random.bounded(6, 18));
        return sentences.join(u' ');
    };

    QString text = QStringLiteral("---\nid: FEAT-large-document-0001\ntitle: A large document\nstatus: open\n---\n\n"
                                  "# A large document\n\n");
    for (int section = 1; text.size() < size; ++section) {
        // chopped(1) takes off the full stop that sentence() adds, as a heading has none.
        text += QStringLiteral("## Section %1: %2\n\n%3\n\n").arg(section).arg(sentence(4).chopped(1), paragraph());
        for (int block = random.bounded(1, 4); block > 0; --block) {
            switch (random.bounded(6)) {
            case 0:
                for (int i = random.bounded(3, 8); i > 0; --i) text += QStringLiteral("- ") + sentence(10) + u'\n';
                break;
            case 1:
                for (int i = random.bounded(2, 7); i > 0; --i)
                    text += QStringLiteral("- [%1] ").arg(random.bounded(2) ? u'x' : u' ') + sentence(8) + u'\n';
                break;
            case 2:
                // The limit is drawn again before each item: the first two always come, a third
                // follows in 3 of 4 cases, and a sixth never does.
                for (int i = 1; i < random.bounded(3, 7); ++i) text += QStringLiteral("%1. ").arg(i) + sentence(9) + u'\n';
                break;
            case 3: {
                // Header, delimiter line and rows share this count, because a table is recognised
                // only if header and delimiter have equally many cells.
                const int columns = random.bounded(3, 6);
                QString header = QStringLiteral("|");
                for (int c = 0; c < columns; ++c) header += u' ' + word() + QStringLiteral(" |");
                text += header + QStringLiteral("\n|") + QStringLiteral("---|").repeated(columns) + u'\n';
                for (int r = random.bounded(3, 9); r > 0; --r) {
                    QString row = QStringLiteral("|");
                    for (int c = 0; c < columns; ++c) row += u' ' + word() + QStringLiteral(" |");
                    text += row + u'\n';
                }
                break;
            }
            case 4: {
                static const char* const languages[] = {"cpp", "python", "js", "bash", "json"};
                text += QStringLiteral("```") + QLatin1String(languages[random.bounded(5)]) + u'\n';
                for (int i = random.bounded(4, 15); i > 0; --i) {
                    // Each arg call fills the lowest markers left: two words, then the number as
                    // %3, then two more words.
                    text += QStringLiteral("    ").repeated(random.bounded(3)) +
                            QStringLiteral("%1_%2(%3, \"%4\"); // %5\n")
                                .arg(word(), word())
                                .arg(random.bounded(100))
                                .arg(word(), word());
                }
                text += QStringLiteral("```\n");
                break;
            }
            default:
                text += QStringLiteral("> ") + sentence(12) + QStringLiteral("\n\n### ") + sentence(3).chopped(1) +
                        QStringLiteral("\n\n") + paragraph() + u'\n';
            }
            // The blank line ends the block; without it, a table straight after another would be
            // read as more rows of the first.
            text += u'\n';
        }
    }
    return text;
}

}  // namespace agendo::ui::bench
