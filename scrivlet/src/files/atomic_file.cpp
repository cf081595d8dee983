/*
 * Hands a Qt byte array to the Qt-free atomic replace.
 */
#include <scrivlet/atomic_file.h>

#include "atomic_write.h"

namespace scrivlet {

void writeFileAtomically(const std::filesystem::path& target, const QByteArray& bytes)
{
    // The explicit size keeps bytes after an embedded zero.
    files::replaceAtomically(target, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace scrivlet
