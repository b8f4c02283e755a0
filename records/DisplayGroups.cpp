#include "records/DisplayGroups.h"

void numberDisplayGroups(const QList<QuestionPtr>& questions)
{
    int group = 0;
    int position = 0;
    QString previous;
    for (const QuestionPtr& question : questions) {
        const QString& text = question->questionText;
        if (!text.isEmpty() && text == previous) {
            ++position;
        } else {
            ++group;
            position = text.isEmpty() ? 0 : 1;
        }
        question->bigIndex = group;
        question->smallIndex = text.isEmpty() ? 1 : position;
        previous = text;
    }
}
