// libFuzzer target for pasted HTML: conversion, the probes, table rows and data addresses must
// neither crash nor hang on any input, every listed image must stand once in the Markdown, and
// the hand-written tokenizer must find what the token pattern finds.
//
// Build: CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DAGENDO_FUZZ=ON
//        cmake --build build-fuzz --target scrivlet_html_fuzz
// Run:   build-fuzz/scrivlet/scrivlet_html_fuzz -max_total_time=60 CORPUS_DIR
#include <scrivlet/html_markdown.h>
#include <scrivlet/html_table_parser.h>

#include "html/html_tokenizer.h"
#include "text/unicode_regex.h"

#include <QString>

#include <cstdlib>

namespace {

using namespace scrivlet;

// The first byte chooses how the rest becomes text: UTF-8, or raw UTF-16 units (lone
// surrogates included), which UTF-8 decoding never produces.
QString textOf(const uint8_t* data, size_t size)
{
    if (size == 0) return {};
    if (data[0] & 1) {
        return QString(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
}

void checkTokens(const QString& html)
{
    // The backtracking engine is quadratic on some inputs: compare on short ones only.
    if (html.size() > 256) return;
    static const Regex tokenRx(
        uR"re(<!--[\s\S]*?-->|<(/?)([a-zA-Z][a-zA-Z0-9:-]*)((?:[^>"']|"[^"]*"|'[^']*')*)>|<![^>]*>)re");
    const std::vector<RegexMatch> expected = tokenRx.allMatches(html);
    HTMLMarkdown::HTMLTokenizer tokenizer(html);
    for (const RegexMatch& m : expected) {
        const auto token = tokenizer.next();
        if (!token || token->range != m.range()) std::abort();
        if (m.tookPart(2) && (token->name != m.group(2) || token->attributes != m.group(3))) std::abort();
    }
    if (tokenizer.next()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = textOf(data, size);
    checkTokens(html);

    const HTMLMarkdown::Result result = HTMLMarkdown::convert(html, size % 2 ? std::optional<qsizetype>(40) : std::nullopt);
    if (!html.contains(QChar(0xE000))) {
        for (size_t i = 0; i < result.images.size(); ++i) {
            if (result.markdown.count(HTMLMarkdown::placeholder(qsizetype(i))) != 1) std::abort();
        }
    }
    std::vector<QString> texts;
    for (const HTMLMarkdown::Image& image : result.images) {
        texts.push_back(image.alt);
        (void)HTMLMarkdown::decodeDataURL(image.src);
    }
    (void)HTMLMarkdown::fill(result.markdown, texts);
    (void)HTMLMarkdown::hasImages(html);
    (void)HTMLMarkdown::hasLists(html);
    (void)HTMLTableParser::rows(html);
    return 0;
}
