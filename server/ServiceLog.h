#pragma once

#include <QLoggingCategory>

// The service's developer log: refused, timed-out and broken connections, one
// line each. Lines name addresses and paths, never a query, a header value or
// a body (sign-ins carry their digest in the query).
Q_DECLARE_LOGGING_CATEGORY(lcService)
