// Without a window system neither device family has devices to make.
#include "module/kernels/KvixGsGraphicsKernel.h"

KvGsClassCreator* kvgsSelfDrawCreator() { return nullptr; }

KvGsClassCreator* kvgsOpenGLCreator() { return nullptr; }
