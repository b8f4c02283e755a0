// The settings-file reader: whatever it accepts, it writes back to a text
// that reads the same.
#include "workspace/PropertyList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariantMap> read = PropertyList::parseDictionary(text);
    if (!read)
        return 0;
    const std::optional<QVariantMap> again =
        PropertyList::parseDictionary(PropertyList::serialize(*read));
    if (!again || *again != *read)
        std::abort(); // a round trip must not change a setting
    return 0;
}
