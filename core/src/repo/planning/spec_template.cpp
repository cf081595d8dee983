// The outline a new spec.md starts with.
#include "repo/planning/spec.h"

#include <fmt/format.h>

namespace agendo::spec {

// The title is inserted unchanged, so it should be a single line: a line break would push its rest
// out of the heading. That heading is also what `describe` later reads back as the spec's title.
std::string template_text(std::string_view title, bool component)
{
    // The adjacent literals join into one format string with two placeholders, filled in order by
    // the title and the component or product wording. A literal brace added to the outline must be
    // doubled.
    return fmt::format(
        "# {}\n"
        "\n"
        "<!-- One paragraph: what {} is, who it is for and why it exists. -->\n"
        "\n"
        "## Purpose\n"
        "\n"
        "<!-- The problem, the solution, the goals and the non-goals. -->\n"
        "\n"
        "## Users\n"
        "\n"
        "<!-- Who uses it and what they need from it. -->\n"
        "\n"
        "## Requirements\n"
        "\n"
        "<!-- The main capabilities. Detailed, testable requirements go in feature items. -->\n"
        "\n"
        "## Architecture\n"
        "\n"
        "<!-- Main parts, technologies, data and how they fit together. Name folders and files. -->\n"
        "\n"
        "## Milestones\n"
        "\n"
        "<!-- The order of work, as checklists. Each milestone links the items that deliver it. -->\n"
        "\n"
        "<!-- Work items live in .plans/ (features FEAT-…, bugs BUG-…, tasks TASK-…). This spec is the big picture "
        "they fit into. -->\n",
        title, component ? "this component" : "this product");
}

}  // namespace agendo::spec
