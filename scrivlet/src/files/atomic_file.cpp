#include <scrivlet/atomic_file.h>

#include "atomic_write.h"

namespace scrivlet {

void writeFileAtomically(const std::filesystem::path& target, const QByteArray& bytes)
{
    files::replaceAtomically(target, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

std::filesystem::path writeNewFileAtomically(const std::function<std::filesystem::path()>& nextTarget,
                                             const QByteArray& bytes)
{
    constexpr int attempts = 100;
    return files::placeWithoutReplacing(nextTarget, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                        attempts);
}

}  // namespace scrivlet
