#pragma once

class QWidget;

namespace vscope {

// The forms are laid out for a narrower font than DejaVu Sans, so a control placed at its
// form position is widened where its text needs more room.

// Keeps the left edge (labels and check boxes grow to the right, as they do when they size
// themselves to their text).
void PlaceWidened(QWidget* control, int left, int top, int width, int height);

// Keeps the left edge and the vertical centre: for a check box whose indicator is taller than
// the form's box, so that its text stays on the form's line.
void PlaceGrown(QWidget* control, int left, int top, int width, int height);

// Keeps the centre: for labels whose text is centred in the form's box.
void PlaceCentred(QWidget* control, int left, int top, int width, int height);

}  // namespace vscope
