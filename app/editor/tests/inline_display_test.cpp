/*
 * Checks the pictures that an editor draws below the lines of images, diagrams and formulas,
 * mostly through the space reserved under a line. Each test builds an InlineEditor, which installs
 * a fake renderer and a clock moved by hand, then gives it pictures or image files and switches
 * the display on. Rendered pictures come from the fake's table, while image files are decoded in
 * the background and need settle() to arrive. The tests paint before they read a picture's frame.
 * Lines count from 0, and a gap of 6 lies above, between and below pictures.
 */
#include "editor/editor_controller.h"
#include "editor/inline_display.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"
#include "testing/manual_clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

using namespace std::chrono_literals;

// Answers from a table of pictures; requests for other keys wait until the test answers them.
struct FakeRenderer : InlineRenderer {
    // What cached() can find. Filling it before the display is switched on makes a picture
    // available at once, with no request to wait for.
    QHash<Key, QImage> pictures;
    // Each request in order, kept after it is answered, so that a test can see what was asked for
    // and how often.
    std::vector<Key> requested;
    std::vector<std::pair<Key, Done>> pending;

    std::optional<QImage> cached(const Key& key) const override
    {
        auto found = pictures.constFind(key);
        return found == pictures.constEnd() ? std::nullopt : std::optional(*found);
    }
    // The callback is kept and not called here, so a test can look at the state between the
    // request and its answer.
    void render(const Key& key, Done done) override
    {
        requested.push_back(key);
        pending.emplace_back(key, std::move(done));
    }
    void answer(const QImage& image)
    {
        // The list is emptied before the callbacks run, so a request made from within one lands in
        // the new list and doesn't disturb this loop.
        for (auto& [key, done] : std::exchange(pending, {})) {
            // Stored before the callback, so a refresh that it sets off already finds the picture.
            pictures.insert(key, image);
            done(image);
        }
    }
};

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return image;
}

struct InlineEditor {
    QTemporaryDir folder;
    ManualClock clock;
    FakeRenderer renderer;
    std::unique_ptr<EditorController> controller;

    explicit InlineEditor(const QString& text, int width = 600)
    {
        // Set before the controller exists, so the display has the fake from its first use.
        InlineDisplay::setRenderer(&renderer);
        controller = std::make_unique<EditorController>(text, clock);
        controller->resolveLink = [this](const QString& path) -> std::optional<QString> {
            return QDir(folder.path()).filePath(path);
        };
        MarkdownTextView& shown = view();
        shown.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        shown.document()->setDocumentMargin(5);
        shown.resize(width, 900);
        shown.show();
        // The first resize sets the outer width. Once shown, the window is widened by whatever its
        // frame takes, so the viewport itself is exactly as wide as asked and the expected sizes
        // hold under any style.
        shown.resize(shown.width() + width - shown.viewport()->width(), 900);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
        // A caret on a block's lines would show its source.
        shown.moveCursor(QTextCursor::End);
    }
    ~InlineEditor()
    {
        // The controller goes first, while the renderer it may use is still installed and alive.
        // Members are destroyed only after this body, so leaving it to them would reverse that
        // order.
        controller.reset();
        InlineDisplay::setRenderer(nullptr);
    }
    MarkdownTextView& view() const { return controller->textView(); }
    InlineDisplay& display() const { return controller->inlineDisplay(); }
    qreal reserved(int line) const
    {
        return MarkdownDocumentLayout::reservedSpace(view().document()->findBlockByNumber(line));
    }
    void writeImage(const QString& name, int width, int height) const
    {
        // A failed assertion leaves only this function. The test goes on and fails later for want
        // of the picture.
        ASSERT_TRUE(picture(width, height).save(QDir(folder.path()).filePath(name)));
    }
    // Lets the worker decode and the refresh that follows run.
    void settle(const std::function<bool()>& done)
    {
        // Gives up after five real seconds without a failure of its own, so the caller has to
        // check the result. Both steps in the loop are needed: events bring in the decoded image,
        // and the manual clock lets the delayed refresh come due.
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.advance(20ms);
        }
    }
    void caretAt(int line)
    {
        view().setTextCursor(QTextCursor(view().document()->findBlockByNumber(line)));
    }
    // Paints at once, where update() would wait for the event loop.
    void paint() { view().viewport()->repaint(); }
};

const QString mermaid = QStringLiteral("intro\n```mermaid\ngraph TD\nA-->B\n```\nafter\n");
// The source in the key has neither the fences nor the line break before the closing one. The last
// value stands for the dark appearance.
const InlineRenderer::Key mermaidKey{InlineRenderer::Kind::Mermaid, QStringLiteral("graph TD\nA-->B"), false};

