// The dialogue view as a screen reader meets it. Two readings of the same
// lines: a one-column table, a cell per line and no row headers, for moving
// line by line; and one read-only text, each line followed by "\n", through
// which every appended line is announced as text inserted at the end (Qt's
// AT-SPI bridge drops table-model events, and screen readers speak inserted
// text). An undo announces the last line's text as removed; a new dialogue
// only empties the table.
#ifndef BESEDKA_WINDOW_DIALOGUE_VIEW_ACCESSIBLE_H_
#define BESEDKA_WINDOW_DIALOGUE_VIEW_ACCESSIBLE_H_

#include <functional>

class QAccessibleEvent;

namespace besedka {

class DialogueViewWidget;

// Makes Qt build the view's accessible object from here on; call it before
// the first view is shown. Calling it again changes nothing.
void InstallDialogueViewAccessibility();

// True when a screen reader, or a test's listener, hears the view's events:
// only then are they worth building.
bool ViewAccessibilityHeard();
// Sends `event` to the screen readers and to the test's listener.
void NotifyViewAccessibility(QAccessibleEvent* event);

// Where no screen reader can be active (the offscreen tests), a test hears
// the view's events here; null stops listening.
void SetViewAccessibilityListenerForTesting(std::function<void(QAccessibleEvent*)> listener);

}  // namespace besedka

#endif  // BESEDKA_WINDOW_DIALOGUE_VIEW_ACCESSIBLE_H_
