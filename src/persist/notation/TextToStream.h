#pragma once
// Reading component text back into a component stream.
class TStream;

// Reads one component's text from the input's position and appends the component stream,
// signature included, at the output's position. On a failure the stream written so far
// has been flushed to the output, and the input stands at the start of the token after
// the text read (or of the one at fault). Floats are read with "." as the decimal
// separator; the regional number settings are neither read nor changed.
void ConvertTextToStream(TStream& input, TStream& output);
