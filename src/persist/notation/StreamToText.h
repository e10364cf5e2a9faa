#pragma once
// Renders one component stream as component text: the notation of the gift list file.
class TStream;

// Reads the component stream at the input's position (signature and root record) and
// appends its text at the output's position; the input is left directly after the root
// record. On failure the text produced so far is still written to the output. Floats are
// written with "." as the decimal separator; the regional number settings are neither read
// nor changed.
void ConvertStreamToText(TStream& input, TStream& output);
