#pragma once
// The rules of the plan query dialog without a window: the plan numbers it
// offers, the name it proposes, the characters its name box refuses and its
// checks on OK.
//
// The numbers offered run from 1 to the plan manager's own limit (the meter's
// plan slots, or 255 while no meter answers); the dialog never changes the
// program's plan slot count.
#include <QChar>
#include <QString>
#include <QStringList>

namespace PlanQuery {

// A plan name has at most this many characters.
constexpr int kNameMaxChars = 16;

// "1" .. limit in ascending order, without the numbers the plan list shows.
QStringList FreeNumbers(const QStringList& listedCaptions, int limit);
// The translated "Plan N" followed by the number.
QString ProposedName(const QString& number);
// Whether the name box refuses the character (a double quote, * / : < > ? \ |).
bool RefusedNameChar(QChar c);
// The translated message that keeps the dialog open, empty when OK may close
// it: the name first, then the number.
QString CheckOk(const QString& name, bool numberChosen);

} // namespace PlanQuery
