#pragma once
// Writing a component's persisted state as a component stream, and applying such a
// stream to an existing component.
class TStream;
class TComponent;

// Writes the signature and the root's component record at the stream's position.
void StoreComponent(TStream& stream, TComponent& root);
// Reads a component stream at the stream's position and applies its root record to the
// existing root (which is not replaced); returns the root. The first failure ends reading.
TComponent& LoadComponent(TStream& stream, TComponent& root);
