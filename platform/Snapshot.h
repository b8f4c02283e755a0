#pragma once

#include <QLabel>

// A picture of a view as drawn now, in an image view at the view's frame
// inside parent, ready to be moved about (a page turn slides one away).
QLabel* makeSnapshotView(QWidget* source, QWidget* parent);
