/*
 * Tasks count as ready in every mode unless Ready is overridden.
 */
#include "framework/core/TTask.h"

TTask::~TTask() {}

bool TTask::Ready(int32_t) { return true; }
