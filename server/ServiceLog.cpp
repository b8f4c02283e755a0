#include "server/ServiceLog.h"

Q_LOGGING_CATEGORY(lcService, "orvane.server")