TEST(InlineDisplay, OffReservesNothingAndClicksFallThrough)
{
    InlineEditor editor(mermaid);
    editor.renderer.pictures.insert(mermaidKey, picture(200, 100));
    editor.display().setEnabled(true);
    // The picture is in the table already, so its space is there without waiting.
    ASSERT_EQ(editor.reserved(4), 6 + 100 + 6);
    editor.paint();
    // Taken while the picture is shown, to click the same spot after it is gone.
    const QPointF onPicture = editor.display().items().front().frame.center();

    editor.display().setEnabled(false);
    EXPECT_TRUE(editor.display().items().empty());
    EXPECT_EQ(editor.reserved(4), 0);
    EXPECT_FALSE(editor.display().handleClick(onPicture));
}

TEST(InlineDisplay, PicturesFitTheWidthAndTheirHeightCap)
{
    struct Case {
        const char* name;
        QString text;
        QSize file;       // an image file of this many pixels, or
        QSize rendering;  // a rendering of this many points
        QSizeF drawn;
    };
    // Image files count two pixels to a point. The wide one is 1500 by 500 points and shrinks to
    // the 586 available, so 195 high. The tall one is 200 by 1000 and is capped at 420, which
    // makes it 84 wide. A diagram is taken at its own size but capped at 640: 300 by 1000 becomes
    // 192 by 640.
    const Case cases[] = {
        {"wide image at double density", QStringLiteral("![w](w.png)\nend"), {3000, 1000}, {}, {586, 195}},
        {"small image never enlarged", QStringLiteral("![s](s.png)\nend"), {100, 60}, {}, {50, 30}},
        {"tall image", QStringLiteral("![t](t.png)\nend"), {400, 2000}, {}, {84, 420}},
        {"tall diagram", mermaid, {}, {300, 1000}, {192, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InlineEditor editor(c.text);
        // The name is cut out of the Markdown, "w.png" from "![w](w.png)", so the file matches the
        // reference. An empty size marks the case that uses the renderer.
        if (!c.file.isEmpty()) editor.writeImage(c.text.section(u'(', 1).section(u')', 0, 0), c.file.width(), c.file.height());
        else editor.renderer.pictures.insert(mermaidKey, picture(c.rendering.width(), c.rendering.height()));
        editor.display().setEnabled(true);
        editor.settle([&] { return !editor.display().spacing().empty(); });
        ASSERT_EQ(editor.display().items().size(), 1u);
        const InlineDisplay::Item& item = editor.display().items().front();
        EXPECT_EQ(item.size, c.drawn);
        const int line = int(item.renderable.anchorLine());
        EXPECT_EQ(editor.reserved(line), 6 + c.drawn.height() + 6);

        // Drawn right below the line's text, and that text's bottom leaves the space out.
        editor.paint();
        const std::optional<qreal> bottom = editor.controller->textBottom(line);
        ASSERT_TRUE(bottom);
        EXPECT_EQ(item.frame.top(), *bottom + 6);
        EXPECT_EQ(item.frame.size(), c.drawn);
        // The next line starts where the reserved space ends, within a point for rounding.
        EXPECT_NEAR(*editor.controller->textTop(line + 1), *bottom + editor.reserved(line), 1);
    }
}

// The files come out 50 and 30 points high. With the gap between them shared, the line reserves
// 98, not the 104 of two separate pictures.
TEST(InlineDisplay, TwoPicturesBelowOneLineStack)
{
    InlineEditor editor(QStringLiteral("![a](a.png) ![b](b.png)\nnext"));
    editor.writeImage(QStringLiteral("a.png"), 200, 100);
    editor.writeImage(QStringLiteral("b.png"), 400, 60);
    editor.display().setEnabled(true);
    // Waits for the full sum, as the two images may arrive one after the other.
    editor.settle([&] { return editor.reserved(0) == 6 + 50 + 6 + 30 + 6; });
    EXPECT_EQ(editor.reserved(0), 6 + 50 + 6 + 30 + 6);
    editor.paint();
    const auto& items = editor.display().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].frame.top(), items[0].frame.bottom() + 6);
    EXPECT_EQ(items[0].frame.left(), items[1].frame.left());
}

