/*
 * Wraps libxml2's pull reader around a zip entry, so XML is parsed while it is being unpacked. The
 * caller drives it with next(); the reader asks read_callback for bytes when it needs more, and
 * the accessors describe the node it currently stands on. Errors from the entry are stored during
 * the callback and thrown again from next().
 */
#include "ai/files/xml_events.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <mutex>

namespace agendo::ai {
namespace {

void ignore_error(void*, xmlErrorPtr) {}

void init_libxml()
{
    // Guards the library's global setup, which must run once even when several threads build
    // readers together.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// No XML_PARSE_NOENT (entities stay unexpanded), no DTD loading or
// validation, no network, and the default size limits (no XML_PARSE_HUGE).
constexpr int parse_options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace

XmlEvents::XmlEvents(ZipArchive::Entry& entry) : entry_(entry)
{
    init_libxml();
    // libxml2 keeps `this` as the callback context, so the object must stay at its address. No
    // close callback is given, because the entry belongs to the caller. If no reader could be
    // made, next() reports the end at once.
    reader_ = xmlReaderForIO(&XmlEvents::read_callback, nullptr, this, nullptr, nullptr, parse_options);
    if (reader_ != nullptr) xmlTextReaderSetStructuredErrorHandler(reader_, &ignore_error, nullptr);
}

XmlEvents::~XmlEvents()
{
    if (reader_ != nullptr) xmlFreeTextReader(reader_);
}

int XmlEvents::read_callback(void* context, char* buffer, int size)
{
    auto* self = static_cast<XmlEvents*>(context);
    try {
        // Zero tells libxml2 that the input is over, which also happens when the entry reaches its
        // cap. The parser then sees a cut-off document and stops.
        return static_cast<int>(self->entry_.read(buffer, static_cast<std::size_t>(size)));
    } catch (...) {
        // Exceptions can't cross libxml2; the error is raised after the reader stops.
        self->read_error_ = std::current_exception();
        return -1;
    }
}

XmlEvents::Kind XmlEvents::next()
{
    while (!done_ && reader_ != nullptr && xmlTextReaderRead(reader_) == 1) {
        switch (xmlTextReaderNodeType(reader_)) {
        case XML_READER_TYPE_ELEMENT:
            // An element written as <br/> produces no End event, so callers must handle Empty
            // separately from Start.
            return xmlTextReaderIsEmptyElement(reader_) == 1 ? Kind::Empty : Kind::Start;
        case XML_READER_TYPE_END_ELEMENT:
            return Kind::End;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            return Kind::Text;
        case XML_READER_TYPE_DOCUMENT_TYPE:
            // Office parts never carry a DTD; one here is a trick, not a document.
            done_ = true;
            return Kind::EndOfDocument;
        default:
            // Comments, processing instructions and other node types are passed over, and the loop
            // reads on.
            break;
        }
    }
    // Set before the throw, so a further call doesn't touch the reader again but throws the same
    // error.
    done_ = true;
    if (read_error_) std::rethrow_exception(read_error_);
    return Kind::EndOfDocument;
}

std::string_view XmlEvents::local_name() const
{
    const auto* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader_));
    const std::string_view full = name != nullptr ? name : "";
    // Turns "w:t" into "t", so callers needn't know which namespace prefix a document uses.
    const std::size_t colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

std::string_view XmlEvents::text() const
{
    // The memory belongs to the reader and lasts until its next read, so callers must copy what
    // they keep.
    const auto* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader_));
    return value != nullptr ? value : "";
}

std::string XmlEvents::attribute(const char* name) const
{
    // Returns a fresh allocation that has to be released with xmlFree, hence the copy into a
    // string first.
    xmlChar* value = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

}  // namespace agendo::ai
