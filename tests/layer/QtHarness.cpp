// The desktop's harness of the backend-neutral layer tests: Qt's event loop.
#include "Harness.h"

#include <QTest>

void harness::RunFor(double ms)
{
    QTest::qWait(static_cast<int>(ms));
}
