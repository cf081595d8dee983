// The places of a document that the editor shows rendered below their Markdown lines: image
// references, Mermaid code blocks and display-math blocks.
#pragma once

#include <scrivlet/block_scanner.h>

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <variant>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

struct InlineRenderable {
    struct Image {
        QString path;  // percent-decoded when that succeeds, else as written
        QString alt;
        friend bool operator==(const Image&, const Image&) = default;
    };
    struct Mermaid {
        QString source;  // the block's lines without its fences
        friend bool operator==(const Mermaid&, const Mermaid&) = default;
    };
    struct Math {
        QString source;  // the TeX between the "$$" delimiters
        friend bool operator==(const Math&, const Math&) = default;
    };
    // Case index 0 image, 1 mermaid, 2 math.
    using Kind = std::variant<Image, Mermaid, Math>;

    Kind kind;
    LineSpan lines;  // first and last line of the source, as the block scan numbers them

    // The line the rendering goes below.
    qsizetype anchorLine() const { return lines.last; }

    friend bool operator==(const InlineRenderable&, const InlineRenderable&) = default;
};

// Combines the case index and the case's strings (an image's path, then its alt text).
size_t qHash(const InlineRenderable::Kind& kind, size_t seed = 0);
// The kind's hash combined with the first and last line.
size_t qHash(const InlineRenderable& item, size_t seed = 0);

namespace InlineRenderables {

// Every renderable of the text in document order: Mermaid blocks that are closed and not
// blank, display math opening its line ("$$...$$" on one line or "$$" ... "...$$" across
// lines), and images outside code, front matter and code spans. `scan` must be the block scan
// of exactly this text.
std::vector<InlineRenderable> find(QStringView text, const BlockScanner& scan);

}  // namespace InlineRenderables
}  // namespace scrivlet

#pragma GCC visibility pop
