// Converting a 1 MB clipboard document (about 1,000,000 UTF-16 units of HTML as a browser puts
// it on the clipboard: fragment markers, styled paragraphs with links and emphasis, headings,
// nested lists, a table and a code block per section) to Markdown; and the same size of
// malformed markup, every "<" of it starting a tag that never ends.
#include <scrivlet/html_markdown.h>

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

QString clipboardDocument(qsizetype size)
{
    QString html = u"<html><head><style>p { margin: 0 }</style></head><body><!--StartFragment-->"_qs;
    for (int section = 0; html.size() < size; ++section) {
        const QString n = QString::number(section);
        html += u"<h2 style=\"font-weight:600\">Section "_qs + n + u"</h2>\n"_qs;
        for (int p = 0; p < 6; ++p) {
            html += u"<p class=\"MsoNormal\"><span style=\"font-family:Arial\">Plain words of a paragraph with "
                    u"<b>bold</b>, <i>emphasis</i>, <code>code()</code> and a "
                    u"<a href=\"https://example.org/page/"_qs +
                    n + u"\">link to page "_qs + n +
                    u"</a>&nbsp;&mdash; caf&eacute; &amp; &#x1F600;.</span></p>\n"_qs;
        }
        html += u"<ul><li>First item</li><li>Second item<ul><li>Nested <em>item</em></li></ul></li>"
                u"<li><p>Item with a paragraph</p></li></ul>\n"
                u"<ol start=\"3\"><li>three</li><li>four</li></ol>\n"
                u"<table><thead><tr><th>Name</th><th>Qty</th><th>Note</th></tr></thead><tbody>"
                u"<tr><td>Apple</td><td>3</td><td>red | green</td></tr>"
                u"<tr><td>Kiwi</td><td>12</td><td><p>one</p><p>two</p></td></tr></tbody></table>\n"
                u"<blockquote><p>Quoted text</p></blockquote>\n"
                u"<pre><code>for (int i = 0; i &lt; n; ++i) {\n    work(i);\n}</code></pre>\n"_qs;
    }
    html += u"<!--EndFragment--></body></html>"_qs;
    return html;
}

void BM_ConvertClipboardDocument(benchmark::State& state)
{
    const QString html = clipboardDocument(1'000'000);
    for (auto _ : state) benchmark::DoNotOptimize(HTMLMarkdown::convert(html, 80));
    state.SetBytesProcessed(state.iterations() * html.size() * qsizetype(sizeof(char16_t)));
}
BENCHMARK(BM_ConvertClipboardDocument)->Unit(benchmark::kMillisecond);

void BM_ConvertUnterminatedTags(benchmark::State& state)
{
    const QString html = u"<a title='x "_qs.repeated(1'000'000 / 12);
    for (auto _ : state) benchmark::DoNotOptimize(HTMLMarkdown::convert(html));
    state.SetBytesProcessed(state.iterations() * html.size() * qsizetype(sizeof(char16_t)));
}
BENCHMARK(BM_ConvertUnterminatedTags)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scrivlet
