#include "markdown/highlight_inlines.h"

#include "markdown/highlight_cmark.h"

#include <cmark-gfm/houdini.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace agendo::highlight_detail {
namespace {

constexpr std::size_t no_run = std::numeric_limits<std::size_t>::max();

bool is_ascii_punct(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// cmark_isspace
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t skip_spaces(std::string_view s, std::size_t at)
{
    while (at < s.size() && is_space(s[at])) ++at;
    return at;
}

// An entity after "&" as cmark decodes it: the bytes it takes (0 when there
// is none) and the text it stands for.
std::size_t decode_entity(std::string_view after_ampersand, std::string& decoded)
{
    cmark_strbuf buffer;
    cmark_strbuf_init(cmark_get_default_mem_allocator(), &buffer, 0);
    const bufsize_t taken = houdini_unescape_ent(&buffer, reinterpret_cast<const uint8_t*>(after_ampersand.data()),
                                                 static_cast<bufsize_t>(after_ampersand.size()));
    decoded.assign(reinterpret_cast<const char*>(buffer.ptr), static_cast<std::size_t>(buffer.size));
    cmark_strbuf_free(&buffer);
    return static_cast<std::size_t>(taken);
}

// A link destination after "(" and white space, as cmark's manual_scan_link_url reads it.
std::optional<std::size_t> destination_end(std::string_view s, std::size_t at)
{
    std::size_t i = at;
    if (i < s.size() && s[i] == '<') {
        for (++i; i < s.size();) {
            if (s[i] == '>') return i + 1 < s.size() ? std::optional(i + 1) : std::nullopt;
            if (s[i] == '\n' || s[i] == '<') return std::nullopt;
            i += s[i] == '\\' ? 2 : 1;
        }
        return std::nullopt;
    }
    std::size_t open_parens = 0;
    while (i < s.size()) {
        if (s[i] == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
            i += 2;
        } else if (s[i] == '(') {
            if (++open_parens > 32) return std::nullopt;
            ++i;
        } else if (s[i] == ')') {
            if (open_parens == 0) break;
            --open_parens;
            ++i;
        } else if (is_space(s[i])) {
            if (i == at) return std::nullopt;
            break;
        } else {
            ++i;
        }
    }
    if (i >= s.size()) return std::nullopt;
    return i;
}

// A link title at `at`, or `at` when there is none. cmark scans titles with a
// longest-match pattern: a quote preceded by a backslash may end the title or
// continue it, and the title takes the furthest end it can reach.
std::size_t title_end(std::string_view s, std::size_t at)
{
    if (at >= s.size() || (s[at] != '"' && s[at] != '\'' && s[at] != '(')) return at;
    const char close = s[at] == '(' ? ')' : s[at];
    std::size_t end = at;
    for (std::size_t i = at + 1; i < s.size() && s[i] != '\0'; ++i) {
        const bool escaped = s[i - 1] == '\\' && i - 1 > at;
        if (s[i] == close) {
            end = i + 1;
            if (!escaped) break;
        } else if (close == ')' && s[i] == '(' && !escaped) {
            break;
        }
    }
    return end;
}

// "(destination title)" after a link's text, or none.
std::optional<std::size_t> inline_link_end(std::string_view s, std::size_t at)
{
    if (at >= s.size() || s[at] != '(') return std::nullopt;
    const auto url_end = destination_end(s, skip_spaces(s, at + 1));
    if (!url_end) return std::nullopt;
    const std::size_t title_start = skip_spaces(s, *url_end);
    const std::size_t after_title = title_start == *url_end ? title_start : title_end(s, title_start);
    const std::size_t close = skip_spaces(s, after_title);
    if (close < s.size() && s[close] == ')') return close + 1;
    return std::nullopt;
}

// "[label]" after a link's text (empty for a collapsed reference), or none.
std::optional<std::size_t> link_label_end(std::string_view s, std::size_t at)
{
    constexpr std::size_t max_label_length = 1000;
    if (at >= s.size() || s[at] != '[') return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = at + 1; i < s.size() && s[i] != '\0';) {
        if (s[i] == '[') return std::nullopt;
        if (s[i] == ']') return i + 1;
        const std::size_t step = s[i] == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1]) ? 2 : 1;
        i += step;
        length += step;
        if (length > max_label_length) return std::nullopt;
    }
    return std::nullopt;
}