TEST(InlineDisplay, TheCaretRevealsTheSourceOfTheBlocksItTouches)
{
    const QString text = mermaid + QStringLiteral("$$\nx^2\n$$\nend");
    InlineEditor editor(text);
    editor.renderer.pictures.insert(mermaidKey, picture(200, 100));
    // Unlike the diagram's key, the formula's source keeps its last line break. Without it the
    // lookup would miss.
    editor.renderer.pictures.insert({InlineRenderer::Kind::Math, QStringLiteral("x^2\n"), false}, picture(80, 40));
    editor.display().setEnabled(true);
    ASSERT_EQ(editor.reserved(4), 112);
    ASSERT_EQ(editor.reserved(8), 52);

    editor.caretAt(2);
    // The span is that of the caret's own line, not of the whole block around it.
    EXPECT_EQ(editor.display().revealed(), (scrivlet::LineSpan{2, 2}));
    EXPECT_EQ(editor.reserved(4), 0);
    EXPECT_EQ(editor.reserved(8), 52);

    editor.caretAt(0);
    EXPECT_EQ(editor.reserved(4), 112);

    // A selection across both blocks reveals both.
    QTextCursor across(editor.view().document()->findBlockByNumber(3));
    across.setPosition(editor.view().document()->findBlockByNumber(7).position(), QTextCursor::KeepAnchor);
    editor.view().setTextCursor(across);
    EXPECT_EQ(editor.reserved(4), 0);
    EXPECT_EQ(editor.reserved(8), 0);
    EXPECT_TRUE(editor.display().spacing().empty());
}

TEST(InlineDisplay, ClickingAPicturePutsTheCaretOnItsSource)
{
    InlineEditor editor(mermaid);
    editor.renderer.pictures.insert(mermaidKey, picture(200, 100));
    editor.display().setEnabled(true);
    editor.paint();
    const QRectF frame = editor.display().items().front().frame;
    ASSERT_FALSE(frame.isEmpty());

    QTest::mouseClick(editor.view().viewport(), Qt::LeftButton, {}, frame.center().toPoint());
    EXPECT_EQ(editor.view().textCursor().position(), editor.view().document()->findBlockByNumber(1).position());
    EXPECT_EQ(editor.reserved(4), 0);
    // The picture is gone: the same point is text again.
    EXPECT_FALSE(editor.display().handleClick(frame.center()));
}

TEST(InlineDisplay, AMissingImageShowsOnceTheFileExists)
{
    InlineEditor editor(QStringLiteral("![later](later.png)\nend"));
    editor.display().setEnabled(true);
    EXPECT_TRUE(editor.display().spacing().empty());
    // The missing image still has its item, only without a picture and without space.
    EXPECT_TRUE(editor.display().items().front().image.isNull());

    editor.writeImage(QStringLiteral("later.png"), 120, 80);
    // The test asks for the new look itself after writing the file. The 120 by 80 pixels then take
    // 40 points of height.
    editor.display().refresh();
    editor.settle([&] { return !editor.display().spacing().empty(); });
    EXPECT_EQ(editor.reserved(0), 6 + 40 + 6);
}

TEST(InlineDisplay, DiagramsRenderAgainForTheDarkAppearance)
{
    InlineEditor editor(mermaid);
    editor.display().setEnabled(true);
    // One request goes out, and no space is reserved until it is answered.
    ASSERT_EQ(editor.renderer.requested, std::vector{mermaidKey});
    EXPECT_TRUE(editor.display().spacing().empty());
    editor.renderer.answer(picture(200, 100));
    // The answer only schedules a refresh, so the clock has to move before the space appears.
    editor.clock.advance(20ms);
    EXPECT_EQ(editor.reserved(4), 112);

    // A dark base under light text is what makes the display ask for dark pictures.
    QPalette dark = editor.view().palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    editor.view().setPalette(dark);
    editor.clock.advance(50ms);
    InlineRenderer::Key darkKey = mermaidKey;
    darkKey.dark = true;
    // The appearance is part of the key, so the light picture doesn't serve and a second request
    // follows.
    EXPECT_EQ(editor.renderer.requested, (std::vector{mermaidKey, darkKey}));
    EXPECT_TRUE(editor.renderer.cached(mermaidKey));
}

TEST(InlineDisplay, SpacingFollowsInsertedLinesAndAStaleApplyWaitsForARefresh)
{
    InlineEditor editor(mermaid);
    editor.renderer.pictures.insert(mermaidKey, picture(200, 100));
    editor.display().setEnabled(true);
    editor.caretAt(6);
    ASSERT_EQ(editor.reserved(4), 112);

    // A line inserted above moves the space with its line before any refresh.
    QTextCursor(editor.view().document()).insertText(QStringLiteral("new\n"));
    EXPECT_EQ(editor.display().spacing(), (std::map<qsizetype, qreal>{{5, 112}}));
    EXPECT_EQ(editor.reserved(5), 112);

    // The caret enters the block before the refresh: the lines known are stale, nothing changes yet.
    editor.caretAt(3);
    EXPECT_EQ(editor.reserved(5), 112);
    // The refresh reads the lines anew. The block now spans 2 to 5, the caret on 3 is inside it,
    // and the space goes.
    editor.clock.advance(50ms);
    EXPECT_EQ(editor.display().revealed(), (scrivlet::LineSpan{3, 3}));
    EXPECT_EQ(editor.reserved(5), 0);
}

}  // namespace
}  // namespace agendo::ui
