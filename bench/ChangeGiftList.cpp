// Writes a changed copy of a gift list file (ChangedGiftList.h), for the measurements of
// wkx diff and wkx merge.
// Usage: ChangeGiftList IN OUT SEED CHANGES|all
#include "ChangedGiftList.h"

#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

bool ParseCount(const char* text, unsigned& value) {
    return std::from_chars(text, text + std::strlen(text), value).ec == std::errc();
}

} // namespace

int main(int argc, char** argv) {
    unsigned seed = 0, changes = kEveryGift;
    if (argc != 5 || !ParseCount(argv[3], seed) ||
        (std::string_view(argv[4]) != "all" && !ParseCount(argv[4], changes))) {
        std::fputs("usage: ChangeGiftList IN OUT SEED CHANGES|all\n", stderr);
        return 2;
    }
    TForm1Tree in, out;
    {
        std::ifstream file(argv[1], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        TMemoryStream text;
        text.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        text.SetPosition(0);
        LoadRecordFromText(text, in.ListView1);
    }
    CopyChanged(in.ListView1, out.ListView1, seed, changes);
    TMemoryStream text;
    SaveRecordAsText(out.ListView1, text);
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(text.Memory(), static_cast<std::streamsize>(text.Size()));
    return file.good() ? 0 : 1;
}
