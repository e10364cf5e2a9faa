// Reading the component text of a gift list of 100,000 gifts (about 15 MB, most of it the
// hexadecimal lines of the item block) back into a component stream.
#include "persist/StreamToText.h"
#include "persist/TFiler.h"
#include "persist/TMemoryStream.h"
#include "persist/TextToStream.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kGifts = 100000;
constexpr int kSubItems = 5;

void PutInt32(TStream& stream, std::int32_t value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i));
    stream.WriteBuffer(bytes, 4);
}

void PutShortText(TStream& stream, const std::string& text) {
    auto length = static_cast<unsigned char>(text.size());
    stream.WriteBuffer(&length, 1);
    stream.WriteBuffer(text.data(), length);
}

// An item block as the list writes it: size, count, the items, the sub-item images.
void WriteItemBlock(TStream& stream) {
    const std::int64_t start = stream.Position();
    PutInt32(stream, 0);
    PutInt32(stream, kGifts);
    for (int i = 0; i < kGifts; ++i) {
        for (std::int32_t field : {0, -1, -1, kSubItems, 0})
            PutInt32(stream, field);
        PutShortText(stream, "Geschenk " + std::to_string(i));
        PutShortText(stream, "F\xFCr Anna");
        PutShortText(stream, i % 2 ? "Ja" : "Nein");
        PutShortText(stream, "Markt");
        PutShortText(stream, "");
        PutShortText(stream, std::to_string(i % 100) + ",50");
    }
    for (int i = 0; i < kGifts * kSubItems; ++i)
        stream.WriteBuffer("\xFF\xFF", 2);
    const std::int64_t end = stream.Position();
    stream.SetPosition(start);
    PutInt32(stream, static_cast<std::int32_t>(end - start));
    stream.SetPosition(end);
}

// The list's record rendered as text, the way the gift list file holds it.
void WriteText(TMemoryStream& text) {
    TMemoryStream record;
    {
        TWriter writer(record, kFilerBufferSize);
        writer.PutSignature();
        writer.PutName("TListView");
        writer.PutName("ListView1");
        for (auto [name, value] :
             {std::pair{"Left", 8}, {"Top", 40}, {"Width", 564}, {"Height", 209}}) {
            writer.PutName(name);
            writer.PutInteger(value);
        }
        writer.PutName("Columns");
        writer.PutTag(TValueType::Collection);
        for (auto [caption, width] : {std::pair{"Geschenk", 130},
                                      {"F\xFCr wen", 90},
                                      {"Schon besorgt", 90},
                                      {"Zu besorgen wo", 100},
                                      {"Info", 100},
                                      {"Preis", 60}}) {
            writer.PutListBegin();
            writer.PutName("Caption");
            writer.PutString(caption);
            writer.PutName("Width");
            writer.PutInteger(width);
            writer.PutListEnd();
        }
        writer.PutListEnd();
        writer.PutName("Items.Data");
        writer.PutBinary(WriteItemBlock);
        writer.PutName("RowSelect");
        writer.PutBoolean(true);
        writer.PutName("ViewStyle");
        writer.PutIdentifier("vsReport");
        writer.PutListEnd();
        writer.PutListEnd();
        writer.FlushBuffer();
    }
    record.SetPosition(0);
    ConvertStreamToText(record, text);
}

void BM_TextToStream(benchmark::State& state) {
    TMemoryStream text;
    WriteText(text);
    TMemoryStream output;
    for (auto _ : state) {
        text.SetPosition(0);
        output.SetPosition(0); // keeps the capacity: the output's growth is not measured
        ConvertTextToStream(text, output);
        benchmark::DoNotOptimize(output.Memory());
    }
    // Throughput in text bytes read.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.Size());
    state.counters["text_MB"] = static_cast<double>(text.Size()) / 1e6;
    state.counters["stream_MB"] = static_cast<double>(output.Size()) / 1e6;
}
BENCHMARK(BM_TextToStream)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
