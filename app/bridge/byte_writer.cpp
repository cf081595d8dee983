/*
 * Guards the narrowing of a size to the signed 32-bit prefix, so a length of 5 becomes 00 00 00
 * 05.
 */
#include "bridge/byte_writer.h"

#include "bridge/fatal.h"

#include <limits>

namespace agendo::ui {

void ByteWriter::writeLength(std::size_t length)
{
    if (length > std::size_t(std::numeric_limits<std::int32_t>::max())) {
        fatalError("A string, byte array or list of more than 2,147,483,647 bytes or elements cannot cross to the core");
    }
    writeInt(std::int32_t(length));
}

}  // namespace agendo::ui
