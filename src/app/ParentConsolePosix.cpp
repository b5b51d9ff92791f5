#include "app/ParentConsole.h"

namespace vantorel {

void writeToParentConsole() {}

} // namespace vantorel
