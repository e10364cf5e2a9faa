#pragma once
// The gift list file's two conversions between a component's state and component text,
// each through an in-memory component stream. The program and the command-line tool run
// these same functions; opening and closing the file is the caller's business.
class TStream;
class TComponent;

// Converts the whole text at the stream's position into a component stream in memory,
// rewinds it and applies it to root. Text that fails to convert leaves root untouched.
void LoadRecordFromText(TStream& text, TComponent& root);
// Writes root's record into memory, rewinds it and appends its component text to out.
void SaveRecordAsText(TComponent& root, TStream& out);
