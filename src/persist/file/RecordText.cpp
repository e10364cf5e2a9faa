#include "persist/file/RecordText.h"

#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"

void LoadRecordFromText(TStream& text, TComponent& root) {
    // The memory stream is released on every way out.
    TMemoryStream memory;
    ConvertTextToStream(text, memory);
    memory.SetPosition(0);
    LoadComponent(memory, root);
    memory.Clear();
}

void SaveRecordAsText(TComponent& root, TStream& out) {
    TMemoryStream memory;
    StoreComponent(memory, root);
    memory.SetPosition(0);
    ConvertStreamToText(memory, out);
    memory.Clear();
}
