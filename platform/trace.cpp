/*
 * Hands each event to the backend's trace sink, if there is one.
 */
#include "platform/trace.h"

#include "platform/backend.h"

namespace plat {

void trace(std::string_view kind, std::string_view fields) {
  if (ITraceSink* t = backend().trace) t->Trace(kind, fields);
}

}  // namespace plat
