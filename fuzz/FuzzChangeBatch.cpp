// Progress batches as the sync service reads them from a request body.
#include "server/ChangeBatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr qint64 now = 1'800'000'000'000;
    const ChangeBatch batch =
        ChangeBatch::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), now);
    // A refused batch carries nothing to store; a taken one only what the
    // store may hold.
    if (!batch.error.isEmpty() && !batch.changes.empty())
        __builtin_trap();
    if (batch.changes.size() > std::size_t(ChangeBatch::kMaxChanges))
        __builtin_trap();
    for (const ProgressChange& change : batch.changes) {
        if (change.time > now || change.time < 0 || change.counter < 0 || change.id.isEmpty() ||
            change.id.size() > 64 || change.key.isEmpty() ||
            change.value.size() > ChangeBatch::kMaxValueBytes)
            __builtin_trap();
    }
    return 0;
}
