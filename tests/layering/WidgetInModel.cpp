// Compiled against each model library by the layering tests, this must fail:
// a model that could include a widget header could show a widget.
#include <QWidget>

QWidget* madeInAModel()
{
    return new QWidget;
}
