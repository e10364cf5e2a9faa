#pragma once
// Gift list files for the wkx tests: written and read as the program writes and reads them.
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <string>
#include <string_view>
#include <vector>

// The gift list file the program writes for the designed list holding these gifts.
inline std::string GiftListFile(const std::vector<TGift>& gifts) {
    TForm1Tree form;
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
    TMemoryStream text;
    SaveRecordAsText(form.ListView1, text);
    return std::string(text.View());
}

// The file's text applied to the designed list, as at start.
inline void LoadGiftListText(std::string_view text, TForm1Tree& form) {
    TMemoryStream in;
    in.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    in.SetPosition(0);
    LoadRecordFromText(in, form.ListView1);
}

// Buch for Anna and Schal for Ben, as entered through the dialog.
inline const std::vector<TGift> kWorkedExample = {{"Buch", "Anna", "Ja", "Buchladen", "", "12,50"},
                                                  {"Schal", "Ben", "Nein", "Markt", "rot", "8"}};
