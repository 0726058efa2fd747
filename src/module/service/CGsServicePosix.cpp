// Drawing surfaces live on windows: without a window system there is no manager to make.
#include "kvgs/CGsService.h"

IKvixGraphicsManager* CGsService::createGsManager(CJnView*, void*) const { return nullptr; }

void CGsService::releaseGsManager(IKvixGraphicsManager*) const {}
