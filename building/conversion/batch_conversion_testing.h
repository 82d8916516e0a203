#pragma once
// What tests of the batch conversion drive: a call at each step of a run
// where another program may act on its files meanwhile. The rest of the
// tree goes by batch_conversion.h alone.

#include <cstdint>
#include <functional>
#include <string_view>

enum class eBatchStep : uint8_t {
    kBackupFound,   // the backup's folder held, a backup left there noted, nothing removed yet
    kBackupCopied,  // the previous file copied into the backup, before it is read as the old set
    kStagingNamed,  // a name for the new file chosen beside the target, the file not yet made
    kSetsWritten,   // both sets written and closed, before the target is replaced
};

// Called at each step with the path of the file it concerns (the backup's
// or the new file's), by every batch of the process; null: none.
using BatchStepHook = std::function<void(eBatchStep step, std::string_view path)>;
void SetBatchStepHook(BatchStepHook hook);
