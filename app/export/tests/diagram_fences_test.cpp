/*
 * Checks `topLevelDiagramSources` against a table of small Markdown texts and the block contents
 * expected from them. The cases cover how a fence opens and closes, what happens to the lines
 * inside, and which fences don't count.
 */
#include "export/diagram_fences.h"

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

// Each expected source is what the Markdown parser gives as the block's content.
TEST(DiagramFences, FindsTopLevelDiagramsAsTheParserReadsThem)
{
    // In the indent case the opening fence stands two blanks in, so up to two go from each line:
    // three blanks before A leave one, the single one before B goes, and C has none to lose.
    // Blocks B, A, B give B, A: a repeated source keeps its first place. An empty block still
    // gives one source, the empty string, while text without a diagram gives an empty list.
    const struct {
        const char* name;
        const char* text;
        QStringList sources;
    } cases[] = {
        {"backticks", "# T\n\n```mermaid\nflowchart LR\n  A --> B\n```\n", {"flowchart LR\n  A --> B\n"}},
        {"tildes, info padded, no last line feed", "~~~  mermaid \nA\n~~~", {"A\n"}},
        {"interrupts a paragraph", "Text\n```mermaid\nA\n```\n", {"A\n"}},
        {"closed only by a run as long of the same marker", "````mermaid\n```\n~~~~\nA\n````\n", {"```\n~~~~\nA\n"}},
        {"closer with trailing blanks", "```mermaid\nA\n```  \t\nafter\n", {"A\n"}},
        {"indent taken off its lines, no more", "  ```mermaid\n   A\n B\nC\n  ```\n", {" A\nB\nC\n"}},
        {"blank lines kept", "```mermaid\nA\n\n\nB\n```\n", {"A\n\n\nB\n"}},
        {"unclosed runs to the end", "```mermaid\nA\n\nB\n", {"A\n\nB\n"}},
        {"empty", "```mermaid\n```\n", {""}},
        {"line ends of any kind", "```mermaid\r\nA\rB\r\n```\r\n", {"A\nB\n"}},
        {"in order, each once", "```mermaid\nB\n```\n```mermaid\nA\n```\n```mermaid\nB\n```\n", {"B\n", "A\n"}},
        {"inside another block, not one", "~~~\n```mermaid\nA\n```\n~~~\n```mermaid\nB\n```\n", {"B\n"}},
        {"other languages and case", "```js\nA\n```\n```Mermaid\nB\n```\n```mermaid js\nC\n```\n", {}},
        {"indented code", "    ```mermaid\n    A\n    ```\n", {}},
        {"a backtick in the info is no fence", "```mermaid`\nA\n```\n", {}},
        {"two markers are no fence", "``mermaid\nA\n``\n", {}},
    };
    // The case's name is printed on a failure, and the remaining cases still run.
    for (const auto& c : cases)
        EXPECT_EQ(topLevelDiagramSources(QString::fromUtf8(c.text)), c.sources) << c.name;
}

}  // namespace
}  // namespace agendo::ui