class InlinePlacer {
public:
    InlinePlacer(std::string_view content, const SourceMap& map, std::string_view document,
                 std::vector<RawSpan>& out)
        : content_(content), map_(map), document_(document), out_(out)
    {
    }

    bool place(cmark_node* block)
    {
        const auto enter_node = [this](cmark_node* node) {
            if (cmark_node_get_type(node) != CMARK_NODE_TEXT) end_text_run();
            if (!enter(node)) return Visit::Stop;
            return is_container(node) ? Visit::Children : Visit::SkipChildren;
        };
        const auto exit_node = [this](cmark_node*) {
            end_text_run();
            return close();
        };
        const bool placed = walk_descendants(block, enter_node, exit_node);
        end_text_run();
        return placed && open_.empty() && skip_spaces(content_, at_) == content_.size();
    }

private:
    // An inline whose end is still to come.
    struct Open {
        std::string_view closing;  // what ends it in the content
        bool link = false;         // a link or image: a destination or reference may follow "]"
        bool autolink = false;
        std::size_t span = 0;      // index in out_
    };

    bool enter(cmark_node* node)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        switch (type) {
        case CMARK_NODE_TEXT:
            return text(node_literal(node));
        case CMARK_NODE_SOFTBREAK:
            return line_break();
        case CMARK_NODE_LINEBREAK:
            // After a backslash break the next line's white space stays in its text.
            if (next_is("\\")) return ++at_, line_break(false);
            return line_break();
        case CMARK_NODE_CODE:
            return code_span();
        case CMARK_NODE_HTML_INLINE:
            return html(node_literal(node));
        case CMARK_NODE_EMPH:
            return open_delimited(SpanKind::Emphasis, 1);
        case CMARK_NODE_STRONG:
            return open_delimited(SpanKind::Strong, 2);
        case CMARK_NODE_LINK:
            if (next_is("<")) return open(SpanKind::Link, "<", {">", false, true});
            return open(SpanKind::Link, "[", {"]", true});
        case CMARK_NODE_IMAGE:
            return open(SpanKind::Image, "![", {"]", true});
        default:
            if (is_strikethrough(node)) {
                const std::size_t run_end = std::min(content_.find_first_not_of('~', at_), content_.size());
                return run_end - at_ <= 2 && open_delimited(SpanKind::Strikethrough, run_end - at_);
            }
            return false;  // no other inline node comes from the extensions in use
        }
    }

    static bool is_container(cmark_node* node)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        return type == CMARK_NODE_EMPH || type == CMARK_NODE_STRONG || type == CMARK_NODE_LINK ||
               type == CMARK_NODE_IMAGE || is_strikethrough(node);
    }

    bool next_is(std::string_view expected) const { return content_.substr(at_).starts_with(expected); }

    std::size_t add_span(std::size_t start, std::size_t end, SpanKind kind)
    {
        out_.push_back({map_.document_offset(start), map_.document_end(end), kind});
        return out_.size() - 1;
    }

    bool open(SpanKind kind, std::string_view opening, Open open)
    {
        if (!next_is(opening)) return false;
        open.span = add_span(at_, at_, kind);
        at_ += opening.size();
        if (open.autolink) ++autolinks_;
        open_.push_back(open);
        return true;
    }

    // Emphasis takes its delimiters from the content side of a run, so the
    // outer of two nested inlines starts first: "***x***" is <em><strong>.
    bool open_delimited(SpanKind kind, std::size_t count)
    {
        if (count == 0 || at_ + count > content_.size()) return false;
        const std::string_view delimiters = content_.substr(at_, count);
        if (delimiters.find_first_not_of(delimiters[0]) != std::string_view::npos) return false;
        if (delimiters[0] != '*' && delimiters[0] != '_' && delimiters[0] != '~') return false;
        return open(kind, delimiters, {delimiters});
    }

    bool close()
    {
        if (open_.empty()) return false;
        const Open open = open_.back();
        open_.pop_back();
        if (!next_is(open.closing)) return false;
        at_ += open.closing.size();
        if (open.autolink) --autolinks_;
        if (open.link) at_ = link_tail_end(at_);
        out_[open.span].end = map_.document_end(at_);
        return true;
    }

    // After "]": an inline destination, else a reference label, else nothing (a shortcut).
    std::size_t link_tail_end(std::size_t at) const
    {
        if (const auto end = inline_link_end(content_, at)) return *end;
        if (const auto end = link_label_end(content_, at)) return *end;
        return at;
    }

    // Text literals are the source less backslash escapes and with entities
    // decoded; an autolink's address has entities decoded but no escapes.
    bool text(std::string_view literal)
    {
        const std::size_t start = at_;
        std::string decoded;
        for (std::size_t i = 0; i < literal.size();) {
            if (at_ >= content_.size()) return false;
            const char c = content_[at_];
            if (c == '\\' && autolinks_ == 0 && at_ + 1 < content_.size() && is_ascii_punct(content_[at_ + 1]) &&
                literal[i] == content_[at_ + 1]) {
                at_ += 2;
                ++i;
                continue;
            }
            if (c == '&') {
                const std::size_t taken = decode_entity(content_.substr(at_ + 1), decoded);
                if (taken > 0 && literal.substr(i).starts_with(decoded)) {
                    at_ += 1 + taken;
                    i += decoded.size();
                    continue;
                }
            }
            if (c != literal[i]) return false;
            ++at_;
            ++i;
        }
        // cmark splits text at characters that might start markup; ids are looked for in the joined run.
        if (run_start_ == no_run) run_start_ = start;
        return true;
    }

    void end_text_run()
    {
        if (run_start_ == no_run) return;
        if (at_ > run_start_) {
            find_item_ids(document_, map_.document_offset(run_start_), map_.document_end(at_), out_);
        }
        run_start_ = no_run;
    }

    // White space, one line ending, and the next line's leading white space.
    bool line_break(bool skip_indentation = true)
    {
        skip_blanks();
        if (next_is("\r\n")) at_ += 2;
        else if (next_is("\n") || next_is("\r")) ++at_;
        else return false;
        if (skip_indentation) skip_blanks();
        return true;
    }

    void skip_blanks()
    {
        while (at_ < content_.size() && (content_[at_] == ' ' || content_[at_] == '\t')) ++at_;
    }

    // From a run of backticks to the next run of exactly as many.
    bool code_span()
    {
        const std::size_t ticks = std::min(content_.find_first_not_of('`', at_), content_.size()) - at_;
        if (ticks == 0) return false;
        for (std::size_t run = content_.find('`', at_ + ticks); run != std::string_view::npos;) {
            const std::size_t run_end = std::min(content_.find_first_not_of('`', run), content_.size());
            if (run_end - run == ticks) {
                add_span(at_, run_end, SpanKind::InlineCode);
                at_ = run_end;
                return true;
            }
            run = content_.find('`', run_end);
        }
        return false;
    }

    bool html(std::string_view literal)
    {
        if (!next_is(literal)) return false;
        add_span(at_, at_ + literal.size(), SpanKind::Html);
        at_ += literal.size();
        return true;
    }

    std::string_view content_;
    const SourceMap& map_;
    std::string_view document_;
    std::vector<RawSpan>& out_;
    std::size_t at_ = 0;  // how far the content has been matched
    std::vector<Open> open_;
    std::size_t autolinks_ = 0;
    std::size_t run_start_ = no_run;  // start of the text run being read
};

}  // namespace

std::size_t SourceMap::document_offset(std::size_t content) const
{
    const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), content,
                                        [](std::size_t offset, const Piece& piece) { return offset < piece.content; });
    const Piece& piece = *std::prev(after);
    return piece.document + (content - piece.content);
}

bool place_inlines(cmark_node* block, std::string_view content, const SourceMap& map, std::string_view document,
                   std::vector<RawSpan>& out)
{
    const std::size_t before = out.size();
    if (InlinePlacer(content, map, document, out).place(block)) return true;
    out.resize(before);
    return false;
}

}  // namespace agendo::highlight_detail
