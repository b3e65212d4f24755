#include "ToolResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace.
void registerToolResources() { Q_INIT_RESOURCE(config); }

void unregisterToolResources() { Q_CLEANUP_RESOURCE(config); }
