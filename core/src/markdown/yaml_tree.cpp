/*
 * Turns a YAML text into a single tree of nodes, each scalar stored as a kind plus canonical text.
 * libyaml's events are pulled one at a time by Parser and pushed into TreeBuilder, which keeps
 * open collections on a stack and finished children in one shared vector until their collection
 * closes and takes them. Plain scalars are resolved by trying null, booleans, integers and floats
 * in that order, with string as the fallback. Anchored nodes are stored as copies and aliases
 * insert further copies, both charged to one byte budget per document. Syntax and limit errors
 * travel as Failure exceptions up to parse, which turns them into an error message.
 */
#include "markdown/yaml_tree.h"

#include <yaml.h>

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace agendo::yaml {
namespace {

using Kind = Node::Kind;

constexpr std::string_view standard_tag_prefix = "tag:yaml.org,2002:";
constexpr std::string_view string_tag = "tag:yaml.org,2002:str";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `from` may equal s.size(), as after the dot in "5."; the count is then 0.
std::size_t count_digits(std::string_view s, std::size_t from)
{
    std::size_t n = 0;
    while (from + n < s.size() && is_digit(s[from + n])) ++n;
    return n;
}

// Digits of `base` to an unsigned 64-bit value; none on overflow or a stray character.
std::optional<std::uint64_t> unsigned_value(std::string_view digits, int base)
{
    std::uint64_t value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    // from_chars stops at the first character it can't use without reporting an error, so "1g" in
    // base 16 is caught only by comparing `stop` with the end.
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// Core-schema integers: [-+]?[0-9]+, 0o[0-7]+, 0x[0-9a-fA-F]+, in canonical decimal.
std::optional<std::string> integer_text(std::string_view s)
{
    // The prefixed forms take no sign: "0x1F" gives "31", while "-0x1F" goes on to the decimal
    // check and fails there at the "x". A value beyond 64 bits isn't an integer, and as the float
    // pattern doesn't take it either, it ends up a string.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'x')) {
        const auto value = unsigned_value(s.substr(2), s[1] == 'o' ? 8 : 16);
        if (!value) return std::nullopt;
        return std::to_string(*value);
    }
    const bool negative = !s.empty() && s[0] == '-';
    const std::size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    const std::size_t digits = count_digits(s, sign);
    if (digits == 0 || sign + digits != s.size()) return std::nullopt;
    // Kept as text, so integers of any length print exactly as written, less zeros.
    std::string_view magnitude = s.substr(sign);
    while (magnitude.size() > 1 && magnitude[0] == '0') magnitude.remove_prefix(1);
    // Drops the sign of zero, so "-0", "+0" and "000" are all the same key. Otherwise only a minus
    // is kept: "-007" becomes "-7" and "+12" becomes "12".
    if (magnitude == "0") return "0";
    return (negative ? "-" : "") + std::string(magnitude);
}

std::string float_text(double value)
{
    if (std::isnan(value)) return ".nan";
    if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
    char buffer[32];
    // The shortest text that reads back as the same double, at most 24 characters, so the buffer
    // can't overflow. No terminator is written, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // A whole value prints without a dot: 1500.0 gives "1500", which would resolve as an integer
    // if read again, so it becomes "1500.0". Text such as "1e+30" stays as it is.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Core-schema floats: [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?,
// [-+]?\.(inf|Inf|INF), \.(nan|NaN|NAN).
std::optional<std::string> float_value_text(std::string_view s)
{
    const std::size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    const bool negative = sign == 1 && s[0] == '-';
    const std::string_view rest = s.substr(sign);
    if (rest == ".inf" || rest == ".Inf" || rest == ".INF") return negative ? "-.inf" : ".inf";
    // Only the infinities take a sign; "+.nan" fails the digit checks below and stays a string.
    if (sign == 0 && (rest == ".nan" || rest == ".NaN" || rest == ".NAN")) return ".nan";

    std::size_t at = sign;
    const std::size_t whole = count_digits(s, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < s.size() && s[at] == '.') {
        fraction = count_digits(s, at + 1);
        at += 1 + fraction;
        // One side of the dot needs a digit: "5." and ".5" pass, "." and "-." don't.
        if (whole == 0 && fraction == 0) return std::nullopt;
    } else if (whole == 0) {
        return std::nullopt;
    }
    bool negative_exponent = false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        std::size_t exponent_at = at + 1;
        if (exponent_at < s.size() && (s[exponent_at] == '-' || s[exponent_at] == '+')) {
            negative_exponent = s[exponent_at] == '-';
            ++exponent_at;
        }
        const std::size_t exponent = count_digits(s, exponent_at);
        // An exponent mark needs digits after it, so "1e" and "1e+" are strings.
        if (exponent == 0) return std::nullopt;
        at = exponent_at + exponent;
    }
    if (at != s.size()) return std::nullopt;

    // At least one digit was found, so s[0] exists. from_chars accepts a leading minus but not a
    // plus, which is cut off here.
    const std::string_view number = s.substr(s[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves `value` unchanged when the number is out of range, so the result is chosen
    // by the sign of the exponent: "1e400" becomes ".inf" and "-1e-400" becomes "-0.0".
    if (result.ec == std::errc::result_out_of_range) {
        value = negative_exponent ? 0.0 : HUGE_VAL;
        if (negative) value = -value;
    }
    return float_text(value);
}

Node make(Kind kind, std::string text = {})
{
    Node node;
    node.kind = kind;
    node.text = std::move(text);
    return node;
}

// The wrapper's text is the tag and its only item is the value, which keeps its own kind.
Node make_tagged(std::string tag, Node value)
{
    Node node;
    node.kind = Kind::Tagged;
    node.text = std::move(tag);
    node.items.push_back(std::move(value));
    return node;
}

// Internal failure carrying the message for ParseResult::error.
struct Failure {
    std::string message;
};

// libyaml counts lines and columns from 0, messages from 1.
std::string position(const yaml_mark_t& mark)
{
    return fmt::format("line {}, column {}", mark.line + 1, mark.column + 1);
}

// libyaml leaves an absent anchor or tag null; callers see it as empty.
std::string_view view(const yaml_char_t* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The bytes a copy of `node` costs against max_copied_bytes; walks without recursion.
std::size_t copy_cost(const Node& node)
{
    std::size_t cost = 0;
    std::vector<const Node*> pending{&node};
    while (!pending.empty()) {
        const Node* next = pending.back();
        pending.pop_back();
        // The fixed 16 makes nodes without text count too: the sequence [ab, c] costs 16 + 18 + 17
        // = 51.
        cost += 16 + next->text.size();
        for (const Node& item : next->items) pending.push_back(&item);
        for (const Entry& entry : next->entries) {
            pending.push_back(&entry.key);
            pending.push_back(&entry.value);
        }
    }
    return cost;
}

// Builds the tree from the event stream. The open collections live on `stack_`.
class TreeBuilder {
public:
    // The event owns its strings and is deleted after this call, so whatever outlives it (node
    // text, anchor names, tags) is copied. Events under `default` add nothing to the tree.
    void on_event(const yaml_event_t& event)
    {
        switch (event.type) {
        case YAML_DOCUMENT_START_EVENT:
            if (++documents_ > 1) throw Failure{position(event.start_mark) + ": more than one YAML document"};
            break;
        case YAML_SCALAR_EVENT:
            add(scalar(event), view(event.data.scalar.anchor), event.start_mark);
            break;
        case YAML_ALIAS_EVENT:
            add(alias(event), {}, event.start_mark);
            break;
        case YAML_SEQUENCE_START_EVENT:
            open(Kind::Sequence, view(event.data.sequence_start.anchor), view(event.data.sequence_start.tag),
                 event.start_mark);
            break;
        case YAML_MAPPING_START_EVENT:
            open(Kind::Mapping, view(event.data.mapping_start.anchor), view(event.data.mapping_start.tag),
                 event.start_mark);
            break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            close(event.start_mark);
            break;
        default:
            break;
        }
    }

    // Moves the root out, so call it once, after the last event. A text without any document, such
    // as one of comments only, gives a default node.
    Node take_root() { return root_ ? std::move(*root_) : Node{}; }

private:
    struct Frame {
        Kind kind = Kind::Sequence;
        std::string anchor;
        std::string tag;          // a custom tag wraps the node when it closes
        // An index, since iterators would be invalidated when `children_` grows.
        std::size_t first = 0;    // where its children start in `children_`
        // Kept for the duplicate-key message, because close() is given only the position of the
        // collection's end.
        yaml_mark_t start{};
    };

    static bool is_custom(std::string_view tag) { return !tag.empty() && tag != "!" && !tag.starts_with(standard_tag_prefix); }

    static Node scalar(const yaml_event_t& event)
    {
        const auto& data = event.data.scalar;
        const std::string_view text(reinterpret_cast<const char*>(data.value), data.length);
        const std::string_view tag = view(data.tag);
        const bool plain = data.style == YAML_PLAIN_SCALAR_STYLE;
        Node value;
        // Quoted and block scalars without a tag skip resolution: "1" in quotes is a String, a
        // plain 1 an Int.
        if (tag == "!" || tag == string_tag || (!plain && tag.empty())) {
            value = make(Kind::String, std::string(text));
        } else {
            value = resolve_plain(text);
        }
        return is_custom(tag) ? make_tagged(std::string(tag), std::move(value)) : value;
    }

    // A collection's anchor is registered only when it closes, so an alias inside it can't refer
    // to it and no cycle can form. The cost is charged before the copy is made, so an alias over
    // the budget fails without copying.
    Node alias(const yaml_event_t& event)
    {
        const std::string_view name = view(event.data.alias.anchor);
        const auto found = anchors_.find(std::string(name));
        if (found == anchors_.end())
            throw Failure{fmt::format("{}: unknown anchor \u201C{}\u201D", position(event.start_mark), name)};
        charge(found->second, event.start_mark);
        return found->second;
    }

    void open(Kind kind, std::string_view anchor, std::string_view tag, const yaml_mark_t& mark)
    {
        // Checked before the push: `max_depth` collections may be open at once, and the next one
        // fails.
        if (stack_.size() >= max_depth)
            throw Failure{fmt::format("{}: nesting deeper than {} levels", position(mark), max_depth)};
        Frame frame;
        frame.kind = kind;
        frame.anchor = anchor;
        if (is_custom(tag)) frame.tag = tag;
        frame.first = children_.size();
        frame.start = mark;
        stack_.push_back(std::move(frame));
    }

    // The collection takes its children off `children_` into storage of the
    // exact size: one allocation per collection instead of one per doubling.
    void close(const yaml_mark_t& mark)
    {
        Frame frame = std::move(stack_.back());
        // Popped before add() runs, so that the node goes to the enclosing collection, or becomes
        // the root when none is left.
        stack_.pop_back();
        // For [a, [b, c]] `children_` holds a, b, c when the inner sequence closes with `first` =
        // 1. It takes b and c, the emptied slots are erased, and add() appends it, leaving a, [b,
        // c] for the outer one.
        const auto first = children_.begin() + std::ptrdiff_t(frame.first);
        Node node = make(frame.kind);
        if (frame.kind == Kind::Sequence) {
            node.items.assign(std::make_move_iterator(first), std::make_move_iterator(children_.end()));
        } else {
            // libyaml gives every key a value (an empty scalar when none is written).
            const std::size_t count = children_.size() - frame.first;
            node.entries.reserve(count / 2);
            for (std::size_t i = 0; i + 1 < count; i += 2)
                node.entries.push_back(Entry{std::move(first[std::ptrdiff_t(i)]), std::move(first[std::ptrdiff_t(i + 1)])});
            check_unique_keys(node, frame.start);
        }
        children_.erase(first, children_.end());
        // Wrapped before add() stores the anchor, so aliases copy the tag as well.
        if (!frame.tag.empty()) node = make_tagged(std::move(frame.tag), std::move(node));
        add(std::move(node), frame.anchor, mark);
    }

    void add(Node node, std::string_view anchor, const yaml_mark_t& mark)
    {
        if (!anchor.empty()) {
            charge(node, mark);
            // Copied before `node` is moved below. A reused anchor name replaces the earlier node,
            // and later aliases get the new one.
            anchors_.insert_or_assign(std::string(anchor), node);
        }
        if (stack_.empty()) {
            root_ = std::move(node);
        } else {
            children_.push_back(std::move(node));
        }
    }

    // Keys are compared by kind and canonical text, so `1` and `0x1` collide
    // while `1` and `"1"` don't. Collection and tagged keys are not compared.
    void check_unique_keys(const Node& mapping, const yaml_mark_t& mark)
    {
        if (mapping.entries.size() < 2) return;
        keys_.clear();
        for (const Entry& entry : mapping.entries) {
            const Kind kind = entry.key.kind;
            if (kind != Kind::Sequence && kind != Kind::Mapping && kind != Kind::Tagged) keys_.push_back(&entry.key);
        }
        const auto less = [](const Node* a, const Node* b) { return std::tie(a->kind, a->text) < std::tie(b->kind, b->text); };
        std::sort(keys_.begin(), keys_.end(), less);
        // Equal keys are neighbours after sorting, and in sorted order "not less" means equal.
        for (std::size_t i = 1; i < keys_.size(); ++i) {
            if (!less(keys_[i - 1], keys_[i]))
                throw Failure{fmt::format("{}: the mapping here has the key \u201C{}\u201D twice", position(mark),
                                          keys_[i]->text)};
        }
    }

    // The total is never reset, so it covers the anchored copies and aliases of the whole
    // document.
    void charge(const Node& node, const yaml_mark_t& mark)
    {
        copied_ += copy_cost(node);
        if (copied_ > max_copied_bytes)
            throw Failure{fmt::format("{}: anchors and aliases expand to more than {} MiB", position(mark),
                                      max_copied_bytes >> 20)};
    }

    std::vector<Frame> stack_;
    std::vector<Node> children_;  // finished children of the open collections, innermost last
    // Points into the entries of the mapping being checked; the pointers mean nothing after that
    // check.
    std::vector<const Node*> keys_;  // scratch for the duplicate-key check
    std::unordered_map<std::string, Node> anchors_;
    std::optional<Node> root_;
    std::size_t copied_ = 0;
    int documents_ = 0;
};

std::string parser_error(const yaml_parser_t& parser)
{
    const char* problem = parser.problem ? parser.problem : "unreadable YAML";
    // For reader errors, such as invalid UTF-8, libyaml sets a byte offset rather than a mark.
    if (parser.error == YAML_READER_ERROR) return fmt::format("byte {}: {}", parser.problem_offset, problem);
    return fmt::format("{}: {}", position(parser.problem_mark), problem);
}

// Owns the libyaml parser, hence no copying: two destructors would free the same buffers. libyaml
// keeps a pointer to the text, which must outlive this object.
class Parser {
public:
    explicit Parser(std::string_view text)
    {
        yaml_parser_initialize(&parser_);
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        // Fixes the encoding, so libyaml doesn't guess it from a byte order mark.
        yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    }
    ~Parser() { yaml_parser_delete(&parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Feeds every event to `builder` until the stream ends.
    void run(TreeBuilder& builder)
    {
        for (;;) {
            yaml_event_t event;
            if (!yaml_parser_parse(&parser_, &event)) throw Failure{parser_error(parser_)};
            // Read before the event is deleted, which clears it.
            const bool done = event.type == YAML_STREAM_END_EVENT;
            // The event's memory belongs to C code, so it has to be released by hand when the
            // builder throws.
            try {
                builder.on_event(event);
            } catch (...) {
                yaml_event_delete(&event);
                throw;
            }
            yaml_event_delete(&event);
            if (done) return;
        }
    }

private:
    yaml_parser_t parser_;
};

}  // namespace

// Only Failure becomes an error result; other exceptions, such as a failed allocation, reach the
// caller.
ParseResult parse(std::string_view text)
{
    try {
        TreeBuilder builder;
        Parser(text).run(builder);
        return {builder.take_root(), {}};
    } catch (const Failure& failure) {
        return {std::nullopt, failure.message};
    }
}

Node resolve_plain(std::string_view s)
{
    if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return make(Kind::Null);
    if (s == "true" || s == "True" || s == "TRUE") return make(Kind::Bool, "true");
    if (s == "false" || s == "False" || s == "FALSE") return make(Kind::Bool, "false");
    // Integers go first because the float pattern matches them too: "12" would otherwise become
    // "12.0".
    if (auto text = integer_text(s)) return make(Kind::Int, std::move(*text));
    if (auto text = float_value_text(s)) return make(Kind::Float, std::move(*text));
    return make(Kind::String, std::string(s));
}

}  // namespace agendo::yaml
