#include "ai/files/pdf_text.h"

#include "ai/files/capped_text.h"
#include "ai/files/limits.h"
#include "base/text.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>
#include <mutex>

namespace agendo::ai::extract {
namespace {

void ignore_message(const std::string&, void*) {}

}  // namespace

std::string pdf_text(std::string_view bytes, std::string_view name)
{
    static std::once_flag quiet;
    // poppler reports broken files on stderr by default.
    std::call_once(quiet, [] { poppler::set_debug_error_function(&ignore_message, nullptr); });
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked()) return {};
    CappedText out(limits::text_cap);
    for (int i = 0; i < document->pages() && !out.full(); ++i) {
        const std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) continue;
        const poppler::byte_array text = page->text().to_utf8();
        // Each page's text ends in a form feed; a line break between pages reads better.
        if (i > 0) out.append("\n");
        out.append(text::trim(std::string_view(text.data(), text.size())));
    }
    return out.finish(name);
}

}  // namespace agendo::ai::extract
