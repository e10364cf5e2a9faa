// Rendering a gift list record of 100,000 gifts as component text (about 15 MB).
#include "persist/StreamToText.h"
#include "persist/TFiler.h"
#include "persist/TMemoryStream.h"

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

// The item block: size, count, the item records, then one image index per sub-item.
void WriteItemBlock(TStream& stream) {
    const std::int64_t start = stream.Position();
    PutInt32(stream, 0); // the size, filled in at the end
    PutInt32(stream, kGifts);
    for (int i = 0; i < kGifts; ++i) {
        PutInt32(stream, 0);  // image index
        PutInt32(stream, -1); // state index
        PutInt32(stream, -1); // overlay index
        PutInt32(stream, kSubItems);
        PutInt32(stream, 0); // data word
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

void PutColumn(TWriter& writer, const char* caption, int width) {
    writer.PutListBegin();
    writer.PutName("Caption");
    writer.PutString(caption);
    if (width != 50) {
        writer.PutName("Width");
        writer.PutInteger(width);
    }
    writer.PutListEnd();
}

void WriteRecord(TStream& stream) {
    TWriter writer(stream, kFilerBufferSize);
    writer.PutSignature();
    writer.PutName("TListView");
    writer.PutName("ListView1");
    writer.PutName("Left");
    writer.PutInteger(8);
    writer.PutName("Top");
    writer.PutInteger(40);
    writer.PutName("Width");
    writer.PutInteger(564);
    writer.PutName("Height");
    writer.PutInteger(209);
    writer.PutName("Columns");
    writer.PutTag(TValueType::Collection);
    PutColumn(writer, "Geschenk", 130);
    PutColumn(writer, "F\xFCr wen", 90);
    PutColumn(writer, "Schon besorgt", 90);
    PutColumn(writer, "Zu besorgen wo", 100);
    PutColumn(writer, "Info", 100);
    PutColumn(writer, "Preis", 50);
    writer.PutListEnd();
    writer.PutName("Items.Data");
    writer.PutBinary(WriteItemBlock);
    writer.PutName("RowSelect");
    writer.PutBoolean(true);
    writer.PutName("TabOrder");
    writer.PutInteger(0);
    writer.PutName("ViewStyle");
    writer.PutIdentifier("vsReport");
    writer.PutListEnd();
    writer.PutListEnd();
    writer.FlushBuffer();
}

void BM_StreamToText(benchmark::State& state) {
    TMemoryStream input;
    WriteRecord(input);
    TMemoryStream output;
    for (auto _ : state) {
        input.SetPosition(0);
        output.SetPosition(0); // keeps the capacity: the output's growth is not measured
        ConvertStreamToText(input, output);
        benchmark::DoNotOptimize(output.Memory());
    }
    // Throughput in text bytes produced.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * output.Size());
    state.counters["text_MB"] = static_cast<double>(output.Size()) / 1e6;
    state.counters["stream_MB"] = static_cast<double>(input.Size()) / 1e6;
}
BENCHMARK(BM_StreamToText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
