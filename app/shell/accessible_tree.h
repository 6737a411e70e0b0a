#pragma once
// What a screen reader finds in the program's windows: only what is on the screen. The
// toolkit lists a container's hidden children too (marked invisible), so the buttons a
// message box's button set leaves out, the edit buttons of the other list kinds and the
// pages of a tab behind the current one would be read as if they were there. The
// containers the program builds its windows from (dialogs, frames, panes, splitters,
// stacked pages) list their shown children only; a widget that is not hidden on purpose
// counts as shown, so a window not yet on the screen is read whole.
// Each kind of window of the program calls it when one is made (the first call installs):
// after the application, so that it comes before the toolkit's own interfaces.
void AccInstallShownOnly();
