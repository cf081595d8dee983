// Office XML parts read as a stream of events straight from the zip entry,
// with libxml2's reader: no network, no DTD, no entity expansion. A document
// with a DTD ends at it, as does any XML error: what came before stands.
#pragma once

#include "ai/files/zip_archive.h"

#include <exception>
#include <string>
#include <string_view>

typedef struct _xmlTextReader xmlTextReader;

namespace agendo::ai {

class XmlEvents {
public:
    enum class Kind { Start, Empty, End, Text, EndOfDocument };

    explicit XmlEvents(ZipArchive::Entry& entry);
    ~XmlEvents();
    XmlEvents(const XmlEvents&) = delete;
    XmlEvents& operator=(const XmlEvents&) = delete;

    // The next event of interest; EndOfDocument also after an error.
    // Throws the zip entry's read error when that ended the document.
    Kind next();

    // For Start, Empty and End: the name after its first ":".
    std::string_view local_name() const;
    // For Text: the characters, entities and line ends already resolved.
    std::string_view text() const;
    // For Start and Empty: the attribute named exactly `name`, "" when absent.
    std::string attribute(const char* name) const;

private:
    static int read_callback(void* context, char* buffer, int size);

    ZipArchive::Entry& entry_;
    xmlTextReader* reader_ = nullptr;
    std::exception_ptr read_error_;
    bool done_ = false;
};

}  // namespace agendo::ai
