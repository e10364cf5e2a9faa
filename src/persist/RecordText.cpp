#include "persist/RecordText.h"

#include "persist/PropertyStreaming.h"
#include "persist/StreamToText.h"
#include "persist/TMemoryStream.h"
#include "persist/TextToStream.h"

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
