#pragma once
// What screen readers learn of the program's windows beyond Qt's defaults: the main window
// is a frame, the toolbar's separator a separator, the validation message an alert like
// every other box, and a tool button pressed through an accessibility action runs its
// command after the action has returned, so a modal dialog it opens does not block the
// screen reader's call.

// Installs the program's accessibility factory; later calls do nothing. Runs before the
// first window is created, since Qt keeps each widget's interface once made.
void InstallAccessibility();
