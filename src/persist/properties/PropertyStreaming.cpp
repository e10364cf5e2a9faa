#include "persist/properties/PropertyStreaming.h"

#include "persist/properties/TComponent.h"
#include "persist/properties/TPropertyReader.h"
#include "persist/properties/TPropertyWriter.h"
#include "persist/stream/TFiler.h"

#include <mutex>

namespace {

// Guards component names across the program while a record is applied, since the
// unique-name step and the naming rule consult them.
std::mutex& ComponentNamingLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

void StoreComponent(TStream& stream, TComponent& root) {
    TWriter writer(stream, kFilerBufferSize);
    TPropertyWriter properties(writer, root);
    writer.PutSignature();
    properties.PutComponent(root);
    // On success a failing final write must reach the caller; on failure the destructor
    // writes what it can.
    writer.FlushBuffer();
}

TComponent& LoadComponent(TStream& stream, TComponent& root) {
    TReader reader(stream, kFilerBufferSize);
    reader.GetSignature();
    // Declared after the reader, so it is released before the reader.
    std::lock_guard lock(ComponentNamingLock());
    TPropertyReader(reader, root).ReadRootComponent();
    return root;
}
