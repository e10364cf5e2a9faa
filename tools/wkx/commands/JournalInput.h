#pragma once
// A session journal as a command's input: read as the list it stands for, its base (the list
// file it was written over, kept beside it, or the empty designed list where there was no
// file) with its records replayed.
#include "persist/stream/TStream.h"

#include <string_view>

struct TConsole;
class TForm1Tree;

// Whether the stream, from its position, holds a session journal; it stays where it was.
bool IsJournalInput(TStream& stream);

// Reads the journal at the stream's position (path: where it was read from, "-" for standard
// input) into form's list: its base, then every whole record that replays as a whole. Says on
// the console's error stream when records after damage, or records that do not fit the list,
// were left out. Exception when the journal's header cannot be read or its base is missing,
// changed or not known; the base's load failures as a load raises them.
void LoadJournalInput(TStream& stream, std::string_view path, TForm1Tree& form, TConsole& console);
