// What the editor's inline display asks of the off-screen renderer of diagrams and formulas.
// The preview's InlineRenderService is the one in the app; tests give a fake.
#pragma once

#include <QHashFunctions>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace agendo::ui {

class InlineRenderer {
public:
    enum class Kind { Mermaid, Math };
    // The light and the dark rendering of one block are kept apart.
    struct Key {
        Kind kind = Kind::Mermaid;
        QString source;
        bool dark = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Runs on the main thread with the picture, or a null image when rendering failed.
    using Done = std::function<void(const QImage&)>;

    virtual ~InlineRenderer() = default;
    // A finished rendering, without queueing any work.
    virtual std::optional<QImage> cached(const Key& key) const = 0;
    // Calls `done` at once when the picture is cached, else once it is rendered.
    virtual void render(const Key& key, Done done) = 0;
};

inline size_t qHash(const InlineRenderer::Key& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.source, key.dark);
}

}  // namespace agendo::ui
