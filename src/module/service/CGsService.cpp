// The host's graphics-service object.
#include "kvgs/CGsService.h"

CGsService::~CGsService() = default;
