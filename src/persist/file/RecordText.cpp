#include "persist/file/RecordText.h"

#include "base/MemoryAdvice.h"

#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"
#include "persist/stream/TReadAhead.h"

void LoadRecordFromText(TStream& text, TComponent& root) {
    // The memory stream is released on every way out.
    TMemoryStream memory;
    // The stream is about half as long as the text, whose bytes are mostly pairs of
    // hexadecimal digits; memory not written to costs nothing.
    const std::int64_t textLeft = text.Size() - text.Position();
    if (textLeft > 0)
        memory.Reserve(textLeft / 2 + 65536);
    if (text.ReadsCheaply()) {
        ConvertTextToStream(text, memory);
    } else {
        // A file is read in large pieces; on release it stands after the text read.
        TReadAhead input(text);
        ConvertTextToStream(input, memory);
    }
    memory.SetPosition(0);
    LoadComponent(memory, root);
    memory.Clear();
    // The reading released far more than it keeps: the heap gives the rest back.
    ReleaseFreeMemory();
}

void SaveRecordAsText(TComponent& root, TStream& out) {
    TMemoryStream memory;
    StoreComponent(memory, root);
    memory.SetPosition(0);
    ConvertStreamToText(memory, out);
    memory.Clear();
}
