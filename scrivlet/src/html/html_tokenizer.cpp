/*
 * Walks the text from one "<" to the next and returns the first that starts a token. next() moves
 * position_ forward only, and tokenAt tries a comment, then a declaration, then a tag. The helper
 * searches remember their results in members, which stay valid because later calls never ask about
 * an earlier start.
 */
#include "html/html_tokenizer.h"

namespace scrivlet::HTMLMarkdown {
namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isNameCharacter(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u':' || c == u'-';
}

// Each state is its own bit, so one byte per position can hold several: 3 means both outside and
// in double quotes.
enum ScanState : uint8_t { Outside = 1, InDoubleQuotes = 2, InSingleQuotes = 4 };

}  // namespace

std::optional<HTMLToken> HTMLTokenizer::next()
{
    while (position_ < s_.size()) {
        const qsizetype lt = s_.indexOf(u'<', position_);
        if (lt < 0) break;
        if (auto token = tokenAt(lt)) {
            position_ = token->range.end();
            return token;
        }
        // Only the "<" is skipped, so a token inside the failed stretch is still found: "<a '<b>"
        // fails at 0 but yields "<b>" at 4.
        position_ = lt + 1;
    }
    position_ = s_.size();
    return std::nullopt;
}

std::optional<HTMLToken> HTMLTokenizer::tokenAt(qsizetype lt)
{
    const qsizetype n = s_.size();
    HTMLToken token;
    if (s_.sliced(lt).startsWith(u"<!--")) {
        if (const qsizetype end = commentEnd(lt + 4); end >= 0) {
            token.kind = HTMLToken::Kind::Comment;
            token.range = {lt, end + 3 - lt};
            return token;
        }
    }
    // A comment without "-->" lands here too: "<!-- a > b" gives the declaration "<!-- a >".
    if (lt + 1 < n && s_[lt + 1] == u'!') {
        const qsizetype gt = nextGreaterThan(lt + 2);
        if (gt < 0) return std::nullopt;
        token.kind = HTMLToken::Kind::Declaration;
        token.range = {lt, gt + 1 - lt};
        return token;
    }

    token.closing = lt + 1 < n && s_[lt + 1] == u'/';
    const qsizetype nameStart = lt + 1 + (token.closing ? 1 : 0);
    if (nameStart >= n || !isAsciiLetter(s_[nameStart])) return std::nullopt;
    qsizetype nameEnd = nameStart + 1;
    while (nameEnd < n && isNameCharacter(s_[nameEnd])) ++nameEnd;
    const qsizetype gt = tagEnd(nameEnd);
    if (gt < 0) return std::nullopt;
    token.kind = HTMLToken::Kind::Tag;
    token.range = {lt, gt + 1 - lt};
    token.name = {nameStart, nameEnd - nameStart};
    // A self-closing slash stays in the attribute text: "<br/>" has the name {1, 2} and the
    // attributes {3, 1}.
    token.attributes = {nameEnd, gt - nameEnd};
    return token;
}

qsizetype HTMLTokenizer::commentEnd(qsizetype from)
{
    // The initial -2 lies below every start, so the first call always searches.
    if (commentEnd_ == -1 || commentEnd_ >= from) return commentEnd_;
    commentEnd_ = s_.indexOf(u"-->", from);
    return commentEnd_;
}

qsizetype HTMLTokenizer::nextGreaterThan(qsizetype from)
{
    if (greaterThan_ == -1 || greaterThan_ >= from) return greaterThan_;
    greaterThan_ = s_.indexOf(u'>', from);
    return greaterThan_;
}

// The ">" that ends a tag whose attribute text starts at `from`: quoted stretches may hold ">",
// and a quote that never closes (or the end of the input) means the "<" starts no tag.
qsizetype HTMLTokenizer::tagEnd(qsizetype from)
{
    const qsizetype n = s_.size();
    auto walk = [&](bool markDead) -> qsizetype {
        uint8_t state = Outside;
        for (qsizetype k = from; k < n; ++k) {
            // The rest of a walk depends only on position and state, so meeting a known dead pair
            // settles the answer. The state must match: in "<a '<b>" the ">" is dead inside single
            // quotes, yet still ends "<b>" when reached outside quotes.
            if (!deadStates_.empty() && (deadStates_[k] & state)) return -1;
            if (markDead) deadStates_[k] |= state;
            const QChar c = s_[k];
            if (state == Outside) {
                if (c == u'>') return k;
                if (c == u'"') state = InDoubleQuotes;
                else if (c == u'\'') state = InSingleQuotes;
            } else if ((state == InDoubleQuotes && c == u'"') || (state == InSingleQuotes && c == u'\'')) {
                state = Outside;
            }
        }
        return -1;
    };
    // The first walk leaves no marks, because its outcome is not known yet and a tag that closes
    // must not leave dead states behind.
    const qsizetype gt = walk(false);
    if (gt >= 0) return gt;
    // The same walk again, remembering every state it passed through as a dead end.
    if (deadStates_.empty()) deadStates_.assign(size_t(n), 0);
    // It stops where the first walk did, so no pair is marked twice and all failing walks together
    // mark at most three states per position.
    walk(true);
    return -1;
}

}  // namespace scrivlet::HTMLMarkdown
