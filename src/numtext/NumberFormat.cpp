/*
 * Defines the process-wide number settings, starting with "." and "," as separators.
 */
#include "numtext/NumberText.h"

TNumberFormat NumberFormat;
