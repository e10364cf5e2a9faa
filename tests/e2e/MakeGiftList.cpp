// Writes a gift list file of many gifts, as the program writes it at close.
// Usage: MakeGiftList COUNT FILE
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

// Builds COUNT entries that differ only in name ("Geschenk 0", "Geschenk 1", …) and saves the list
// as text to FILE. It exits with 2 on bad arguments and 1 when writing fails.
int main(int argc, char** argv) {
    int count = 0;
    // from_chars stops at the first non-digit, so "12x" gives 12; a negative count makes the loop
    // empty.
    if (argc != 3 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), count).ec != std::errc()) {
        std::fputs("usage: MakeGiftList COUNT FILE\n", stderr);
        return 2;
    }
    TForm1Tree form;
    TListView& list = form.ListView1;
    list.BeginItemsUpdate();
    // One gift is reused: each round changes only Name, and SetBought(false) fixes the bought text
    // for all entries.
    TGift gift{.ForWhom = "Anna", .Where = "Laden", .Info = "Info", .Price = "1"};
    gift.SetBought(false);
    for (int i = 0; i < count; ++i) {
        gift.Name = "Geschenk " + std::to_string(i);
        AppendGift(list, gift);
    }
    list.EndItemsUpdate();
    TMemoryStream text;
    SaveRecordAsText(list, text);
    // Binary mode writes the stream's bytes unchanged, with no newline translation; trunc replaces
    // any existing file.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(text.Memory(), static_cast<std::streamsize>(text.Size()));
    // good() turns false if the file failed to open or the write failed.
    return out.good() ? 0 : 1;
}
