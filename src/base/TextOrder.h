#pragma once
// The order in which texts are sorted for people: letter case is ignored, and letters
// with umlauts or accents count as their base letter (ß as "ss", æ as "ae", œ as "oe");
// only texts that are equal that way are ordered by the accents, the plain letter first
// and its variants in Windows-1252 order ("Apfel", "Äpfel", "Apfelbaum"). Other
// characters keep their Windows-1252 order, digits and most punctuation before letters.
#include <string_view>

// Less than, equal to or greater than zero as a comes before, together with or after b.
int CompareTextWin1252(std::string_view a, std::string_view b);
