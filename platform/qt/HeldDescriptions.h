// The description changes the screen reader is told once the focus has
// moved (see HeldDescriptions.cpp for why); platform::SetDescription and
// SetDescriptionOnReturn are kept there too.
#pragma once

class QObject;
class QWidget;

namespace platform::accessibility {

// Tells the screen reader that the widget's description changed.
void TellDescription(QWidget* widget);

// Keeps the widget's description change until the focus goes elsewhere.
void HoldDescription(QWidget* widget);

// Tells the changes kept for the widgets other than the one that has just
// got the focus.
void TellHeldDescriptions(QObject* focused);

} // namespace platform::accessibility
